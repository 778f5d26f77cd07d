// Which messages and notes of a ticket count as unread: live inbound messages and notes
// without a read mark of the agent (of any agent in a box with a shared read state), received
// or created after the read cut-off when one is set.
#pragma once

#include <sql.h>

#include <cstdint>
#include <string>

class CODBCQuery;

struct UnreadRule {
    bool shared = false;  // the box's UnreadMode is not 0
    int32_t agentID = 0;  // whose marks count when not shared
    bool useCutoff = false;
    TIMESTAMP_STRUCT cutoff{};
    SQLLEN cutoffLen = sizeof(TIMESTAMP_STRUCT);
};

// A condition on the row "Tickets" that holds when the ticket has an unread message or note;
// BindUnreadCondition binds its parameters in the order of the text.
std::string UnreadTicketCondition(const UnreadRule& rule);
void BindUnreadCondition(CODBCQuery& query, UnreadRule& rule);

// Unread messages and notes of one ticket.
void CountUnreadItems(CODBCQuery& query, int ticketID, UnreadRule& rule, int& messages, int& notes);
