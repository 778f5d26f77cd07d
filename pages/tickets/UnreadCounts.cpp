// The unread rules as SQL: NOT EXISTS over the marks, so that duplicate marks of one agent
// (two requests marking at once) never make a count negative.
#include "pages/tickets/UnreadCounts.h"

#include "db/ODBCQuery.h"
#include "foundation/ORVString.h"

namespace {

std::string UnreadMessages(const UnreadRule& rule, const char* ticket) {
    std::string sql = "SELECT 1 FROM InboundMessages UIM WHERE UIM.TicketID=";
    sql += ticket;
    sql += " AND UIM.IsDeleted=0";
    if (rule.useCutoff) sql += " AND UIM.DateReceived > ?";
    sql +=
        " AND NOT EXISTS (SELECT 1 FROM InboundMessageRead UIR WHERE "
        "UIR.InboundMessageID=UIM.InboundMessageID";
    if (!rule.shared) sql += " AND UIR.AgentID=?";
    sql += ")";
    return sql;
}

std::string UnreadNotes(const UnreadRule& rule, const char* ticket) {
    std::string sql = "SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=";
    sql += ticket;
    if (rule.useCutoff) sql += " AND UTN.DateCreated > ?";
    sql +=
        " AND NOT EXISTS (SELECT 1 FROM TicketNotesRead UNR WHERE "
        "UNR.TicketNoteID=UTN.TicketNoteID";
    if (!rule.shared) sql += " AND UNR.AgentID=?";
    sql += ")";
    return sql;
}

void BindOne(CODBCQuery& query, UnreadRule& rule) {
    if (rule.useCutoff) query.BindParam(rule.cutoff, &rule.cutoffLen);
    if (!rule.shared) query.BindParam(rule.agentID);
}

}  // namespace

std::string UnreadTicketCondition(const UnreadRule& rule) {
    return "(EXISTS (" + UnreadMessages(rule, "Tickets.TicketID") + ") OR EXISTS (" +
           UnreadNotes(rule, "Tickets.TicketID") + "))";
}

void BindUnreadCondition(CODBCQuery& query, UnreadRule& rule) {
    BindOne(query, rule);
    BindOne(query, rule);
}

void CountUnreadItems(CODBCQuery& query, int ticketID, UnreadRule& rule, int& messages,
                      int& notes) {
    const std::string sql = "SELECT (SELECT COUNT(*) FROM (" + UnreadMessages(rule, "?") +
                            ") UM), (SELECT COUNT(*) FROM (" + UnreadNotes(rule, "?") + ") UN)";
    const int32_t ticket = ticketID;
    int32_t counts[2] = {};
    query.Initialize(1, 0);
    query.BindParam(ticket);
    BindOne(query, rule);
    query.BindParam(ticket);
    BindOne(query, rule);
    query.BindCol(counts[0]);
    query.BindCol(counts[1]);
    query.Execute(sql.c_str());
    query.Fetch();
    messages = counts[0];
    notes = counts[1];
}
