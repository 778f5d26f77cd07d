// Which messages and notes of a ticket count as unread: live inbound messages and notes
// without a read mark of the agent (of any agent in a box with a shared read state), received
// or created after the read cut-off when one is set.
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/SqlFragment.h"

class CODBCConn;
class CXMLDataClass;

struct UnreadRule {
    bool shared = false;  // the box's UnreadMode is not 0
    // Each ticket's own box decides whether its marks are shared (shared is then not looked at):
    // a page of tickets from several boxes is counted in one statement.
    bool byBox = false;
    int32_t agentID = 0;  // whose marks count when not shared
    bool useCutoff = false;
    TIMESTAMP_STRUCT cutoff{};
};

// The read cut-off of a page, read once on the first rule asked for.
class CUnreadCutoff {
public:
    UnreadRule Rule(CXMLDataClass& page, int agentID, bool shared);

private:
    bool m_read = false;
    std::optional<TIMESTAMP_STRUCT> m_cutoff;
};

// A condition on the row "Tickets" that holds when the ticket has an unread message or note,
// with its values.
CSqlFragment UnreadTicketCondition(const UnreadRule& rule);

// Both counts as two columns of a select over the row "Tickets", messages first, with their values.
CSqlFragment UnreadCountColumns(const UnreadRule& rule);

// Unread messages and notes of one ticket.
void CountUnreadItems(CODBCConn& db, int ticketID, const UnreadRule& rule, int& messages,
                      int& notes);
// Unread messages and notes of each of the tickets (a page of them) in one statement, by ticket
// id; a ticket that is gone is missing.
std::unordered_map<int32_t, std::pair<int, int>> CountUnreadItems(
    CODBCConn& db, const std::vector<int32_t>& tickets, const UnreadRule& rule);
