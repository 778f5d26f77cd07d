// Who may read which tickets, for every path that shows a ticket, a message of one or a count of
// them: an administrator reads every ticket; any other agent those of the boxes he may view
// whose category is one of his (AgentTicketCategories). The pages find the agent's boxes and
// categories once a request (CXMLDataClass::SessionReader); the rule itself is SQL, so that
// lists stay fast and a single ticket is judged by the very conditions its list applies.
#pragma once

#include <cstdint>
#include <vector>

#include "db/SqlBuilder.h"
#include "db/SqlFragment.h"

class CODBCConn;

namespace domain {

// The agent a statement reads for. The default reads every ticket, as an administrator does.
struct TicketReader {
    int agentId = 0;
    // Every category is one of his: no condition on categories.
    bool allCategories = true;
    // Every box may be viewed by him: no condition on boxes; otherwise boxes lists those he may.
    bool allBoxes = true;
    std::vector<int32_t> boxes;

    bool ReadsAll() const { return allCategories && allBoxes; }
};

// The reader of a statement that lists one box's tickets alone: the box condition becomes all or
// nothing, which leaves the planner the box's own index.
TicketReader WithinBox(const TicketReader& reader, int ticketBoxId);

// Where the statement that takes the rule holds a ticket's box and category.
struct TicketRuleColumns {
    SqlText box;
    SqlText category;
};
inline constexpr TicketRuleColumns kTicketsTableColumns{"Tickets.TicketBoxID",
                                                        "Tickets.TicketCategoryID"};

// The rule as conditions to append to a WHERE: " AND ..." where the reader is limited, nothing
// for one who reads all. The category condition is made of IN rather than a join: the tickets
// keep the order of the index that lists them, and a category given to the agent twice cannot
// list a ticket twice.
// With agentAsNumber the agent's id is written into the text rather than bound, for statements
// whose slots take no values (reports, which run seldom).
CSqlFragment ReadableTickets(const TicketReader& reader,
                             const TicketRuleColumns& columns = kTicketsTableColumns,
                             bool agentAsNumber = false);
// The same for messages and notes, by the column that holds their ticket: those of no ticket
// (0) are open to every agent.
CSqlFragment ReadableOfTicket(const TicketReader& reader, SqlText ticketIdColumn,
                              bool agentAsNumber = false);

// The same for alerts (AlertMsgs): an alert tells of the ticket its TicketID names, except a
// report alert (event 11), whose TicketID names a stored report result of its owner's. An alert
// about a ticket the reader may not read is left out of every list, count and view of alerts.
CSqlFragment ReadableAlerts(const TicketReader& reader);

// The same conditions, run by the database on one ticket's box and category.
bool MayReadTicket(CODBCConn& db, const TicketReader& reader, int ticketBoxId, int categoryId);

}  // namespace domain
