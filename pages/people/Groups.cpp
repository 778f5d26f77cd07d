// The group pages. Group 1 holds every agent and group 2 makes administrators: neither can be
// deleted, the members of group 1 are never changed here and agent 1 never leaves group 2.
#include "pages/people/Groups.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/FormIdList.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr const char* kSource = "pages/people/Groups.cpp";

[[noreturn]] void Fail(int line, int code, const CORVString& message) {
    throw CORVException(kSource, line, code, message, 1, "");
}

// The live members of a group, ordered by name.
std::vector<int> LiveMembers(CODBCQuery& query, int32_t groupId, bool byName) {
    std::vector<int> members;
    int32_t agentId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(groupId);
    query.BindCol(agentId, &len);
    query.Execute(byName ? "SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON "
                           "AG.AgentID=A.AgentID WHERE AG.GroupID=? AND A.IsDeleted=0 ORDER BY "
                           "A.Name "
                         : "SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON "
                           "AG.AgentID=A.AgentID WHERE AG.GroupID=? AND A.IsDeleted=0 ");
    while (query.Fetch() == 0) members.push_back(agentId);
    return members;
}

}  // namespace

int CGroups::Run(PageEntry_t& entry) {
    RequireAdmin();
    std::string action = "list";
    m_request->GetXMLFormString("Action", action, true);
    int id = 0;
    m_request->GetURLInt("ID", id, true);
    m_group.m_GroupID = id;

    if (strcasecmp(m_request->PageName().c_str(), "editgroup") == 0) {
        if (action == "update") {
            ReadForm();
            Update();
        } else if (action == "insert") {
            ReadForm();
            Insert();
        } else {
            Query();
            GenerateXML();
            if (id == 0) entry.title = "New Group";
        }
        return 0;
    }
    if (action == "delete") Delete();
    List();
    return 0;
}

void CGroups::List() {
    CODBCQuery& query = *m_request->m_statement;
    std::map<int, std::string> members;
    int32_t groupId = 0, agentId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(groupId, &len);
    query.BindCol(agentId, &len);
    query.Execute(
        "SELECT AG.GroupID,AG.AgentID FROM AgentGroupings AS AG INNER JOIN Groups AS G ON "
        "AG.GroupID=G.GroupID INNER JOIN Agents AS A ON AG.AgentID=A.AgentID WHERE G.IsDeleted=0 "
        "AND A.IsDeleted=0 ORDER BY G.GroupName,A.Name ");
    while (query.Fetch() == 0) {
        std::string name;
        if (!GetAgentName(agentId, name)) continue;
        std::string& text = members[groupId];
        if (!text.empty()) text += ", ";
        text += name;
    }

    char name[51] = {};
    unsigned char escalation = 0;
    SQLLEN nameLen = 0;
    query.Initialize(1, 0);
    query.BindCol(groupId, &len);
    query.BindCol(name, sizeof name, &nameLen);
    query.BindColBit(escalation, &len);
    query.Execute(
        "SELECT GroupID,GroupName,IsEscalationGroup FROM Groups WHERE IsDeleted=0 ORDER BY "
        "GroupName");
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Groups", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        doc.AddElement("Group", nullptr, false, true);
        const int e = doc.GetChild();
        doc.SetAttribute(e, "ID", groupId);
        doc.SetAttribute(e, "Name", nameLen == SQL_NULL_DATA ? "" : name);
        doc.SetAttribute(e, "isEscGroup", escalation != 0 ? 1 : 0);
        doc.SetAttribute(e, "BuiltIn", groupId < 3 ? 1 : 0);
        doc.SetAttribute(e, "Members", members[groupId]);
    }
    doc.LeaveElement();
}

void CGroups::Query() {
    if (m_group.m_GroupID == 0) return;
    CODBCQuery& query = *m_request->m_statement;
    TGroups& g = m_group;
    query.Initialize(1, 0);
    query.BindParam(g.m_GroupID);
    query.BindCol(g.m_GroupName, sizeof g.m_GroupName, &g.m_GroupNameLen);
    query.BindColBit(g.m_IsEscalationGroup, &g.m_IsEscalationGroupLen);
    query.BindColBit(g.m_UseEscTicketBox, &g.m_UseEscTicketBoxLen);
    query.BindCol(g.m_AssignToTicketBoxID, &g.m_AssignToTicketBoxIDLen);
    query.Execute(
        "SELECT GroupName,IsEscalationGroup,UseEscTicketBox,AssignToTicketBoxID FROM Groups "
        "WHERE GroupID=?");
    if (query.Fetch() != 0) Fail(__LINE__, 771, CORVString(5u));
    if (g.m_GroupNameLen == SQL_NULL_DATA) g.m_GroupName[0] = '\0';
    if (g.m_AssignToTicketBoxIDLen == SQL_NULL_DATA) g.m_AssignToTicketBoxID = 0;
    m_members = LiveMembers(query, g.m_GroupID, true);
}

void CGroups::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    const TGroups& g = m_group;
    doc.AddElement("Group", nullptr, false, true);
    doc.EnterElement();
    const int e = doc.GetCurrent();
    doc.SetAttribute(e, "ID", g.m_GroupID);
    doc.SetAttribute(e, "Name", g.m_GroupName);
    doc.SetAttribute(e, "isEscGroup", g.m_IsEscalationGroup != 0 ? 1 : 0);
    doc.SetAttribute(e, "useEscTicketBox", g.m_UseEscTicketBox != 0 ? 1 : 0);
    doc.SetAttribute(e, "AssignToTicketBoxId", g.m_AssignToTicketBoxID);
    for (int agentId : m_members) {
        std::string name;
        GetAgentName(agentId, name);
        doc.AddElement("Agent", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", agentId);
        doc.SetAttribute(doc.GetChild(), "Name", name);
    }
    doc.LeaveElement();
    ListAllAgentNames();
    ListTicketBoxNames(doc);
}

void CGroups::ReadForm() {
    CISAPIData& r = *m_request;
    r.GetXMLFormBuffer("GroupName", m_group.m_GroupName, sizeof m_group.m_GroupName - 1, false);
    std::string list;
    r.GetXMLFormString("AgentIDCollection", list, false);
    // Each agent once, in the order posted.
    m_members.clear();
    for (int id : ParseFormIdList(list, "AgentIDCollection"))
        if (std::find(m_members.begin(), m_members.end(), id) == m_members.end())
            m_members.push_back(id);
    r.GetXMLFormInt("AssignToTicketBoxId", m_group.m_AssignToTicketBoxID, true);
    int flag = 0;
    r.GetXMLFormInt("isEscGroup", flag, false);
    m_group.m_IsEscalationGroup = flag != 0 ? 1 : 0;
    r.GetXMLFormInt("useEscTicketBox", flag, false);
    m_group.m_UseEscTicketBox = flag != 0 ? 1 : 0;
}

void CGroups::Insert() {
    CODBCQuery& query = *m_request->m_statement;
    TGroups& g = m_group;
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);

    CDbTransaction transaction(query);
    int32_t other = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(g.m_GroupName);
    query.BindCol(other, &len);
    query.Execute("SELECT GroupID FROM Groups WHERE GroupName=? ");
    if (query.Fetch() == 0) Fail(__LINE__, 1540, "Group name must be unique");

    const int32_t groupType = kObjectGroup;
    query.Initialize(1, 0);
    query.BindParam(groupType);
    query.Execute("INSERT INTO Objects (ObjectTypeID) VALUES (?)");
    g.m_ObjectID = query.GetLastInsertID();
    g.m_IsDeleted = 1;
    g.Insert(query);

    SQLLEN nowLen = sizeof now;
    query.Initialize(1, 0);
    query.BindParam(g.m_GroupID);
    query.BindParam(now, &nowLen);
    query.BindParam(g.m_ObjectID);
    query.Execute("UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?");

    for (int32_t agentId : m_members) {
        query.Initialize(1, 0);
        query.BindParam(g.m_GroupID);
        query.BindParam(agentId);
        query.Execute("INSERT INTO AgentGroupings (GroupID,AgentID) VALUES (?,?)");
    }
    query.Initialize(1, 0);
    query.BindParam(g.m_GroupID);
    query.Execute("UPDATE Groups SET IsDeleted=0 WHERE GroupID=?");
    RefreshAgentTicketCategories(query);
    transaction.Commit();
    InvalidateGroups(false);
}

void CGroups::Update() {
    CODBCQuery& query = *m_request->m_statement;
    TGroups& g = m_group;

    CDbTransaction transaction(query);
    int32_t other = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(g.m_GroupID);
    query.BindParam(g.m_GroupName);
    query.BindCol(other, &len);
    query.Execute("SELECT GroupID FROM Groups WHERE GroupID<>? AND GroupName=? ");
    if (query.Fetch() == 0) Fail(__LINE__, 1540, "Group name must be unique");

    query.Initialize(1, 0);
    query.BindParam(g.m_GroupName);
    query.BindParamBit(g.m_UseEscTicketBox);
    query.BindParamBit(g.m_IsEscalationGroup);
    query.BindParam(g.m_AssignToTicketBoxID);
    query.BindParam(g.m_GroupID);
    if (query.Execute("UPDATE Groups SET GroupName=?,UseEscTicketBox=?,IsEscalationGroup=?,"
                      "AssignToTicketBoxID=? WHERE GroupID=?") == 100)
        Fail(__LINE__, 771, CORVString(5u));

    if (g.m_GroupID != 1) {
        const std::vector<int> current = LiveMembers(query, g.m_GroupID, false);
        const std::set<int> stored(current.begin(), current.end());
        const std::set<int> wanted(m_members.begin(), m_members.end());
        for (int32_t agentId : m_members) {
            if (stored.count(agentId)) continue;
            query.Initialize(1, 0);
            query.BindParam(g.m_GroupID);
            query.BindParam(agentId);
            query.Execute("INSERT INTO AgentGroupings (GroupID,AgentID) VALUES (?,?)");
        }
        for (int32_t agentId : current) {
            if (wanted.count(agentId) || (g.m_GroupID == 2 && agentId == 1)) continue;
            query.Initialize(1, 0);
            query.BindParam(g.m_GroupID);
            query.BindParam(agentId);
            query.Execute("DELETE FROM AgentGroupings WHERE GroupID=? and AgentID=? ");
        }
    }
    RefreshAgentTicketCategories(query);
    transaction.Commit();
    Refresh();
}

void CGroups::Delete() {
    int id = m_group.m_GroupID;
    m_request->GetXMLFormInt("SelectID", id, true);
    const int32_t groupId = id;
    if (groupId <= 2) Fail(__LINE__, 771, CORVString(5u));

    CODBCQuery& query = *m_request->m_statement;
    int32_t objectId = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindParam(groupId);
    query.BindCol(objectId, &len);
    query.Execute("SELECT ObjectID FROM Groups WHERE GroupID=?");
    if (query.Fetch() != 0) Fail(__LINE__, 771, CORVString(5u));

    static const char* const kByGroup[] = {
        "DELETE FROM AgentGroupings WHERE GroupID=?", "DELETE FROM Alerts WHERE GroupID=?",
        "DELETE FROM IPRanges WHERE GroupID=?", "DELETE FROM Signatures WHERE GroupID=?",
        "DELETE FROM Groups WHERE GroupID=?"};
    static const char* const kByObject[] = {"DELETE FROM AccessControl WHERE ObjectID=?",
                                            "DELETE FROM Objects WHERE ObjectID=?"};
    CDbTransaction transaction(query);
    for (const char* sql : kByGroup) {
        query.Initialize(1, 0);
        query.BindParam(groupId);
        query.Execute(sql);
    }
    for (const char* sql : kByObject) {
        query.Initialize(1, 0);
        query.BindParam(objectId);
        query.Execute(sql);
    }
    RefreshAgentTicketCategories(query);
    transaction.Commit();
    Refresh();
}

void CGroups::Refresh() {
    InvalidateGroups(false);
    CAccessCache::Instance().Clear();
    if (!m_request->m_sessions) return;
    if (m_request->m_agentSession)
        m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession,
                                                   m_request->m_statement);
    m_request->m_sessions->SetRefreshPendingAll();
}
