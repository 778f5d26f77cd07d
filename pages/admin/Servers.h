// CServers: the administrator pages "servers" (the engine's servers with their check-in state)
// and "server" (one server's folders, engine tasks and master flag, with insert and update).
#pragma once

#include <string>

#include "pages/framework/ListEditPage.h"

class CServers : public CListEditPage {
public:
    // Engine task types; the exclusive ones run on one server at a time.
    enum TaskType : int {
        kAlertSender = 1,
        kDBMaint = 2,
        kDBMon = 3,
        kMsgCol = 4,
        kMsgRtr = 5,
        kMsgSnd = 6,
        kReporter = 7,
        kTktMon = 8,
    };
    enum WantState : int { kNotWanted = 0, kWanted = 1, kSettled = 2 };

    explicit CServers(CISAPIData* request) : CListEditPage(request) {}

    // The list page deletes, then lists; the edit page inserts, updates or shows.
    bool RunListAction(std::string_view action) override;
    bool RunEditAction(std::string_view action) override;
    void List() override { ListServers(); }
    void Show() override;
    void Insert() override;
    void Update() override;
    void Delete();

    void ListServers();
    void ShowServer();
    void ReadForm();
    // Throws kErrSystem unless the folder is usable.
    static void CheckFolder(const std::string& folder);
    void InsertServer();
    void UpdateServer();
    void UpdateServerTasks();
    void DeleteServer();

    // The server shown or saved (m_id, 0 for a new one). Texts as stored (cut to the columns).
    std::string m_storedDescription;
    std::string m_spoolFolder;
    std::string m_tempFolder;
    int m_wanted[9] = {};  // by task type 1-8
    int m_masterId = 0;
    int m_serverType = 0;
    bool m_inserting = false;
    std::string m_folders[5];  // inbound, outbound, note attachments, backups, archives

private:
    // Reads the stored server m_id; throws kErrInvalid when it is gone.
    void LoadServer();
    // Another server (not m_id) with the description; throws kErrConflict.
    void RefuseDuplicate();
};
