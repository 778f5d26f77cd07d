// The alert inbox. Only the owner sees which alerts are unread: another agent with view rights
// sees them all as read, and his reading does not change them.
#include "pages/routing/AlertList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/AlertFns.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kPageFailure = 771;
constexpr size_t kDeleteBatch = 25;

// Events whose writers put the whole notice into the subject.
bool HasOwnSubject(int eventId) {
    return eventId == 9 || eventId == 10 || eventId == 12 || eventId == 13 || eventId == 14;
}

struct AlertRow {
    int32_t id = 0, eventId = 0, ticketId = 0;
    TIMESTAMP_STRUCT created = {};
    SQLLEN createdLen = SQL_NULL_DATA;
    unsigned char viewed = 0;
    char subject[256] = {};
    SQLLEN subjectLen = 0;
    char event[256] = {};
    SQLLEN eventLen = 0;
};

}  // namespace

int CAlertList::Run(PageEntry_t& entry) {
    m_request->GetURLInt("TicketBoxView", m_view.m_TicketBoxViewID, false);
    m_view.Query(*m_request->m_statement);
    if (m_view.m_TicketBoxViewTypeID != kViewAlerts)
        throw CORVException("AlertList", __LINE__, kPageFailure,
                            "The specified TicketBoxView cannot use the alert display", 1, "");

    if (ListedAgent() == SessionAgentID()) {
        entry.title = "Alerts";
    } else {
        std::string name;
        GetAgentName(ListedAgent(), name);
        CORVString title;
        title.Format("Alerts for %s", name.c_str());
        entry.title = title.str();
    }

    std::string action;
    m_request->GetFormString("Action", action, true);
    if (action == "delete_all") {
        RequireAccess(kObjectAgent, ListedAgent(), 4);
        DeleteAll();
    } else if (action == "delete") {
        RequireAccess(kObjectAgent, ListedAgent(), 4);
        std::string ids;
        m_request->GetFormString("selectId", ids, false);
        DeleteSelected(ids);
    }
    List();
    return 0;
}

void CAlertList::DeleteAll() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = ListedAgent();
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.Execute("DELETE FROM AlertMsgs WHERE AgentID=?");
}

void CAlertList::DeleteSelected(const std::string& ids) {
    const std::vector<int> all = ParseFormIdList(ids, "selectId");
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = ListedAgent();
    for (size_t from = 0; from < all.size(); from += kDeleteBatch) {
        const size_t count = std::min(kDeleteBatch, all.size() - from);
        std::vector<int32_t> batch(all.begin() + from, all.begin() + from + count);
        std::string sql = "DELETE FROM AlertMsgs WHERE AgentID=? AND AlertMsgID IN (";
        query.Initialize(1, 0);
        query.BindParam(agent);
        for (size_t i = 0; i < batch.size(); ++i) {
            sql += i ? ",?" : "?";
            query.BindParam(batch[i]);
        }
        sql += ")";
        query.Execute(sql.c_str());
    }
}

void CAlertList::List() {
    CODBCQuery& query = *m_request->m_statement;
    m_accessLevel = RequireAccess(kObjectAgent, ListedAgent(), 2);
    SetItemCount(m_view.GetCount(query, 0));
    const bool own = ListedAgent() == SessionAgentID();
    const int32_t agent = ListedAgent();
    if (own) {
        int32_t unread = 0;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindCol(unread);
        query.Execute("SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=? AND Viewed=0");
        if (query.Fetch() == 0) m_unread = unread;
    }

    // Forward reading up to the page's first row works on every driver; TOP bounds the rows
    // skipped. The id breaks ties of equal dates so that pages neither repeat nor skip rows.
    std::vector<AlertRow> rows;
    {
        AlertRow row;
        CORVString sql;
        sql.Format(
            "SELECT TOP %d AlertMsgs.AlertMsgID, AlertMsgs.AlertEventID, AlertMsgs.TicketID, "
            "AlertMsgs.DateCreated, AlertMsgs.Viewed, AlertMsgs.Subject, AlertEvents.Description "
            "FROM AlertMsgs INNER JOIN AlertEvents ON "
            "AlertMsgs.AlertEventID=AlertEvents.AlertEventID WHERE AgentID=? ORDER BY "
            "DateCreated DESC, AlertMsgs.AlertMsgID DESC",
            LastRow());
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindCol(row.id);
        query.BindCol(row.eventId);
        query.BindCol(row.ticketId);
        query.BindCol(row.created, &row.createdLen);
        query.BindColTinyInt(row.viewed);
        query.BindCol(row.subject, sizeof row.subject, &row.subjectLen);
        query.BindCol(row.event, sizeof row.event, &row.eventLen);
        query.Execute(sql.c_str());
        for (int n = 1; query.Fetch() == 0; ++n) {
            if (n < FirstRow()) continue;
            if (row.subjectLen == SQL_NULL_DATA) row.subject[0] = '\0';
            if (row.eventLen == SQL_NULL_DATA) row.event[0] = '\0';
            rows.push_back(row);
            row.createdLen = SQL_NULL_DATA;
        }
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("Access", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Level", m_accessLevel);
    WritePageInfo();
    doc.SetAttribute(doc.GetChild(), "Unread", m_unread);

    doc.AddElement("AlertList", nullptr, false, true);
    doc.EnterElement();
    const int list = doc.GetCurrent();
    doc.SetAttribute(list, "TicketBoxView", m_view.m_TicketBoxViewID);
    doc.SetAttribute(list, "SortBy", "-1");
    doc.SetAttribute(list, "AgentID", ListedAgent());
    std::string agentName;
    if (ListedAgent() == 0)
        agentName = "-- NONE --";
    else
        GetAgentName(ListedAgent(), agentName);
    doc.SetAttribute(list, "Agent", agentName);
    AddTicketBoxViewTypeAttrib("TicketBoxName", kViewAlerts);
    for (const AlertRow& row : rows) {
        doc.AddElement("Item", nullptr, false, true);
        const int item = doc.GetChild();
        CORVString date;
        GetDateTimeString(&row.created, row.createdLen, &date, true, true);
        std::string subject;
        if (row.subject[0] == '\0')
            subject = AlertEventName(*m_request->m_cache, row.eventId);
        else if (HasOwnSubject(row.eventId))
            subject = row.subject;
        else
            subject = std::string(row.event) + " :: " + row.subject;
        doc.SetAttribute(item, "ID", row.id);
        doc.SetAttribute(item, "Viewed", own ? row.viewed : 1);
        doc.SetAttribute(item, "DateCreated", date.c_str());
        doc.SetAttribute(item, "AlertEventID", row.eventId);
        doc.SetAttribute(item, "TicketID", row.ticketId);
        doc.SetAttribute(item, "Subject", subject);
    }
    doc.LeaveElement();
}
