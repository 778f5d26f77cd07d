// The group pages. Group 1 holds every agent and group 2 makes administrators: neither can be
// deleted, the members of group 1 are never changed here and agent 1 never leaves group 2.
#include "pages/people/Groups.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/FormReader.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"

namespace {

constexpr const char* kSource = "pages/people/Groups.cpp";

[[noreturn]] void Fail(int line, int code, const CORVString& message) {
    throw CORVException(kSource, line, code, message, 1, "");
}

using Group = CGroups::Group;

// The live members of a group, ordered by name or as stored.
const CStatement<int32_t(int32_t)> kMembersByName{
    "Groups.MembersByName",
    "SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON AG.AgentID=A.AgentID "
    "WHERE AG.GroupID=? AND A.IsDeleted=0 ORDER BY A.Name "};
const CStatement<int32_t(int32_t)> kMembers{
    "Groups.Members",
    "SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON AG.AgentID=A.AgentID "
    "WHERE AG.GroupID=? AND A.IsDeleted=0 "};

struct Membership {
    int32_t groupId = 0;
    int32_t agentId = 0;
    auto Columns() { return std::tie(groupId, agentId); }
};
const CStatement<Membership()> kAllMembers{
    "Groups.AllMembers",
    "SELECT AG.GroupID,AG.AgentID FROM AgentGroupings AS AG INNER JOIN Groups AS G ON "
    "AG.GroupID=G.GroupID INNER JOIN Agents AS A ON AG.AgentID=A.AgentID WHERE G.IsDeleted=0 "
    "AND A.IsDeleted=0 ORDER BY G.GroupName,A.Name "};

struct GroupRow {
    int32_t id = 0;
    std::string name;
    bool isEscalation = false;
    auto Columns() { return std::tie(id, name, isEscalation); }
};
const CStatement<GroupRow()> kGroups{
    "Groups.List",
    "SELECT GroupID,GroupName,IsEscalationGroup FROM Groups WHERE IsDeleted=0 ORDER BY GroupName"};

struct GroupDetails {
    std::string name;
    bool isEscalation = false;
    bool useEscTicketBox = false;
    int32_t assignToTicketBoxId = 0;
    auto Columns() { return std::tie(name, isEscalation, useEscTicketBox, assignToTicketBoxId); }
};
const CStatement<GroupDetails(int32_t)> kGroup{
    "Groups.Group",
    "SELECT GroupName,IsEscalationGroup,UseEscTicketBox,AssignToTicketBoxID FROM Groups "
    "WHERE GroupID=?"};

const CStatement<int32_t(std::string)> kNamed{"Groups.Named",
                                              "SELECT GroupID FROM Groups WHERE GroupName=? "};
const CStatement<int32_t(int32_t, std::string)> kOtherNamed{
    "Groups.OtherNamed", "SELECT GroupID FROM Groups WHERE GroupID<>? AND GroupName=? "};
const CStatement<void(int32_t)> kAddObject{"Groups.AddObject",
                                           "INSERT INTO Objects (ObjectTypeID) VALUES (?)"};
// Inserted as deleted until its members are in.
const CStatement<void(std::string, int32_t, bool, bool, int32_t)> kAdd{
    "Groups.Add",
    "INSERT INTO Groups (GroupName,ObjectID,IsDeleted,IsEscalationGroup,UseEscTicketBox,"
    "AssignToTicketBoxID) VALUES (?,?,1,?,?,?)"};
const CStatement<void(int32_t, TIMESTAMP_STRUCT, int32_t)> kOwnObject{
    "Groups.OwnObject", "UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?"};
const CStatement<void(int32_t)> kShow{"Groups.Show",
                                      "UPDATE Groups SET IsDeleted=0 WHERE GroupID=?"};
const CStatement<void(std::string, bool, bool, int32_t, int32_t)> kChange{
    "Groups.Change",
    "UPDATE Groups SET GroupName=?,UseEscTicketBox=?,IsEscalationGroup=?,AssignToTicketBoxID=? "
    "WHERE GroupID=?"};
const CStatement<void(int32_t, int32_t)> kJoin{
    "Groups.Join", "INSERT INTO AgentGroupings (GroupID,AgentID) VALUES (?,?)"};
const CStatement<void(int32_t, int32_t)> kLeave{
    "Groups.Leave", "DELETE FROM AgentGroupings WHERE GroupID=? and AgentID=? "};

const CStatement<int32_t(int32_t)> kObjectOf{"Groups.ObjectOf",
                                             "SELECT ObjectID FROM Groups WHERE GroupID=?"};
const CStatement<void(int32_t)> kDeleteByGroup[] = {
    {"Groups.DeleteGroupings", "DELETE FROM AgentGroupings WHERE GroupID=?"},
    {"Groups.DeleteAlerts", "DELETE FROM Alerts WHERE GroupID=?"},
    {"Groups.DeleteIPRanges", "DELETE FROM IPRanges WHERE GroupID=?"},
    {"Groups.DeleteSignatures", "DELETE FROM Signatures WHERE GroupID=?"},
    {"Groups.Delete", "DELETE FROM Groups WHERE GroupID=?"},
};
const CStatement<void(int32_t)> kDeleteByObject[] = {
    {"Groups.DeleteAccess", "DELETE FROM AccessControl WHERE ObjectID=?"},
    {"Groups.DeleteObject", "DELETE FROM Objects WHERE ObjectID=?"},
};

struct Request {
    std::string action = "list";
    int id = 0;
    int selectId = 0;
};
const CFormFields<Request> kRequestForm{
    {"Action", FormSource::Xml, &Request::action, kOptional},
    {"ID", FormSource::Url, &Request::id, kOptional},
};
const CFormFields<Group> kGroupForm{
    {"GroupName", FormSource::Xml, &Group::name, kRequired, CutTo(49)},
    {"AgentIDCollection", FormSource::Xml, &Group::members, kRequired},
    {"AssignToTicketBoxId", FormSource::Xml, &Group::assignToTicketBoxId, kOptional},
    {"isEscGroup", FormSource::Xml, &Group::isEscalation, kRequired},
    {"useEscTicketBox", FormSource::Xml, &Group::useEscTicketBox, kRequired},
};

const CActionMap<CGroups> kEditActions{
    {"update", &CGroups::Update},
    {"insert", &CGroups::Insert},
};
const CActionMap<CGroups> kListActions{
    {"delete", &CGroups::Delete},
};

}  // namespace

int CGroups::Run(PageEntry_t& entry) {
    const Request request = kRequestForm.Read(*m_request);
    m_group.id = request.id;

    if (strcasecmp(m_request->PageName().c_str(), "editgroup") == 0) {
        if (!kEditActions.Run(*this, request.action)) {
            Query();
            GenerateXML();
            if (m_group.id == 0) entry.title = "New Group";
        }
        return 0;
    }
    kListActions.Run(*this, request.action);
    List();
    return 0;
}

void CGroups::List() {
    std::map<int, std::string> members;
    for (const Membership& m : kAllMembers.All(Db())) {
        std::string name;
        if (!GetAgentName(m.agentId, name)) continue;
        std::string& text = members[m.groupId];
        if (!text.empty()) text += ", ";
        text += name;
    }
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "Groups");
    for (const GroupRow& g : kGroups.All(Db()))
        CXMLChild(doc, "Group")
            .Attr("ID", g.id)
            .Attr("Name", g.name)
            .Attr("isEscGroup", g.isEscalation)
            .Attr("BuiltIn", g.id < 3)
            .Attr("Members", members[g.id]);
}

void CGroups::Query() {
    if (m_group.id == 0) return;
    const std::optional<GroupDetails> g = kGroup.One(Db(), m_group.id);
    if (!g) Fail(__LINE__, kErrInvalid, CORVString(5u));
    m_group.name = g->name;
    m_group.isEscalation = g->isEscalation;
    m_group.useEscTicketBox = g->useEscTicketBox;
    m_group.assignToTicketBoxId = g->assignToTicketBoxId;
    m_group.members = kMembersByName.All(Db(), m_group.id);
}

void CGroups::GenerateXML() {
    CXMLDocument& doc = PageDoc();
    const Group& g = m_group;
    {
        CXMLScope group(doc, "Group");
        group.Attr("ID", g.id)
            .Attr("Name", g.name)
            .Attr("isEscGroup", g.isEscalation)
            .Attr("useEscTicketBox", g.useEscTicketBox)
            .Attr("AssignToTicketBoxId", g.assignToTicketBoxId);
        for (int agentId : g.members) {
            std::string name;
            GetAgentName(agentId, name);
            CXMLChild(doc, "Agent").Attr("ID", agentId).Attr("Name", name);
        }
    }
    ListAllAgentNames();
    ListTicketBoxNames(doc);
}

void CGroups::ReadForm() {
    const int id = m_group.id;
    m_group = kGroupForm.Read(*m_request);
    m_group.id = id;
    // Each agent once, in the order posted.
    std::vector<int> unique;
    for (int agentId : m_group.members)
        if (std::find(unique.begin(), unique.end(), agentId) == unique.end())
            unique.push_back(agentId);
    m_group.members = std::move(unique);
}

void CGroups::Insert() {
    ReadForm();
    Group& g = m_group;
    TIMESTAMP_STRUCT now{};
    GetTimeStamp(&now);

    CDbTransaction transaction(Db());
    if (kNamed.One(Db(), g.name)) Fail(__LINE__, kErrConflict, "Group name must be unique");
    kAddObject.Run(Db(), kObjectGroup);
    const int32_t objectId = LastInsertId(Db());
    kAdd.Run(Db(), g.name, objectId, g.isEscalation, g.useEscTicketBox, g.assignToTicketBoxId);
    g.id = LastInsertId(Db());
    kOwnObject.Run(Db(), g.id, now, objectId);
    for (int32_t agentId : g.members) kJoin.Run(Db(), g.id, agentId);
    kShow.Run(Db(), g.id);
    RefreshAgentTicketCategories(Db().StatementQuery());
    transaction.Commit();
    InvalidateGroups(false);
}

void CGroups::Update() {
    ReadForm();
    const Group& g = m_group;

    CDbTransaction transaction(Db());
    if (kOtherNamed.One(Db(), g.id, g.name))
        Fail(__LINE__, kErrConflict, "Group name must be unique");
    if (kChange.Run(Db(), g.name, g.useEscTicketBox, g.isEscalation, g.assignToTicketBoxId, g.id) ==
        0)
        Fail(__LINE__, kErrInvalid, CORVString(5u));

    if (g.id != 1) {
        const std::vector<int32_t> current = kMembers.All(Db(), g.id);
        const std::set<int> stored(current.begin(), current.end());
        const std::set<int> wanted(g.members.begin(), g.members.end());
        for (int32_t agentId : g.members)
            if (!stored.count(agentId)) kJoin.Run(Db(), g.id, agentId);
        for (int32_t agentId : current)
            if (!wanted.count(agentId) && !(g.id == 2 && agentId == 1))
                kLeave.Run(Db(), g.id, agentId);
    }
    RefreshAgentTicketCategories(Db().StatementQuery());
    transaction.Commit();
    Refresh();
}

void CGroups::Delete() {
    int id = m_group.id;
    m_request->GetXMLFormInt("SelectID", id, true);
    const int32_t groupId = id;
    if (groupId <= 2) Fail(__LINE__, kErrInvalid, CORVString(5u));
    const std::optional<int32_t> objectId = kObjectOf.One(Db(), groupId);
    if (!objectId) Fail(__LINE__, kErrInvalid, CORVString(5u));

    CDbTransaction transaction(Db());
    for (const auto& statement : kDeleteByGroup) statement.Run(Db(), groupId);
    for (const auto& statement : kDeleteByObject) statement.Run(Db(), *objectId);
    RefreshAgentTicketCategories(Db().StatementQuery());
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
