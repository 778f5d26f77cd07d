// Ticket-box views: the default views an agent gets for a box, deleting views, the sort-column
// table that a view's SortField indexes, and the item counts the ticket-box tree shows.
#pragma once

#include <string>

#include "domain/TicketReadRule.h"

class CODBCConn;

// TicketBoxViews.SortField: a view's sort column, as an index into the sort-column table.
enum : int {
    kSortSubject,
    kSortContact,
    kSortDate,
    kSortPriority,
    kSortState,
    kSortTo,
    kSortOwner,
    kSortMsgCount,
    kSortAttachCount,
    kSortTicketBox,
    kSortTicketId,
    kSortNoteCount,
    kSortCategory,
    kSortAgent,
    kSortFrom,
};

namespace domain {

// Creates the seven default views of agentID for the box of agentBoxID unless the agent has a
// view of that box already; all seven or none. Database errors propagate as ODBCError_t.
void CreateDefaultTicketBoxViews(CODBCConn& db, int agentID, int agentBoxID);
void DeleteTicketBoxViews(CODBCConn& db, int agentID, int agentBoxID);
// The agent's own views and every other agent's view of its box; the number of rows deleted
// (0, with no statement run, for an id of 0 or below).
int DeleteAgentTicketBoxViews(CODBCConn& db, int agentID);

// "Date" for an index outside the table.
const char* GetSortColumnName(int index);
// Exact, case-sensitive match; -1 when the name is not in the table.
int GetSortColumnIndex(const std::string& name);

// Item count of a view of the box of agentID: kViewOutbox, kViewSentItems, kViewDrafts,
// kViewAlerts, kViewApprovals or kViewNotes; other types throw kErrInvalid. The messages of
// tickets the reader may not read are left out.
int CountItemsInView(CODBCConn& db, int viewTypeID, int agentID, const TicketReader& reader = {});
// Ticket count of a view of kViewMyTickets (the owner's tickets in one folder, any box) or
// kViewTicketBox (a shared box); other types throw kErrInvalid. Only the tickets the reader may
// read count.
int CountTicketsInView(CODBCConn& db, int viewTypeID, int ticketBoxID, int ownerID, bool showOwned,
                       bool includeClosed, int folderID, const TicketReader& reader = {});

}  // namespace domain
