// Subscriptions to ticket boxes: one type-6 view of the box per subscribed agent.
#include "pages/tickets/PreferenceTicketboxes.h"

#include <algorithm>

#include "db/ODBCQuery.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/TBVInfo.h"

namespace {

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int CPreferenceTicketboxes::Run(PageEntry_t&) {
    m_request->GetURLInt("selectID", m_agentID, false);
    RequireAccess(kObjectAgent, m_agentID, 3);
    if (m_request->IsXMLRequest())
        Save();
    else
        List();
    return 0;
}

std::vector<CPrefTicketBoxRow> CPreferenceTicketboxes::Offered() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    CPrefTicketBoxRow row;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(row.m_TicketBoxID);
    query.BindCol(row.m_Name, sizeof row.m_Name);
    query.BindCol(row.m_Description, sizeof row.m_Description);
    query.BindCol(row.m_Subscribed);
    query.BindCol(row.m_OpenItems);
    query.Execute(
        "SELECT TicketBoxID, Name, Description,(SELECT COUNT(*) FROM Ticketboxviews WHERE "
        "TicketBoxID = TicketBoxes.TicketBoxID AND AgentID=?),(SELECT COUNT(*) FROM Tickets "
        "WHERE IsDeleted=0 AND TicketStateID > 1 AND OwnerID=0 AND TicketBoxID = "
        "TicketBoxes.TicketBoxID) FROM TicketBoxes ORDER BY Name");
    std::vector<CPrefTicketBoxRow> rows;
    while (query.Fetch() == 0) {
        rows.push_back(row);
        row.m_Description[0] = '\0';  // a NULL description leaves the buffer as it was
    }

    const bool admin = SessionIsAdmin();
    std::vector<CPrefTicketBoxRow> offered;
    for (const CPrefTicketBoxRow& r : rows)
        if (admin || r.m_Subscribed > 0 ||
            CAccessCache::Instance().GetAccessLevel(&query, m_agentID, kObjectTicketBox,
                                                    r.m_TicketBoxID) >= 2)
            offered.push_back(r);
    return offered;
}

void CPreferenceTicketboxes::List() {
    const std::vector<CPrefTicketBoxRow> rows = Offered();
    CXMLDocument& doc = PageDoc();
    for (const CPrefTicketBoxRow& r : rows) {
        doc.AddElement("PublicTicketBox", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "TicketBoxID", r.m_TicketBoxID);
        doc.SetAttribute(doc.GetChild(), "OpenItems", r.m_OpenItems);
        doc.SetAttribute(doc.GetChild(), "IsSubscribed", r.m_Subscribed > 0 ? 1 : 0);
        doc.EnterElement();
        doc.AddElement("Name", r.m_Name, false, true);
        doc.AddElement("Description", r.m_Description, false, true);
        doc.LeaveElement();
    }
}

std::vector<int> CPreferenceTicketboxes::QuerySubscribed() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    int32_t boxID = 0;
    char name[51] = {};
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(boxID);
    query.BindCol(name, sizeof name);
    query.Execute(
        "SELECT DISTINCT TicketBoxViews.TicketBoxID, TicketBoxes.Name FROM TicketBoxViews INNER "
        "JOIN TicketBoxes ON TicketBoxViews.TicketBoxID = TicketBoxes.TicketBoxID WHERE "
        "TicketBoxViews.AgentID = ? AND TicketBoxViews.TicketBoxID <> 0 ORDER BY "
        "TicketBoxes.Name ");
    std::vector<int> ids;
    while (query.Fetch() == 0) ids.push_back(boxID);
    return ids;
}

void CPreferenceTicketboxes::Save() {
    std::string collection;
    m_request->GetXMLFormString("IDCollection", collection, false);
    const std::vector<int> wanted = ParseSubscriptionIds(collection);
    std::vector<int> current = QuerySubscribed();
    std::vector<int> offered;
    for (const CPrefTicketBoxRow& r : Offered()) offered.push_back(r.m_TicketBoxID);

    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    const int32_t type = kViewTicketBox;
    const int32_t sortField = 2;  // "Date"
    bool changed = false;
    for (int id : wanted) {
        if (Contains(current, id) || !Contains(offered, id)) continue;
        const int32_t box = id;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(box);
        query.BindParam(type);
        query.BindParam(sortField);
        query.Execute(
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,"
            "SortAscending) VALUES (?,?,?,?,1)");
        current.push_back(id);
        changed = true;
    }
    for (int id : current) {
        if (Contains(wanted, id)) continue;
        const int32_t box = id;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(box);
        query.Execute("DELETE FROM TicketBoxViews WHERE AgentID=? AND TicketBoxID=?");
        changed = true;
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("RefreshLeftPane", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Value", changed ? 1 : 0);
}
