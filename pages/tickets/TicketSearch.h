// CTicketSearch: the ticket search form, its result list and the actions started on the found
// tickets; it also echoes the message being moved or the ticket being merged for those dialogs.
#pragma once

#include <sql.h>

#include <optional>
#include <string>
#include <vector>

#include "pages/framework/UnreadCounts.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/tickets/SearchConditions.h"

class CTicketSearch : public CXMLDataClass {
public:
    explicit CTicketSearch(CISAPIData* request) : CXMLDataClass(request) {}

    int Run(PageEntry_t& entry) override;

    // The action "search": the posted criteria, then the search.
    void SearchPosted();
    void ReadCriteria();
    void Search();
    void GetUnreadCounts(int ticketID, int& unreadMessages, int& unreadNotes);

    void DeleteTickets();
    void RestoreTickets();
    void UnlockTickets();
    void TakeOwnership();
    void EscalateTickets();

    int LoadTimeout();
    void GetMessageContactEmail(std::string& out);

    // What ReadCriteria settled on: the statement's time-out and the rows listed.
    int Timeout() const { return m_timeout; }
    int MaxLines() const { return m_maxLines; }

private:
    void ShowForm();
    // The tickets found (CSearchConditions::Found) that pass conditions, counted up to one more
    // than the most one search may list.
    int CountFound(const CSqlFragment& found, const CSqlFragment& conditions);

    int m_msgID = 0;
    bool m_inbound = false;
    std::string m_msgType;
    std::string m_mergeID;
    bool m_hasMergeID = false;
    int m_timeout = 60;

    SearchCriteria m_criteria;
    int m_maxLines = 25;
    int m_sortBy = 1;
    int m_sortAscending = 0;

    CUnreadCutoff m_cutoff;
    std::optional<std::vector<int>> m_taken;  // the tickets an action made the agent's own
};
