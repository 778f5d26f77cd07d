// The access-rights pages: the rights of one object with the form that changes them, and the
// overview of all default and custom rights. An update replaces the object's rows in one
// transaction and is seen by every agent's next access check.
#include "pages/framework/ACLPage.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/AccessControl.h"
#include "db/records/TicketCategories.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/AgentCategories.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

constexpr int kPageFailure = 771;

constexpr const char* kDefaultObjectsSql =
    "SELECT Objects.ObjectID,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel FROM "
    "Objects LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID WHERE "
    "Objects.ActualID=0 ORDER BY ObjectTypeID";

constexpr const char* kCustomObjectsSql =
    "SELECT Objects.ObjectID,ActualID,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel "
    "FROM Objects LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID "
    "WHERE UseDefaultRights=0 AND ActualID <> 0 ORDER BY Objects.ObjectID";

// Names of the types that have no item objects, by type id.
const char* const kTypeNames[] = {nullptr,
                                  "Agents",
                                  "TicketBoxes",
                                  "Contacts",
                                  "Groups",
                                  "Standard Responses",
                                  "Ticket Categories",
                                  "Standard Reports",
                                  "Scheduled Reports",
                                  "Auto Ticket Open",
                                  "Agent Audit Reports",
                                  "Voice Over IP",
                                  "Agent Preferences",
                                  "Preferences General",
                                  "Preferences TicketBoxes",
                                  "Preferences Agent Views",
                                  "Preferences Signatures",
                                  "Preferences My Dictionary",
                                  "Preferences My Folders",
                                  "Preferences My Alerts",
                                  "Preferences My Contacts",
                                  "Route Replies To Me",
                                  "Close Ticket After Send",
                                  "Request Read Receipt",
                                  "Request Delivery Confirmation"};

[[noreturn]] void Fail(int line, const CORVString& message) {
    throw CORVException("ACLPage", line, kPageFailure, message, 1, "");
}

// One posted entry of the rights form.
struct Entry {
    TAccessControl row;
};

// The numbers of the posted entries. Every item must be an integer: a list that cannot be read
// whole is refused rather than saved in part, which would delete the rights after the gap.
std::vector<int> ParseCollection(const std::string& text) {
    std::vector<int> numbers;
    if (text.empty()) return numbers;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(begin, end - begin);
        char* stop = nullptr;
        const long value = item.empty() ? 0 : std::strtol(item.c_str(), &stop, 10);
        if (item.empty() || *stop != '\0' || value < 0 || value > 0x7FFFFFFF)
            ORV_THROW(kPageFailure, "The list of access-rights entries is not valid.", 1,
                      "ACLCollection");
        numbers.push_back(static_cast<int>(value));
        begin = end + 1;
    }
    return numbers;
}

}  // namespace

int CACLPage::Run(PageEntry_t&) {
    RequireAdmin();
    std::string action;
    m_request->GetXMLFormString("Action", action, true);
    const std::string& page = m_request->PageName();
    if (page == "accessrights" || page == "objectrights") {
        if (action == "update")
            UpdateObjectRights();
        else
            ShowObjectRights();
    } else {
        ShowAllRights();
    }
    return 0;
}

void CACLPage::AddObjectName(int objectTypeId, int& actualId) {
    switch (objectTypeId) {
        case kObjectAgent:
            if (actualId != 0)
                AddAgentNameAttrib("Name", actualId, "");
            else
                PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", "Agents");
            return;
        case kObjectTicketBox:
            if (actualId != 0)
                AddTicketBoxNameAttrib("Name", actualId);
            else
                PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", "TicketBoxes");
            return;
        case kObjectGroup:
            if (actualId != 0)
                AddGroupNameAttrib("Name", actualId);
            else
                PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", "Groups");
            return;
        case kObjectTicketCategory:
            if (actualId != 0)
                AddTicketCategoryAttrib("Name", actualId);
            else
                PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", "Ticket Categories");
            return;
        default:
            break;
    }
    if (objectTypeId < 1 || objectTypeId > kObjectTypeLast) Fail(727, CORVString(5u));
    PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", kTypeNames[objectTypeId]);
    actualId = 0;
}

void CACLPage::ListObjectItems(const char* sql, bool withActualId) {
    CODBCQuery& query = *m_request->m_statement;
    int32_t objectId = 0, actualId = 0, typeId = 0, aclId = 0, agentId = 0, groupId = 0;
    int32_t level = 0;
    SQLLEN objectIdLen = 0, actualIdLen = 0, typeIdLen = 0, aclIdLen = 0, agentIdLen = 0,
           groupIdLen = 0, levelLen = 0;
    query.Initialize(1, 0);
    query.BindCol(objectId, &objectIdLen);
    if (withActualId) query.BindCol(actualId, &actualIdLen);
    query.BindCol(typeId, &typeIdLen);
    query.BindCol(aclId, &aclIdLen);
    query.BindCol(agentId, &agentIdLen);
    query.BindCol(groupId, &groupIdLen);
    query.BindCol(level, &levelLen);
    query.Execute(sql);

    CXMLDocument& doc = PageDoc();
    bool open = false;
    int32_t previous = 0;
    while (query.Fetch() == 0) {
        if (!open || objectId != previous) {
            if (open) doc.LeaveElement();
            doc.AddElement("AccessControlList", nullptr, false, true);
            doc.EnterElement();
            open = true;
            previous = objectId;
            int id = withActualId ? actualId : 0;
            AddObjectTypeAttrib("ObjectType", typeId);
            AddObjectName(typeId, id);
            doc.SetAttribute(doc.GetCurrent(), "ID", id);
            doc.SetAttribute(doc.GetCurrent(), "ObjectTypeID", typeId);
        }
        if (aclIdLen == SQL_NULL_DATA) continue;
        doc.AddElement("AccessControlItem", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "ID", aclId);
        doc.SetAttribute(doc.GetCurrent(), "AgentID", agentId);
        AddAgentNameAttrib("AgentName", agentId, "");
        doc.SetAttribute(doc.GetCurrent(), "GroupID", groupId);
        AddGroupNameAttrib("GroupName", groupId);
        doc.SetAttribute(doc.GetCurrent(), "AccessLevel", level);
        doc.LeaveElement();
    }
    if (open) doc.LeaveElement();
}

void CACLPage::ListDefaultACL(int objectTypeId) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t type = objectTypeId;
    int32_t objectId = 0, typeId = 0, aclId = 0, agentId = 0, groupId = 0, level = 0;
    SQLLEN aclIdLen = 0, other = 0;
    query.Initialize(1, 0);
    query.BindParam(type);
    query.BindCol(objectId, &other);
    query.BindCol(typeId, &other);
    query.BindCol(aclId, &aclIdLen);
    query.BindCol(agentId, &other);
    query.BindCol(groupId, &other);
    query.BindCol(level, &other);
    query.Execute(
        "SELECT Objects.ObjectID,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel FROM "
        "Objects LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID "
        "WHERE Objects.ActualID=0 AND ObjectTypeID=?");

    CXMLDocument& doc = PageDoc();
    doc.AddElement("DefaultACL", nullptr, false, true);
    doc.EnterElement();
    while (query.Fetch() == 0) {
        if (aclIdLen == SQL_NULL_DATA) continue;
        doc.AddElement("AccessControlItem", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "ID", aclId);
        doc.SetAttribute(doc.GetCurrent(), "AgentID", agentId);
        AddAgentNameAttrib("AgentName", agentId, "");
        doc.SetAttribute(doc.GetCurrent(), "GroupID", groupId);
        AddGroupNameAttrib("GroupName", groupId);
        doc.SetAttribute(doc.GetCurrent(), "AccessLevel", level);
        doc.LeaveElement();
    }
    doc.LeaveElement();
}

void CACLPage::ListDefaultACLs() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("DefaultACLs", nullptr, false, true);
    doc.EnterElement();
    ListObjectItems(kDefaultObjectsSql, false);
    doc.LeaveElement();
}

void CACLPage::ListTicketCategories() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketCategoryNames", nullptr, false, true);
    doc.EnterElement();
    TTicketCategories category;
    CODBCQuery& query = *m_request->m_statement;
    category.List(query);
    while (query.Fetch() == 0) {
        doc.AddElement("TicketCategory", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", category.m_TicketCategoryID);
        doc.SetAttribute(doc.GetChild(), "Description", category.m_Description);
    }
    doc.LeaveElement();
}

void CACLPage::ShowObjectRights() {
    int type = 0, id = 0;
    m_request->GetURLInt("ObjectTypeID", type, true);
    m_request->GetURLInt("ID", id, true);

    CXMLDocument& doc = PageDoc();
    CODBCQuery& query = *m_request->m_statement;
    int list = 0;
    int maxId = 0;
    if (type > 0) {
        doc.AddElement("AccessControlList", nullptr, false, true);
        doc.EnterElement();
        list = doc.GetCurrent();
        AddObjectTypeAttrib("ObjectType", type);
        AddObjectName(type, id);

        const int32_t typeParam = type, idParam = id;
        int32_t objectId = 0, useDefault = 0;
        SQLLEN objectIdLen = 0, useDefaultLen = 0;
        query.Initialize(1, 0);
        query.BindParam(typeParam);
        query.BindParam(idParam);
        query.BindCol(objectId, &objectIdLen);
        query.BindCol(useDefault, &useDefaultLen);
        query.Execute(
            "SELECT Objects.ObjectID,UseDefaultRights FROM Objects INNER JOIN ObjectTypes ON "
            "Objects.ObjectTypeID = ObjectTypes.ObjectTypeID WHERE Objects.ObjectTypeID=? AND "
            "ActualID=?");
        if (query.Fetch() != 0) Fail(284, CORVString(5u));
        if (useDefaultLen == SQL_NULL_DATA) useDefault = 0;
        doc.SetAttribute(list, "ID", id);
        doc.SetAttribute(list, "ObjectID", objectId);
        doc.SetAttribute(list, "UseDefaultRights", useDefault != 0 ? 1 : 0);
        doc.SetAttribute(list, "DefaultObject", id == 0 ? 1 : 0);

        // Groups first, then agents; rows whose group or agent is gone are not shown.
        static const char* const kRowsSql[] = {
            "SELECT AccessControlID,AgentID,AccessControl.GroupID,AccessLevel FROM AccessControl "
            "INNER JOIN Groups ON AccessControl.GroupID = Groups.GroupID WHERE "
            "AccessControl.ObjectID=? ORDER BY GroupName",
            "SELECT AccessControlID,AccessControl.AgentID,GroupID,AccessLevel FROM AccessControl "
            "INNER JOIN Agents ON AccessControl.AgentID = Agents.AgentID WHERE "
            "AccessControl.ObjectID=? ORDER BY Name"};
        for (const char* sql : kRowsSql) {
            int32_t aclId = 0, agentId = 0, groupId = 0, level = 0;
            SQLLEN len = 0;
            query.Initialize(1, 0);
            query.BindParam(objectId);
            query.BindCol(aclId, &len);
            query.BindCol(agentId, &len);
            query.BindCol(groupId, &len);
            query.BindCol(level, &len);
            query.Execute(sql);
            while (query.Fetch() == 0) {
                doc.AddElement("AccessControlItem", nullptr, false, true);
                const int item = doc.GetChild();
                doc.SetAttribute(item, "ID", aclId);
                doc.SetAttribute(item, "AgentID", agentId);
                doc.SetAttribute(item, "GroupID", groupId);
                doc.SetAttribute(item, "AccessLevel", level);
                maxId = std::max(maxId, aclId + 1);
            }
        }
        doc.LeaveElement();
    }
    doc.SetAttribute(list != 0 ? list : doc.GetCurrent(), "AccessControlMaxID", maxId);

    ListDefaultACL(type);
    ListDefaultACLs();
    ListAllAgentNames();
    ListGroupNames();
    ListTicketBoxNames(doc);
    ListTicketCategories();
}

void CACLPage::ShowAllRights() {
    CXMLDocument& doc = PageDoc();
    ListDefaultACLs();
    doc.AddElement("CustomACL", nullptr, false, true);
    doc.EnterElement();
    ListObjectItems(kCustomObjectsSql, true);
    doc.LeaveElement();
    ListAllAgentNames();
    ListTicketBoxNames(doc);
    ListGroupNames();
    ListTicketCategories();
}

void CACLPage::UpdateObjectRights() {
    CODBCQuery& query = *m_request->m_statement;
    int objectId = 0, type = 0, id = 0;
    m_request->GetXMLFormInt("ObjectID", objectId, true);
    m_request->GetXMLFormInt("ObjectTypeID", type, true);
    m_request->GetXMLFormInt("ID", id, true);
    int useDefault = 0;
    m_request->GetXMLFormInt("UseDefaultRights", useDefault, true);

    // Every posted field is read before the first change, so a missing field changes nothing.
    int maxId = 0;
    std::vector<Entry> entries;
    if (useDefault == 0) {
        m_request->GetXMLFormInt("AccessControlMaxID", maxId, false);
        std::string collection;
        m_request->GetXMLFormString("ACLCollection", collection, false);
        char name[48];
        for (int n : ParseCollection(collection)) {
            Entry entry;
            entry.row.m_AccessControlID = n;
            int level = 0;
            std::snprintf(name, sizeof name, "AccessLevel%d", n);
            m_request->GetXMLFormInt(name, level, false);
            entry.row.m_AccessLevel = static_cast<unsigned char>(level & 0xFF);
            std::string kind;
            std::snprintf(name, sizeof name, "AgentOrGroup%d", n);
            m_request->GetXMLFormString(name, kind, false);
            int principal = 0;
            const bool agent = kind == "Agent";
            std::snprintf(name, sizeof name, agent ? "Agent%d" : "Group%d", n);
            m_request->GetXMLFormInt(name, principal, false);
            entry.row.m_AgentID = agent ? principal : 0;
            entry.row.m_GroupID = agent ? 0 : principal;
            entries.push_back(entry);
        }
        // One entry per agent or group, at its highest posted level; of equal levels the
        // earlier entry stays.
        for (size_t i = 0; i < entries.size(); ++i) {
            for (size_t j = i + 1; j < entries.size();) {
                TAccessControl& a = entries[i].row;
                const TAccessControl& b = entries[j].row;
                if (a.m_AgentID != b.m_AgentID || a.m_GroupID != b.m_GroupID) {
                    ++j;
                    continue;
                }
                if (b.m_AccessLevel > a.m_AccessLevel) {
                    entries.erase(entries.begin() + static_cast<long>(i));
                    j = i + 1;
                } else {
                    entries.erase(entries.begin() + static_cast<long>(j));
                }
            }
        }
    }

    CDbTransaction transaction(query);
    int32_t objectParam = objectId;
    if (objectParam == 0) {
        const int32_t typeParam = type, idParam = id;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(typeParam);
        query.BindParam(idParam);
        query.BindCol(objectParam, &len);
        query.Execute(
            "SELECT Objects.ObjectID FROM Objects WHERE Objects.ObjectTypeID=? AND ActualID=?");
        if (query.Fetch() != 0) Fail(97, "Unable to obtain ObjectID");
    }
    const unsigned char useDefaultParam = useDefault != 0 ? 1 : 0;
    query.Initialize(1, 0);
    query.BindParamTinyInt(useDefaultParam);
    query.BindParam(objectParam);
    if (query.Execute("UPDATE Objects SET UseDefaultRights=? WHERE ObjectID=?") == 100)
        Fail(114, "Unable to query object");

    if (useDefault != 0) {
        query.Initialize(1, 0);
        query.BindParam(objectParam);
        query.Execute("DELETE FROM AccessControl WHERE ObjectID=?");
    } else {
        std::set<int32_t> existing;
        int32_t aclId = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(objectParam);
        query.BindCol(aclId, &len);
        query.Execute("SELECT AccessControlID FROM AccessControl WHERE ObjectID=?");
        while (query.Fetch() == 0) existing.insert(aclId);

        std::set<int32_t> kept;
        for (const Entry& e : entries) kept.insert(e.row.m_AccessControlID);
        for (int32_t gone : existing) {
            if (kept.count(gone)) continue;
            query.Initialize(1, 0);
            query.BindParam(gone);
            query.Execute("DELETE FROM AccessControl WHERE AccessControlID=?");
        }
        for (Entry& e : entries) {
            e.row.m_ObjectID = objectParam;
            if (existing.count(e.row.m_AccessControlID) && e.row.m_AccessControlID < maxId)
                e.row.Update(query);
            else
                e.row.Insert(query);
        }
    }
    RefreshAgentTicketCategories(query);
    transaction.Commit();

    CAccessCache::Instance().Clear();
    if (m_request->m_sessions) {
        m_request->m_sessions->SetRefreshPendingAll();
        if (m_request->m_agentSession)
            m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession,
                                                       m_request->m_statement);
    }
}
