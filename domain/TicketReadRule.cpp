// The read rule of tickets as SQL conditions. A single ticket is judged by running the same
// conditions on a one-row table of its box and category, so that a ticket a list leaves out can
// never be opened by its id, nor the other way round.
#include "domain/TicketReadRule.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "db/Statement.h"
#include "domain/TicketReadRule.sql.h"

namespace domain {

namespace {

constexpr SqlText kOwnCategories =
    " IN (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ?)";

}  // namespace

TicketReader WithinBox(const TicketReader& reader, int ticketBoxId) {
    TicketReader within = reader;
    if (reader.allBoxes) return within;
    within.allBoxes =
        std::find(reader.boxes.begin(), reader.boxes.end(), ticketBoxId) != reader.boxes.end();
    within.boxes.clear();
    return within;
}

CSqlFragment ReadableTickets(const TicketReader& reader, const TicketRuleColumns& columns,
                             bool agentAsNumber) {
    CSqlFragment rule;
    if (!reader.allCategories && agentAsNumber)
        rule.Add(" AND ")
            .Add(columns.category)
            .Add(" IN (SELECT TicketCategoryID FROM AgentTicketCategories WHERE AgentID = ")
            .Integer(reader.agentId)
            .Add(")");
    else if (!reader.allCategories)
        rule.Add(" AND ").Add(columns.category).Add(kOwnCategories, int32_t{reader.agentId});
    if (!reader.allBoxes) {
        // The ids as numbers: the set changes only with the agent's rights, and the planner
        // sees the boxes it may use.
        if (reader.boxes.empty()) return rule.Add(" AND 1 = 0");
        rule.Add(" AND ").Add(columns.box).Add(" IN (");
        for (size_t i = 0; i < reader.boxes.size(); ++i)
            rule.Add(i ? SqlText(",") : SqlText("")).Integer(reader.boxes[i]);
        rule.Add(")");
    }
    return rule;
}

CSqlFragment ReadableOfTicket(const TicketReader& reader, SqlText ticketIdColumn,
                              bool agentAsNumber) {
    CSqlFragment rule;
    if (reader.ReadsAll()) return rule;
    // EXISTS by row: a list's rows are few next to the tickets the rule would select.
    return rule.Add(" AND (")
        .Add(ticketIdColumn)
        .Add(" <= 0 OR EXISTS (SELECT 1 FROM Tickets WHERE Tickets.TicketID = ")
        .Add(ticketIdColumn)
        .Add(ReadableTickets(reader, kTicketsTableColumns, agentAsNumber))
        .Add("))");
}

CSqlFragment ReadableAlerts(const TicketReader& reader) {
    CSqlFragment rule;
    if (reader.ReadsAll()) return rule;
    return rule.Add(" AND (AlertMsgs.AlertEventID = 11 OR 1 = 1")
        .Add(ReadableOfTicket(reader, "AlertMsgs.TicketID"))
        .Add(")");
}

bool MayReadTicket(CODBCConn& db, const TicketReader& reader, int ticketBoxId, int categoryId) {
    if (reader.ReadsAll()) return true;
    const CSqlFragment rule = ReadableTickets(reader);
    CSqlBuilder slots;
    slots.Fragment("rule", rule);
    return kMayRead.One(db, slots, ticketBoxId, categoryId, rule.Values()).value_or(0) > 0;
}

}  // namespace domain
