// Ticket-box views: the default views an agent gets for a box, deleting views, the sort-column
// table that a view's SortField indexes, and the item counts the ticket-box tree shows.
#pragma once

#include <string>

#include "domain/TicketReadRule.h"

class CODBCQuery;

// Creates the seven default views of agentID for the box of agentBoxID unless the agent has a
// view of that box already; all seven or none. Database errors propagate as ODBCError_t.
void CreateDefaultTicketBoxViews(CODBCQuery& query, int agentID, int agentBoxID);
void DeleteTicketBoxViews(CODBCQuery& query, int agentID, int agentBoxID);
// The agent's own views and every other agent's view of its box; the number of rows deleted
// (0, with no statement run, for an id of 0 or below).
int DeleteAgentTicketBoxViews(CODBCQuery& query, int agentID);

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

// "Date" for an index outside the table.
const char* GetSortColumnName(int index);
// Exact, case-sensitive match; -1 when the name is not in the table.
int GetSortColumnIndex(const std::string& name);

// Item count of a view of type 2, 3, 4, 8, 10 or 11 of the box of agentID; other types throw
// CORVException 771. The messages of tickets the reader may not read are left out.
int CountItemsInView(CODBCQuery& query, int viewTypeID, int agentID,
                     const TicketReader& reader = {});
// Ticket count of a view of type 1 (the owner's tickets in one folder, any box) or 6 (a shared
// box); other types throw CORVException 771. Only the tickets the reader may read count.
int CountTicketsInView(CODBCQuery& query, int viewTypeID, int ticketBoxID, int ownerID,
                       bool showOwned, bool includeClosed, int folderID,
                       const TicketReader& reader = {});
