// CTicketList: one page of the tickets of a view (an agent's box or folder, or a ticket box),
// sorted as the view says; also the actions started on selected tickets, the view's sort and
// the read marks of a ticket.
#pragma once

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pages/framework/PagedList.h"
#include "services/TBVInfo.h"

struct UnreadRule;

// One row of the rows query.
struct CTicketListRow {
    int32_t TicketID = 0;
    int32_t TicketBoxID = 0;
    int32_t PriorityID = 0;
    int32_t TicketStateID = 0;
    int32_t TicketCategoryID = 0;
    int32_t OwnerID = 0;
    int32_t LockedBy = 0;
    int32_t MsgCount = 0;
    int32_t NoteCount = 0;
    unsigned char UseTickler = 0;
    int32_t UnreadMode = 0;
    TIMESTAMP_STRUCT ListDate{};
    SQLLEN ListDateLen = 0;
    char Subject[256] = {};
    SQLLEN SubjectLen = 0;
    char Contacts[256] = {};
    SQLLEN ContactsLen = 0;
};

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
    void GenTicketListXML(const std::vector<int>& ids);
    std::string BuildOrderBy() const;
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

    const CTBVInfo& View() const { return m_tbv; }

private:
    // The WHERE conditions of the view after "IsDeleted = 0", with the values of their
    // placeholders in order; they must stay put until the statement has run.
    struct ViewFilter {
        std::string sql;
        std::vector<int32_t> values;
    };
    ViewFilter BuildFilter() const;
    // The paging statement; with a window it ends in OFFSET ? ROWS FETCH NEXT ? ROWS ONLY.
    std::string PagingSql(const ViewFilter& filter, bool window) const;
    // 1-based position of the ticket in the view's order, 0 when the view does not list it.
    int TicketPosition(int ticketID, const ViewFilter& filter);
    int ResolveFolderView();
    // Changes of a stored view are the owner's, or need change rights on the owning agent.
    void RequireViewChange(int ownerAgentID);
    void RunAction(const std::string& action);
    void ReadMarks(bool logIt);
    std::vector<int> SelectedIds();
    void MarkMessages(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff);
    void MarkNotes(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff);

    CTBVInfo m_tbv;
    int32_t m_fieldID = 0;
    char m_fieldDescription[51] = {};
    int32_t m_fieldTicketID = 0;
    char m_dataValue[256] = {};
    std::vector<int> m_ticketIds;
    int m_viewID = 0;
    int m_folderID = 0;
    std::string m_orderBy;
    bool m_unstored = false;  // a ticket box listed without a stored view
    bool m_getOldestMode = false;
    unsigned char m_accessLevel = 0;
    bool m_cutoffRead = false;
    bool m_useCutoff = false;
    TIMESTAMP_STRUCT m_cutoff{};
};
