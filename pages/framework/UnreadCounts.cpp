// The unread rules as SQL: NOT EXISTS over the marks, so that duplicate marks of one agent
// (two requests marking at once) never make a count negative.
#include "pages/framework/UnreadCounts.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "domain/ReadMarks.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/UnreadCounts.sql.h"
#include "pages/framework/XMLDataClass.h"

namespace {

// The two kinds of item that can be unread: where they are, since when they count (the
// cut-off) and whose read marks count (the agent's own, unless the box shares them).
struct UnreadItems {
    SqlText items, since, marks, own, ownByBox, alias;
};
const UnreadItems kUnreadItems[] = {
    {kUnreadMessages, kMessagesSince, kMessageMarks, kOwnMessageMarks, kOwnMessageMarksByBox,
     kMessagesEnd},
    {kUnreadNotes, kNotesSince, kNoteMarks, kOwnNoteMarks, kOwnNoteMarksByBox, kNotesEnd},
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

}  // namespace

UnreadRule CUnreadCutoff::Rule(CXMLDataClass& page, int agentID, bool shared) {
    if (!m_read) {
        m_cutoff = domain::ReadCutoff(page.Actor());
        m_read = true;
    }
    UnreadRule rule;
    rule.shared = shared;
    rule.agentID = agentID;
    rule.useCutoff = m_cutoff.has_value();
    if (m_cutoff) rule.cutoff = *m_cutoff;
    return rule;
}

// The same rules as the counts, as EXISTS over the ticket's items.
CSqlFragment UnreadTicketCondition(const UnreadRule& rule) {
    CSqlFragment sql;
    for (const UnreadItems& items : kUnreadItems) {
        sql.Add(sql.Empty() ? kFirstExists : kNextExists);
        AddUnreadItems(sql, items, rule);
        sql.Add(kExistsEnd);
    }
    return sql.Add(kConditionEnd);
}

CSqlFragment UnreadCountColumns(const UnreadRule& rule) {
    CSqlFragment counts;
    for (const UnreadItems& items : kUnreadItems) {
        counts.Add(counts.Empty() ? kFirstCount : kNextCount);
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
    ForEachIdBatch(tickets, [&](IdSpan batch) {
        CSqlBuilder slots;
        slots.Fragment("counts", counts).Placeholders("ids", batch.size());
        for (const PageCounts& row : kPageCounts.All(db, slots, counts.Values(), batch))
            out[row.ticket] = {row.messages, row.notes};
    });
    return out;
}

void CountUnreadItems(CODBCConn& db, int ticketID, const UnreadRule& rule, int& messages,
                      int& notes) {
    const auto counts = CountUnreadItems(db, std::vector<int32_t>{ticketID}, rule);
    const auto it = counts.find(ticketID);
    messages = it != counts.end() ? it->second.first : 0;
    notes = it != counts.end() ? it->second.second : 0;
}
