// The deleted-items page. Restoring takes back only rows that are in the trash, so a live or
// unsaved row named in the posted list is never changed; destroying goes through the purge
// functions, so every kind loses its dependent rows and unlinked attachments the same way.
#include "pages/tickets/Trash.h"

#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/Ticket.h"
#include "runtime/ISAPIData.h"
#include "services/ContactFns.h"
#include "services/PurgeFns.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kInvalidKind = 771;

struct Kind {
    const char* name;
    const char* table;
    const char* idColumn;
    const char* textColumn;
};

// Indexed by kind 1-5.
const Kind kKinds[] = {
    {"", "", "", ""},
    {"Tickets", "Tickets", "TicketID", "Subject"},
    {"Inbound Messages", "InboundMessages", "InboundMessageID", "Subject"},
    {"Outbound Messages", "OutboundMessages", "OutboundMessageID", "Subject"},
    {"Contacts", "Contacts", "ContactID", "Name"},
    {"Standard Responses", "StandardResponses", "StandardResponseID", "Subject"},
};
enum { kTickets = 1, kInbound, kOutbound, kContacts, kStdResponses, kKindLast = kStdResponses };

void Exec(CODBCQuery& query, const std::string& sql) {
    query.Initialize(1, 0);
    query.Execute(sql.c_str());
}

std::vector<int> SelectIds(CODBCQuery& query, const std::string& sql) {
    std::vector<int> ids;
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindCol(id);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) ids.push_back(id);
    return ids;
}

struct TrashRow {
    int32_t id = 0;
    char text[256] = {};
    SQLLEN textLen = 0;
    int32_t deletedBy = 0;
    TIMESTAMP_STRUCT deletedTime = {};
    SQLLEN deletedTimeLen = SQL_NULL_DATA;
};

}  // namespace

int CTrash::Run(PageEntry_t&) {
    RequireAdmin();
    m_request->GetURLInt("VIEW", m_kind, true);
    m_request->GetFormInt("VIEW", m_kind, true);
    m_request->GetFormInt("AGENTFILTER", m_agentFilter, true);
    m_request->GetURLInt("AGENTFILTER", m_agentFilter, true);
    if (m_kind < 1 || m_kind > kKindLast) {
        CORVString text;
        text.Format("The ItemType (%d) is invalid", m_kind);
        throw CORVException("Trash", __LINE__, kInvalidKind, text, 1, "");
    }

    std::string action;
    m_request->GetFormString("ACTION", action, true);
    if (action == "restore_selected" || action == "destroy_selected") {
        std::string ids;
        m_request->GetFormString("IDCOLLECTION", ids, false);
        if (action == "restore_selected")
            RestoreSelected(ids);
        else
            DestroySelected(ids);
    } else if (action == "destroy_all") {
        DestroyAll();
    }

    WriteSummary();
    WriteList();
    WriteAgents();
    return 0;
}

std::string CTrash::FilterClause() const {
    return m_agentFilter == -1 ? std::string() : " AND DeletedBy=" + std::to_string(m_agentFilter);
}

std::vector<int> CTrash::TrashedOf(const std::vector<int>& batch, const char* extraColumn,
                                   std::vector<int>* extra) {
    const Kind& k = kKinds[m_kind];
    CODBCQuery& query = *m_request->m_statement;
    std::string sql = std::string("SELECT ") + k.idColumn;
    if (extraColumn) sql += std::string(",") + extraColumn;
    sql += std::string(" FROM ") + k.table + " WHERE IsDeleted=1 AND " + k.idColumn + " IN (" +
           JoinIds(batch) + ") ORDER BY " + k.idColumn;
    std::vector<int> ids;
    int32_t id = 0, other = 0;
    query.Initialize(1, 0);
    query.BindCol(id);
    if (extraColumn) query.BindCol(other);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        ids.push_back(id);
        if (extra) extra->push_back(other);
    }
    return ids;
}

void CTrash::RestoreSelected(const std::string& text) {
    CORVString ids(text.c_str());
    std::vector<int> batch, restoredTickets;
    while (NextIdBatch(ids, batch)) {
        switch (m_kind) {
            case kTickets:
                RestoreTickets(batch, restoredTickets);
                break;
            case kInbound:
                RestoreMessages(batch, true);
                break;
            case kOutbound:
                RestoreMessages(batch, false);
                break;
            case kContacts:
                RestoreContacts(batch);
                break;
            default: {
                const std::vector<int> trashed = TrashedOf(batch, nullptr, nullptr);
                if (!trashed.empty())
                    Exec(*m_request->m_statement,
                         "UPDATE StandardResponses SET IsDeleted=0 WHERE StandardResponseID IN (" +
                             JoinIds(trashed) + ")");
            }
        }
    }
    if (m_kind != kTickets) return;
    CODBCQuery& query = *m_request->m_statement;
    const int agent = SessionAgentID();
    for (int id : restoredTickets) {
        CTicket ticket(m_request, id);
        ticket.Query();
        AddTicketHistoryRestored(query, id, agent, ticket.m_TicketStateID, ticket.m_TicketBoxID,
                                 ticket.m_OwnerID, ticket.m_PriorityID, ticket.m_TicketCategoryID);
        if (ticket.IsActivityEnabled(kActivityRestoredTicket))
            ticket.LogAgentActivity(agent, kActivityRestoredTicket, id, 0, 0);
    }
}

void CTrash::RestoreTickets(const std::vector<int>& batch, std::vector<int>& restored) {
    const std::vector<int> trashed = TrashedOf(batch, nullptr, nullptr);
    if (trashed.empty()) return;
    const std::string in = "(" + JoinIds(trashed) + ")";
    CODBCQuery& query = *m_request->m_statement;
    Exec(query, "UPDATE Tickets SET IsDeleted=0, LockedBy=0 WHERE TicketID IN " + in);
    // Unsaved composer rows (IsDeleted 3) stay unsaved: only trashed messages come back.
    Exec(query, "UPDATE InboundMessages SET IsDeleted=0 WHERE IsDeleted=1 AND TicketID IN " + in);
    Exec(query, "UPDATE OutboundMessages SET IsDeleted=0 WHERE IsDeleted=1 AND TicketID IN " + in);
    restored.insert(restored.end(), trashed.begin(), trashed.end());
}

void CTrash::RestoreMessages(const std::vector<int>& batch, bool inbound) {
    std::vector<int> tickets;
    const std::vector<int> trashed = TrashedOf(batch, "TicketID", &tickets);
    if (trashed.empty()) return;
    const Kind& k = kKinds[m_kind];
    const std::string in = "(" + JoinIds(trashed) + ")";
    const std::string ticketsIn = "(" + JoinIds(tickets) + ")";
    CODBCQuery& query = *m_request->m_statement;
    Exec(query,
         std::string("UPDATE ") + k.table + " SET IsDeleted=0 WHERE " + k.idColumn + " IN " + in);
    Exec(query, "UPDATE Tickets SET IsDeleted=0 WHERE IsDeleted=1 AND TicketID IN " + ticketsIn);
    Exec(query, std::string("DELETE FROM TicketHistory WHERE TicketActionID=6 AND ID1=") +
                    (inbound ? "1" : "0") + " AND ID2 IN " + in + " AND TicketID IN " + ticketsIn);
    for (int ticketId : tickets) SyncTicketContacts(query, ticketId);
}

void CTrash::RestoreContacts(const std::vector<int>& batch) {
    const std::vector<int> trashed = TrashedOf(batch, nullptr, nullptr);
    if (trashed.empty()) return;
    const std::string in = "(" + JoinIds(trashed) + ")";
    CODBCQuery& query = *m_request->m_statement;
    Exec(query, "UPDATE Contacts SET IsDeleted=0 WHERE ContactID IN " + in);
    Exec(query, "DELETE FROM AgentContacts WHERE ContactID IN " + in);
    for (int ticketId :
         SelectIds(query, "SELECT DISTINCT TicketID FROM TicketContacts WHERE ContactID IN " + in))
        UpdateTicketContactsString(query, ticketId);
}

void CTrash::DestroySelected(const std::string& text) {
    CORVString ids(text.c_str());
    CODBCQuery& query = *m_request->m_statement;
    switch (m_kind) {
        case kTickets:
            PurgeTickets(ids, query);
            break;
        case kInbound:
            PurgeInboundMessages(ids, query);
            break;
        case kOutbound:
            PurgeOutboundMessages(ids, query);
            break;
        case kContacts:
            PurgeContacts(ids, query);
            break;
        default:
            PurgeStandardResponses(ids, query);
            break;
    }
}

void CTrash::DestroyAll() {
    if (m_kind == kContacts) {
        DestroyAllContacts();
        return;
    }
    if (m_kind == kTickets) {
        // Messages trashed on their own go too, whatever ticket they belong to.
        DestroyAllOf(kInbound);
        DestroyAllOf(kOutbound);
    }
    DestroyAllOf(m_kind);
}

void CTrash::DestroyAllOf(int kind) {
    const Kind& k = kKinds[kind];
    CODBCQuery& query = *m_request->m_statement;
    const std::vector<int> trashed =
        SelectIds(query, std::string("SELECT ") + k.idColumn + " FROM " + k.table +
                             " WHERE IsDeleted=1" + FilterClause());
    if (trashed.empty()) return;
    // The purge of a ticket also takes its note attachments and whatever messages it still
    // holds, so no link row, file or message is left pointing at a ticket that is gone.
    CORVString ids(JoinIds(trashed).c_str());
    switch (kind) {
        case kTickets:
            PurgeTickets(ids, query);
            break;
        case kInbound:
            PurgeInboundMessages(ids, query);
            break;
        case kOutbound:
            PurgeOutboundMessages(ids, query);
            break;
        default:
            PurgeStandardResponses(ids, query);
            break;
    }
}

void CTrash::DestroyAllContacts() {
    CODBCQuery& query = *m_request->m_statement;
    const std::string trashed =
        "(SELECT ContactID FROM Contacts WHERE IsDeleted=1" + FilterClause() + ")";
    CDbTransaction transaction(query);
    Exec(query, "DELETE FROM OutboundMessageContacts WHERE ContactID IN " + trashed);
    Exec(query, "DELETE FROM TicketContacts WHERE ContactID IN " + trashed);
    Exec(query, "DELETE FROM ContactNotes WHERE ContactID IN " + trashed);
    Exec(query, "DELETE FROM PersonalData WHERE ContactID IN " + trashed);
    Exec(query, "DELETE FROM Contacts WHERE IsDeleted=1" + FilterClause());
    transaction.Commit();
}

void CTrash::WriteSummary() {
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Summary", nullptr, false, true);
    doc.EnterElement();
    const int summary = doc.GetCurrent();
    doc.SetAttribute(summary, "View", m_kind);
    doc.SetAttribute(summary, "ViewName", kKinds[m_kind].name);
    doc.SetAttribute(summary, "AgentFilter", m_agentFilter);
    for (int kind = 1; kind <= kKindLast; ++kind) {
        int32_t count = 0;
        query.Initialize(1, 0);
        query.BindCol(count);
        query.Execute(
            (std::string("SELECT COUNT(*) FROM ") + kKinds[kind].table + " WHERE IsDeleted = 1")
                .c_str());
        if (query.Fetch() != 0) count = 0;
        doc.AddElement("Item", nullptr, false, true);
        const int item = doc.GetChild();
        doc.SetAttribute(item, "ID", kind);
        doc.SetAttribute(item, "Name", kKinds[kind].name);
        doc.SetAttribute(item, "Count", count);
    }
    doc.LeaveElement();
}

void CTrash::WriteList() {
    const Kind& k = kKinds[m_kind];
    CODBCQuery& query = *m_request->m_statement;
    {
        int32_t count = 0, agent = 0;
        query.Initialize(1, 0);
        query.BindCol(count);
        query.BindCol(agent);
        query.Execute((std::string("SELECT COUNT(*), DeletedBy FROM ") + k.table +
                       " WHERE IsDeleted = 1 GROUP BY DeletedBy")
                          .c_str());
        int total = 0;
        while (query.Fetch() == 0) {
            m_counts[agent] += count;
            total += count;
        }
        m_counts[-1] = total;
    }
    const auto found = m_counts.find(m_agentFilter);
    SetItemCount(found == m_counts.end() ? 0 : found->second);

    // Forward reading up to the page's first row works on every driver; TOP bounds the rows
    // read, and the id breaks ties of equal times so that pages neither repeat nor skip rows.
    std::vector<TrashRow> rows;
    {
        TrashRow row;
        CORVString sql;
        sql.Format(
            "SELECT TOP %d %s, %s, DeletedBy, DeletedTime FROM %s WHERE IsDeleted = 1%s ORDER BY "
            "DeletedTime DESC, %s DESC",
            LastRow(), k.idColumn, k.textColumn, k.table, FilterClause().c_str(), k.idColumn);
        query.Initialize(1, 0);
        query.BindCol(row.id);
        query.BindCol(row.text, sizeof row.text, &row.textLen);
        query.BindCol(row.deletedBy);
        query.BindCol(row.deletedTime, &row.deletedTimeLen);
        query.Execute(sql.c_str());
        for (int n = 1; query.Fetch() == 0; ++n) {
            if (n < FirstRow()) continue;
            if (row.textLen == SQL_NULL_DATA) row.text[0] = '\0';
            rows.push_back(row);
            row.deletedTimeLen = SQL_NULL_DATA;
        }
    }

    CXMLDocument& doc = PageDoc();
    WritePageInfo();
    for (const TrashRow& row : rows) {
        doc.AddElement("Item", nullptr, false, true);
        doc.EnterElement();
        const int item = doc.GetCurrent();
        doc.SetAttribute(item, "ID", row.id);
        CORVString name(row.text[0] ? row.text : "[No Description]");
        name.EscapeAngleBrackets();
        doc.SetAttribute(item, "Name", name.c_str());
        if (row.deletedBy <= 0)
            doc.SetAttribute(item, "DeletedBy", "SYSTEM");
        else
            AddAgentNameAttrib("DeletedBy", row.deletedBy, "Not Avaliable");
        CORVString when;
        GetDateTimeString(&row.deletedTime, row.deletedTimeLen, &when, true, true);
        doc.SetAttribute(item, "DeletedTime", when.c_str());
        doc.LeaveElement();
    }
}

void CTrash::WriteAgents() {
    CListCache& cache = *m_request->m_cache;
    CXMLDocument& doc = PageDoc();
    doc.AddElement("AgentNames", nullptr, false, true);
    doc.EnterElement();
    auto add = [&](int id, const char* name) {
        const auto found = m_counts.find(id);
        doc.AddElement("Agent", nullptr, false, true);
        const int agent = doc.GetChild();
        doc.SetAttribute(agent, "ID", id);
        doc.SetAttribute(agent, "Name", name);
        doc.SetAttribute(agent, "Count", found == m_counts.end() ? 0 : found->second);
    };
    add(-1, "-- All --");
    add(0, "-- System --");
    {
        CListReadLock lock(cache.m_AgentIDs.m_Lock);
        for (int32_t id : cache.m_AgentIDs.m_IDs) {
            AgentNameRow_t row;
            if (cache.m_AgentNames.Find(id, row)) add(id, row.Name);
        }
    }
    doc.LeaveElement();
}
