// The group pages. Group 1 holds every agent and group 2 makes administrators: neither can be
// deleted, the members of group 1 are never changed here and agent 1 never leaves group 2.
#include "pages/people/Groups.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AgentCategories.h"
#include "pages/people/Groups.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

using Group = CGroups::Group;

}  // namespace

// Shows, saves and deletes agent groups, with m_group carrying the group between the steps. The
// target read here sets its id, which Query, ReadForm and the saving methods rely on. Insert and
// Update read the form, then change the group, its members and the agents' ticket categories in
// one transaction. Cached data is dropped only after the commit, so that a reload finds the new
// state. Update and Delete go on to refresh agent sessions through Refresh, while Insert only
// invalidates the group cache.
AdminTarget_t CGroups::ReadTarget() {
    const Request request = kRequestForm.Read(*m_request);
    m_group.id = request.id;
    return {request.id, request.action};
}

// The result is false whether or not the action matched.
bool CGroups::RunListAction(std::string_view action) {
    static const CActionMap<CGroups> kActions{{"delete", &CGroups::Delete}};
    kActions.Dispatch(*this, action);
    return false;
}

void CGroups::Show() {
    Query();
    GenerateXML();
    if (m_id == 0) m_entry->title = "New Group";
}

// Builds the member texts first, in one pass over all memberships, so that no query per group is
// needed. Agents whose name lookup fails are left out, and the rest are joined as in "Ann, Bob".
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
    // Ids below 3 are marked built in, matching the limit in Delete. Indexing the map gives a
    // group without listed members an empty text.
    for (const GroupRow& g : kGroups.All(Db()))
        CXMLChild(doc, "Group").Attrs(g).Attr("BuiltIn", g.id < 3).Attr("Members", members[g.id]);
}

void CGroups::Query() {
    // Id 0 is a new group: it keeps the defaults of m_group and needs no lookup.
    if (m_group.id == 0) return;
    const std::optional<GroupDetails> g = kGroup.One(Db(), m_group.id);
    if (!g) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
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
        // The inner block ends the Group element before the agent and ticket box lists are
        // written, so they follow it instead of nesting inside.
        CXMLScope group(doc, "Group");
        group.Attr("ID", g.id)
            .Attr("Name", g.name)
            .Attr("isEscGroup", g.isEscalation)
            .Attr("useEscTicketBox", g.useEscTicketBox)
            .Attr("AssignToTicketBoxId", g.assignToTicketBoxId);
        for (int agentId : g.members) {
            std::string name;
            // Unlike in List, the result is ignored, so a member is written even when its name
            // lookup fails.
            GetAgentName(agentId, name);
            CXMLChild(doc, "Agent").Attr("ID", agentId).Attr("Name", name);
        }
    }
    ListAllAgentNames();
    ListTicketBoxNames(doc);
}

void CGroups::ReadForm() {
    // Reading the form replaces the whole of m_group, so the id set by ReadTarget is saved first
    // and put back.
    const int id = m_group.id;
    m_group = kGroupForm.Read(*m_request);
    m_group.id = id;
    // Each agent once, in the order posted.
    std::vector<int> unique;
    // Posted members 7, 3, 7 become 7, 3. Insert joins each entry without a further check, so a
    // duplicate left here would be joined twice.
    for (int agentId : m_group.members)
        if (std::find(unique.begin(), unique.end(), agentId) == unique.end())
            unique.push_back(agentId);
    m_group.members = std::move(unique);
}

void CGroups::Insert() {
    ReadForm();
    Group& g = m_group;
    CDbTransaction transaction(Db());
    if (kNamed.One(Db(), g.name)) ORV_THROW(kErrConflict, "Group name must be unique", 1, "");
    // The access object comes first because the group row stores its id. The group's own id exists
    // only after the insert, so CompleteAccessObject supplies it afterwards.
    const int32_t objectId =
        domain::AddAccessObject(Db(), kObjectGroup, NewObjectRights::FollowDefaults);
    kAdd.Execute(Db(), g.name, objectId, g.isEscalation, g.useEscTicketBox, g.assignToTicketBoxId);
    // Must directly follow kAdd, before another insert can change the last id.
    g.id = LastInsertId(Db());
    domain::CompleteAccessObject(Db(), objectId, g.id);
    for (int32_t agentId : g.members) kJoin.Execute(Db(), g.id, agentId);
    kShow.Execute(Db(), g.id);
    RefreshAgentTicketCategories(Db());
    transaction.Commit();
    InvalidateGroups(false);
}

void CGroups::Update() {
    ReadForm();
    const Group& g = m_group;

    CDbTransaction transaction(Db());
    if (kOtherNamed.One(Db(), g.id, g.name))
        ORV_THROW(kErrConflict, "Group name must be unique", 1, "");
    if (kChange.Execute(Db(), g.name, g.useEscTicketBox, g.isEscalation, g.assignToTicketBoxId,
                        g.id) == 0)
        ORV_THROW(kErrInvalid, CORVString(5u), 1, "");

    // For group 1 the name and settings are saved, but posted members are ignored.
    if (g.id != 1) {
        const std::vector<int32_t> current = kMembers.All(Db(), g.id);
        // Only differences are written: with 1, 4, 5 stored and 4, 6 posted, 6 joins while 1 and 5
        // leave. In group 2, agent 1 would stay.
        const std::set<int> stored(current.begin(), current.end());
        const std::set<int> wanted(g.members.begin(), g.members.end());
        for (int32_t agentId : g.members)
            if (!stored.count(agentId)) kJoin.Execute(Db(), g.id, agentId);
        for (int32_t agentId : current)
            if (!wanted.count(agentId) && !(g.id == 2 && agentId == 1))
                kLeave.Execute(Db(), g.id, agentId);
    }
    RefreshAgentTicketCategories(Db());
    transaction.Commit();
    Refresh();
}

void CGroups::Delete() {
    const int32_t groupId = kSelectedForm.Read(*m_request).id.value_or(m_group.id);
    // Also rejects 0 and negative ids, not just the two built-in groups.
    if (groupId <= 2) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    // Read before the deletions, since the access object's id is looked up through the group and
    // is still needed to remove the object.
    const std::optional<int32_t> objectId = kObjectOf.One(Db(), groupId);
    if (!objectId) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");

    CDbTransaction transaction(Db());
    for (const auto& statement : kDeleteByGroup) statement.Execute(Db(), groupId);
    domain::RemoveAccessObject(Db(), *objectId);
    RefreshAgentTicketCategories(Db());
    transaction.Commit();
    Refresh();
}

// Call after the commit, as the session is refreshed from the database. The current agent's
// session is renewed at once and the others are marked for a later refresh; without a session
// manager only the caches are cleared.
void CGroups::Refresh() {
    InvalidateGroups(false);
    domain::CAccessLevels::Instance().Clear();
    if (!m_request->m_sessions) return;
    if (m_request->m_agentSession)
        m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession, Db());
    m_request->m_sessions->SetRefreshPendingAll();
}
