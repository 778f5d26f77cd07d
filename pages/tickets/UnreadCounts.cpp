// The unread rules as SQL: NOT EXISTS over the marks, so that duplicate marks of one agent
// (two requests marking at once) never make a count negative.
#include "pages/tickets/UnreadCounts.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/tickets/UnreadCounts.sql.h"

namespace {

// The two kinds of item that can be unread: where they are, since when they count (the
// cut-off) and whose read marks count (the agent's own, unless the box shares them).
struct UnreadItems {
    SqlText items, since, marks, own, ownByBox, alias;
};
const UnreadItems kUnreadItems[] = {
    {"SELECT 1 FROM InboundMessages UIM WHERE UIM.TicketID=Tickets.TicketID AND UIM.IsDeleted=0",
     " AND UIM.DateReceived > ?",
     " AND NOT EXISTS (SELECT 1 FROM InboundMessageRead UIR WHERE "
     "UIR.InboundMessageID=UIM.InboundMessageID",
     " AND UIR.AgentID=?",
     " AND (UIR.AgentID=? OR (SELECT UnreadMode FROM TicketBoxes UB WHERE "
     "UB.TicketBoxID=Tickets.TicketBoxID)<>0)",
     ")) UM)"},
    {"SELECT 1 FROM TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID",
     " AND UTN.DateCreated > ?",
     " AND NOT EXISTS (SELECT 1 FROM TicketNotesRead UNR WHERE UNR.TicketNoteID=UTN.TicketNoteID",
     " AND UNR.AgentID=?",
     " AND (UNR.AgentID=? OR (SELECT UnreadMode FROM TicketBoxes UB WHERE "
     "UB.TicketBoxID=Tickets.TicketBoxID)<>0)",
     ")) UN)"},
};

// The unread items of one kind under the rule: the select of a condition or a count.
void AddUnreadItems(CSqlFragment& sql, const UnreadItems& items, const UnreadRule& rule) {
    sql.Add(items.items);
    if (rule.useCutoff) sql.Add(items.since, rule.cutoff);
    sql.Add(items.marks);
    if (rule.byBox)
        sql.Add(items.ownByBox, rule.agentID);
    else if (!rule.shared)
        sql.Add(items.own, rule.agentID);
}

const CStatement<PageCounts(SqlValues, IdSpan)> kPageCounts{
    "UnreadCounts.Page", "SELECT Tickets.TicketID, {counts} FROM Tickets WHERE TicketID IN ({ids})",
    CSqlBuilder()
        .Text("counts",
              "(SELECT COUNT(*) FROM (SELECT 1 FROM TicketNotes UTN WHERE "
              "UTN.TicketID=Tickets.TicketID) UM), (SELECT COUNT(*) FROM (SELECT 1 FROM "
              "TicketNotes UTN WHERE UTN.TicketID=Tickets.TicketID AND UTN.DateCreated > ?) UN)")
        .Placeholders("ids", 2)};

// The counts of one ticket, one text for every rule: the slots add the cut-off and the agent's
// own marks, each with its parameter, so the four forms differ in their parameters only.
constexpr const char* kCountText =
    "SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM InboundMessages UIM WHERE UIM.TicketID=? AND "
    "UIM.IsDeleted=0{messagesSince} AND NOT EXISTS (SELECT 1 FROM InboundMessageRead UIR WHERE "
    "UIR.InboundMessageID=UIM.InboundMessageID{messagesOwn})) UM), (SELECT COUNT(*) FROM (SELECT "
    "1 FROM TicketNotes UTN WHERE UTN.TicketID=?{notesSince} AND NOT EXISTS (SELECT 1 FROM "
    "TicketNotesRead UNR WHERE UNR.TicketNoteID=UTN.TicketNoteID{notesOwn})) UN)";

CSqlBuilder CountSlots(bool useCutoff, bool own) {
    CSqlBuilder slots;
    const UnreadItems& messages = kUnreadItems[0];
    const UnreadItems& notes = kUnreadItems[1];
    slots.Text("messagesSince", useCutoff ? messages.since : SqlText(""))
        .Text("messagesOwn", own ? messages.own : SqlText(""))
        .Text("notesSince", useCutoff ? notes.since : SqlText(""))
        .Text("notesOwn", own ? notes.own : SqlText(""));
    return slots;
}

const CStatement<Counts(int32_t, int32_t)> kCountShared{"UnreadCounts.Shared", kCountText,
                                                        CountSlots(false, false)};
const CStatement<Counts(int32_t, TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT)> kCountSharedSince{
    "UnreadCounts.SharedSince", kCountText, CountSlots(true, false)};
const CStatement<Counts(int32_t, int32_t, int32_t, int32_t)> kCountOwn{
    "UnreadCounts.Own", kCountText, CountSlots(false, true)};
const CStatement<Counts(int32_t, TIMESTAMP_STRUCT, int32_t, int32_t, TIMESTAMP_STRUCT, int32_t)>
    kCountOwnSince{"UnreadCounts.OwnSince", kCountText, CountSlots(true, true)};

}  // namespace

UnreadRule CUnreadCutoff::Rule(CXMLDataClass& page, int agentID, bool shared) {
    if (!m_read) {
        m_use = page.GetUnreadCutoffDate(m_cutoff);
        m_read = true;
    }
    UnreadRule rule;
    rule.shared = shared;
    rule.agentID = agentID;
    rule.useCutoff = m_use;
    rule.cutoff = m_cutoff;
    return rule;
}

// The same rules as the counts, as EXISTS over the ticket's items.
CSqlFragment UnreadTicketCondition(const UnreadRule& rule) {
    CSqlFragment sql;
    for (const UnreadItems& items : kUnreadItems) {
        sql.Add(sql.Empty() ? SqlText("(EXISTS (") : SqlText(" OR EXISTS ("));
        AddUnreadItems(sql, items, rule);
        sql.Add("))");
    }
    return sql.Add(")");
}

CSqlFragment UnreadCountColumns(const UnreadRule& rule) {
    CSqlFragment counts;
    for (const UnreadItems& items : kUnreadItems) {
        counts.Add(counts.Empty() ? SqlText("(SELECT COUNT(*) FROM (")
                                  : SqlText(", (SELECT COUNT(*) FROM ("));
        AddUnreadItems(counts, items, rule);
        counts.Add(items.alias);
    }
    return counts;
}

std::unordered_map<int32_t, std::pair<int, int>> CountUnreadItems(
    CODBCConn& db, const std::vector<int32_t>& tickets, const UnreadRule& rule) {
    std::unordered_map<int32_t, std::pair<int, int>> out;
    if (tickets.empty()) return out;
    const CSqlFragment counts = UnreadCountColumns(rule);
    for (size_t first = 0; first < tickets.size(); first += kIdBatchSize) {
        const IdSpan batch =
            IdSpan(tickets).subspan(first, std::min(kIdBatchSize, tickets.size() - first));
        CSqlBuilder slots;
        slots.Fragment("counts", counts).Placeholders("ids", batch.size());
        for (const PageCounts& row : kPageCounts.All(db, slots, counts.Values(), batch))
            out[row.ticket] = {row.messages, row.notes};
    }
    return out;
}

void CountUnreadItems(CODBCConn& db, int ticketID, const UnreadRule& rule, int& messages,
                      int& notes) {
    const CSqlBuilder slots = CountSlots(rule.useCutoff, !rule.shared);
    const int32_t agent = rule.agentID;
    std::optional<Counts> counts;
    if (rule.shared)
        counts = rule.useCutoff ? kCountSharedSince.One(db, slots, ticketID, rule.cutoff, ticketID,
                                                        rule.cutoff)
                                : kCountShared.One(db, slots, ticketID, ticketID);
    else
        counts = rule.useCutoff ? kCountOwnSince.One(db, slots, ticketID, rule.cutoff, agent,
                                                     ticketID, rule.cutoff, agent)
                                : kCountOwn.One(db, slots, ticketID, agent, ticketID, agent);
    messages = counts ? counts->messages : 0;
    notes = counts ? counts->notes : 0;
}
