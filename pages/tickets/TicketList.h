// CTicketList: one page of the tickets of a view (an agent's box or folder, or a ticket box),
// sorted as the view says; also the actions started on selected tickets, the view's sort and
// the read marks of a ticket.
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/SqlFragment.h"
#include "domain/TBVInfo.h"
#include "domain/TicketBoxViewFns.h"
#include "pages/framework/PagedList.h"
#include "pages/framework/UnreadCounts.h"

class CTicketList : public CPagedList {
public:
    explicit CTicketList(CISAPIData* request);
    ~CTicketList() override;

    int Run(PageEntry_t& entry) override;

    // Listing.
    void ListTicketBoxView(PageEntry_t& entry);
    void ListTicketBox(int ticketBoxID);
    void List();
    void FindTicketPage();
    void Query();
    // The page's rows of the view under filter, with their counts and custom fields.
    void GenTicketListXML(const CSqlFragment& filter);
    CSqlFragment BuildOrderBy() const;
    // The view's sort as listed: 5 reads as "Contact", 8 and anything outside 0-12 as "Date"
    // ascending. Nothing is stored.
    const char* GetSortName();
    void SetShowFlags();

    // Actions on selected tickets and the view's sort.
    void SetSort();
    void DeleteTickets();
    void TakeOwnership();
    void EscalateTickets();
    void GetOldest();

    // Read marks of the logged-in agent.
    void SetInboundMessagesAsRead(int ticketID, int read);
    void SetTicketNotesAsRead(int ticketID, int read);
    void GetUnreadCounts(int ticketID, int unreadMode, int& unreadMessages, int& unreadNotes);

    const domain::CTBVInfo& View() const { return m_tbv; }

private:
    // The WHERE conditions of the view after "IsDeleted = 0", with their values.
    CSqlFragment BuildFilter();
    // The slots of the statements that list the view's ids in its order.
    CSqlBuilder PagingSlots(const CSqlFragment& filter) const;
    // Sorts by a count made per ticket (messages, notes), which the id statements read as well.
    bool SortsByCount() const {
        return m_tbv.m_SortField == kSortMsgCount || m_tbv.m_SortField == kSortNoteCount;
    }
    // 1-based position of the ticket in the view's order, 0 when the view does not list it.
    int TicketPosition(int ticketID, const CSqlFragment& filter);
    int ResolveFolderView();
    // Under an agent's own empty My Tickets list: the first of his boxes that shows him
    // tickets, so that a new agent finds his work.
    void PointAtWaitingTickets();
    // Changes of a stored view are the owner's, or need change rights on the owning agent.
    void RequireViewChange(int ownerAgentID);
    // A folder's list answers only sorting and deleting.
    void RunAction(const std::string& action, bool onFolder);
    void ReadMarks(bool logIt);
    void MarkMessages(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff);
    void MarkNotes(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff);

    domain::CTBVInfo m_tbv;
    int m_viewID = 0;
    int m_folderID = 0;
    CSqlFragment m_orderBy;
    bool m_unstored = false;  // a ticket box listed without a stored view
    bool m_getOldestMode = false;
    unsigned char m_accessLevel = 0;
    CUnreadCutoff m_cutoff;
    std::optional<std::vector<int>> m_taken;  // the tickets an action made the agent's own
};
