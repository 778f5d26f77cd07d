// CTBVInfo: one ticket-box view row in memory, as the list pages embed it: what the view shows,
// how it sorts, its owned/closed switches and its eleven list columns.
#pragma once

#include <cstdint>

class CODBCConn;

// TicketBoxViews.TicketBoxViewTypeID.
enum : int {
    kViewMyTickets = 1,
    kViewOutbox = 2,
    kViewSentItems = 3,
    kViewDrafts = 4,
    kViewTicketBox = 6,
    kViewAlerts = 8,
    kViewDefaultColumns = 9,
    kViewApprovals = 10,
    kViewNotes = 11,
};

namespace domain {

struct TicketReader;

class CTBVInfo {
public:
    CTBVInfo() = default;
    virtual ~CTBVInfo() = default;

    // Loads the row of m_TicketBoxViewID with whether its box hands out the oldest tickets
    // first and, when the view uses them, viewerID's default columns; a missing row throws
    // kErrInvalid. No ownership check: the pages check access to what the view shows.
    void Query(CODBCConn& db, int viewerID);
    // Items of the view (tickets of one folder for kViewMyTickets); other types than the countable
    // ones throw kErrInvalid.
    int GetCount(CODBCConn& db, int folderID, const TicketReader& reader) const;
    // Replaces the Show columns by the viewer's default column set (kViewDefaultColumns) read by
    // Query; a viewer who has saved none yet sees every column. Showing a list writes nothing: the
    // set is stored when the agent saves his preferences.
    void ApplyDefaultColumns();
    // The view of a ticket box shown without a stored row (a negative view id).
    void SetUnstoredTicketBox(int ticketBoxID, int agentID);

    bool IsTicketView() const {
        return m_TicketBoxViewTypeID == kViewMyTickets || m_TicketBoxViewTypeID == kViewTicketBox;
    }

    int32_t m_TicketBoxViewID = 0;
    int32_t m_AgentID = 0;
    int32_t m_TicketBoxID = 0;
    int32_t m_AgentBoxID = 0;
    int32_t m_SortField = 0;
    int32_t m_TicketBoxViewTypeID = 0;
    unsigned char m_SortAscending = 0;
    unsigned char m_ShowOwnedItems = 0;
    unsigned char m_ShowClosedItems = 0;
    // ShowState, ShowPriority, ShowNumNotes, ShowTicketID, ShowNumMsgs, ShowSubject,
    // ShowContact, ShowDate, ShowCategory, ShowOwner, ShowTicketBox.
    static constexpr int kShowCount = 11;
    static const char* const kShowNames[kShowCount];
    // What the pages call each of them.
    static const char* const kShowLabels[kShowCount];
    unsigned char m_Show[kShowCount] = {};
    unsigned char m_UseDefault = 0;
    // The view's box gives its tickets out oldest first (TicketBoxes.RequireGetOldest).
    unsigned char m_RequireGetOldest = 0;

private:
    int32_t m_defaultsID = 0;
    unsigned char m_defaultShow[kShowCount] = {};
};

}  // namespace domain
