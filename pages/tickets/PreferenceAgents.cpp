// Subscriptions to boxes: the offered list with open counts, and saving the posted set as the
// difference to the current views (seven default views per agent box, one view per ticket box).
#include "pages/tickets/PreferenceAgents.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "db/ODBCQuery.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/TBVInfo.h"
#include "services/TicketBoxViewFns.h"

namespace {

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void WriteRefresh(CXMLDocument& doc, bool changed) {
    doc.AddElement("RefreshLeftPane", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "Value", changed ? 1 : 0);
}

}  // namespace

std::vector<int> ParseSubscriptionIds(const std::string& text) {
    std::vector<int> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        if (item.find_first_not_of(" \t") == std::string::npos) break;
        char* stop = nullptr;
        errno = 0;
        const long value = std::strtol(item.c_str(), &stop, 10);
        while (*stop == ' ' || *stop == '\t') ++stop;
        if (*stop == '\0' && errno == 0 && value > 0 && value <= INT32_MAX)
            ids.push_back(static_cast<int>(value));
        start = end + 1;
    }
    return ids;
}

int CPreferenceAgents::Run(PageEntry_t&) {
    m_agentID = SessionAgentID();
    m_request->GetURLInt("selectID", m_agentID, true);
    RequireAccess(kObjectAgent, m_agentID, 3);
    if (m_request->IsXMLRequest())
        Save();
    else
        List();
    return 0;
}

std::vector<CPrefAgentRow> CPreferenceAgents::Offered() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    CPrefAgentRow row;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(row.m_AgentID);
    query.BindCol(row.m_LoginName, sizeof row.m_LoginName);
    query.BindCol(row.m_Name, sizeof row.m_Name);
    query.BindCol(row.m_Views);
    query.BindCol(row.m_OpenItems);
    query.Execute(
        "SELECT AgentID, LoginName,Name,(SELECT COUNT(*) FROM Ticketboxviews WHERE TicketBoxID = "
        "0 AND AgentID=? AND AgentBoxID=Agents.AgentID),(SELECT COUNT(*) FROM Tickets WHERE "
        "IsDeleted=0 AND TicketStateID > 1 AND OwnerID=Agents.AgentID) FROM Agents WHERE "
        "IsDeleted=0 ORDER BY Name");
    std::vector<CPrefAgentRow> rows;
    while (query.Fetch() == 0)
        if (row.m_AgentID != m_agentID && row.m_AgentID != 0) rows.push_back(row);

    // Levels are read after the fetch: the access cache works on the same statement.
    const bool admin = SessionIsAdmin();
    std::vector<CPrefAgentRow> offered;
    for (const CPrefAgentRow& r : rows)
        if (admin || r.m_Views > 0 ||
            CAccessCache::Instance().GetAccessLevel(&query, m_agentID, kObjectAgent, r.m_AgentID) >=
                2)
            offered.push_back(r);
    return offered;
}

void CPreferenceAgents::List() {
    const std::vector<CPrefAgentRow> rows = Offered();
    CXMLDocument& doc = PageDoc();
    for (const CPrefAgentRow& r : rows) {
        doc.AddElement("AgentTicketBox", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "AgentID", r.m_AgentID);
        doc.SetAttribute(doc.GetChild(), "OpenItems", r.m_OpenItems);
        doc.SetAttribute(doc.GetChild(), "IsSubscribed", r.m_Views > 0 ? 1 : 0);
        doc.EnterElement();
        doc.AddElement("Name", r.m_Name, false, true);
        doc.AddElement("Login", r.m_LoginName, false, true);
        doc.LeaveElement();
    }
}

std::vector<int> CPreferenceAgents::QuerySubscribed() {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = m_agentID;
    int32_t boxID = 0;
    char name[129] = {};
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(boxID);
    query.BindCol(name, sizeof name);
    query.Execute(
        "SELECT DISTINCT AgentBoxID,Agents.Name FROM TicketBoxViews INNER JOIN Agents ON "
        "TicketBoxViews.AgentBoxID = Agents.AgentID WHERE TicketBoxViews.AgentID = ? AND "
        "AgentBoxID <> 0 ORDER BY Agents.Name ");
    std::vector<int> ids;
    while (query.Fetch() == 0)
        if (boxID != m_agentID) ids.push_back(boxID);
    return ids;
}

void CPreferenceAgents::Save() {
    std::string collection;
    m_request->GetXMLFormString("IDCollection", collection, false);
    const std::vector<int> wanted = ParseSubscriptionIds(collection);
    std::vector<int> current = QuerySubscribed();
    std::vector<int> offered;
    for (const CPrefAgentRow& r : Offered()) offered.push_back(r.m_AgentID);

    CODBCQuery& query = *m_request->m_statement;
    bool changed = false;
    for (int id : wanted) {
        if (id == m_agentID || Contains(current, id) || !Contains(offered, id)) continue;
        CreateDefaultTicketBoxViews(query, m_agentID, id);
        current.push_back(id);
        changed = true;
    }
    for (int id : current) {
        if (id == m_agentID || Contains(wanted, id)) continue;
        DeleteTicketBoxViews(query, m_agentID, id);
        changed = true;
    }
    WriteRefresh(PageDoc(), changed);
}
