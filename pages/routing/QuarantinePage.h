// CQuarantinePage: the administrator page "quarantine": the attachments the virus scanner put
// aside, page by page, and the actions on them: delete, repair through the engine, or restore
// into the dated attachment folders.
#pragma once

#include <string>
#include <vector>

#include "pages/framework/PagedList.h"

class CQuarantinePage : public CPagedList {
public:
    explicit CQuarantinePage(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void ListFiles();
    void DeleteFile(int id);
    void DeleteAll();
    void RepairFile(int id);
    void RepairAll();
    void RestoreFile(int id);

    int RepairedCount() const { return m_repaired; }

private:
    struct Item {
        int32_t id = 0;
        std::string location;
        int32_t state = 0;
        bool inbound = false;
    };

    // The actions on the file posted in "selectId".
    int SelectedId() const;
    void DeleteSelected() { DeleteFile(SelectedId()); }
    void RepairSelected() { RepairFile(SelectedId()); }
    void RestoreSelected() { RestoreFile(SelectedId()); }

    // The row of the id; throws 771 when there is none.
    Item ReadItem(int id);
    // Every quarantined file, or those waiting for a repair.
    std::vector<Item> ReadItems(bool repairableOnly);
    void RemoveFile(const Item& item);
    void TryRepair(const Item& item);
    void MoveBack(const Item& item, int newState);
    void SetState(int id, int state);
    void WritePostResults(bool complete, const char* child, const std::string& text);

    int m_repaired = 0;
};
