// The access-rights pages: the rights of one object with the form that changes them, and the
// overview of all default and custom rights. An update replaces the object's rows in one
// transaction and is seen by every agent's next access check.
#include "pages/framework/ACLPage.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AccessLevels.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ACLPage.sql.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/AgentCategories.h"
#include "pages/framework/BoxViews.h"
#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/SessionManager.h"

namespace {

// Run picks one of two displays by the page's variant; for a single object a posted action is
// first looked up in this table. The show path turns type and id into a stored access object and
// writes its rights with their row ids. The save path compares posted entry ids with the stored
// rows to decide what to update, insert or delete, then rewrites what depends on the rights:
// ticket box views and agent categories. The cached levels and the sessions are renewed only after
// the commit, so that they are rebuilt from the new rights.
const CActionMap<CACLPage> kActions{
    {"update", &CACLPage::UpdateObjectRights},
};

// Names of the object types, by type id.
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

// One posted entry of the rights form.
struct Entry {
    int32_t id = 0;
    int32_t agentId = 0;
    int32_t groupId = 0;
    unsigned char level = 0;
};

}  // namespace

int CACLPage::Run(PageEntry_t& entry) {
    if (entry.variant.As<variants::ACLPage>() == variants::ACLPage::OneObject) {
        // A handled action ends the request without showing the rights again. ShowObjectRights
        // runs for an empty action and for one the table does not list.
        if (!kActions.Dispatch(*this, kShowForm.Read(*m_request).action)) ShowObjectRights();
    } else {
        ShowAllRights();
    }
    return 0;
}

void CACLPage::AddObjectName(int objectTypeId, int& actualId) {
    // An item is named from its list; a type, and the default object of a type with items, by
    // the type's name.
    if (actualId != 0) {
        switch (objectTypeId) {
            case kObjectAgent:
                return AddAgentNameAttrib("Name", actualId, "");
            case kObjectTicketBox:
                return AddTicketBoxNameAttrib("Name", actualId);
            case kObjectGroup:
                return AddGroupNameAttrib("Name", actualId);
            case kObjectTicketCategory:
                return AddTicketCategoryAttrib("Name", actualId);
            default:
                break;
        }
    }
    // The check keeps the index inside kTypeNames, whose entry 0 is a null pointer and whose last
    // entry is 24. A new object type needs its name in the table before kObjectTypeLast is raised.
    if (objectTypeId < 1 || objectTypeId > kObjectTypeLast)
        ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
    PageDoc().SetAttribute(PageDoc().GetCurrent(), "Name", kTypeNames[objectTypeId]);
    // Types without a case above have only one object, so an id given with them is dropped:
    // Contacts with id 7 is named "Contacts" and goes on as id 0.
    actualId = 0;
}

void CACLPage::ListObjectItems(bool custom) {
    CXMLDocument& doc = PageDoc();
    std::optional<CXMLScope> list;
    int32_t previous = 0;
    for (const ObjectItemRow& row : (custom ? kCustomObjects : kDefaultObjects).All(Db())) {
        // Rows of one object must come next to each other, because a new list opens whenever
        // objectId differs from the row before. The test of list itself opens the first one
        // whatever its id is.
        if (!list || row.objectId != previous) {
            list.reset();
            list.emplace(doc, "AccessControlList");
            previous = row.objectId;
            // A copy, since AddObjectName may set it to 0 and the "ID" attribute must show the
            // value after that call.
            int id = row.actualId;
            AddObjectTypeAttrib("ObjectType", row.typeId);
            AddObjectName(row.typeId, id);
            list->Attr("ID", id).Attr("ObjectTypeID", row.typeId);
        }
        // An object without any rights still comes as one row with no aclId, which leaves its list
        // empty but present.
        if (row.aclId) AddRightsItem(*row.aclId, row.agentId, row.groupId, row.level);
    }
}

void CACLPage::AddRightsItem(int aclId, int agentId, int groupId, int level) {
    CXMLScope item(PageDoc(), "AccessControlItem");
    // The name helpers write to the document's current element, so they have to run while this
    // item is the open one.
    item.Attr("ID", aclId).Attr("AgentID", agentId);
    AddAgentNameAttrib("AgentName", agentId, "");
    item.Attr("GroupID", groupId);
    AddGroupNameAttrib("GroupName", groupId);
    item.Attr("AccessLevel", level);
}

void CACLPage::ListDefaultACL(int objectTypeId) {
    CXMLScope list(PageDoc(), "DefaultACL");
    // The element is written even when the type's default object has no rights or no row is found.
    for (const ObjectItemRow& row : kDefaultObjectOfType.All(Db(), objectTypeId))
        if (row.aclId) AddRightsItem(*row.aclId, row.agentId, row.groupId, row.level);
}

void CACLPage::ListDefaultACLs() {
    CXMLScope list(PageDoc(), "DefaultACLs");
    ListObjectItems(false);
}

void CACLPage::ListTicketCategories() {
    ListAllTicketCategories(PageDoc());
}

void CACLPage::ShowObjectRights() {
    ShowForm form = kShowForm.Read(*m_request);
    // A reference, so that a reset to 0 by AddObjectName also reaches the object lookup and the
    // "ID" and "DefaultObject" attributes. Naming the object therefore has to come before
    // FindAccessObject.
    int& id = form.id;

    CXMLDocument& doc = PageDoc();
    int maxId = 0;
    if (form.type > 0) {
        CXMLScope list(doc, "AccessControlList");
        AddObjectTypeAttrib("ObjectType", form.type);
        AddObjectName(form.type, id);

        const std::optional<domain::AccessObject_t> object =
            domain::FindAccessObject(Db(), form.type, id);
        if (!object) ORV_THROW(kErrInvalid, CORVString(5u), 1, "");
        list.Attr("ID", id)
            .Attr("ObjectID", object->objectId)
            .Attr("UseDefaultRights", object->useDefault ? 1 : 0)
            .Attr("DefaultObject", id == 0 ? 1 : 0);

        for (const auto& statement : kRightsRows) {
            for (const RightsRow& row : statement.All(Db(), object->objectId)) {
                // These items carry ids only, unlike those of AddRightsItem; the agent and group
                // names follow in the lists at the end of the page.
                CXMLChild(doc, "AccessControlItem")
                    .Attr("ID", row.aclId)
                    .Attr("AgentID", row.agentId)
                    .Attr("GroupID", row.groupId)
                    .Attr("AccessLevel", row.level);
                // One above the highest row id over all the statements: rows 12 and 15 give 16. An
                // object without rights keeps 0.
                maxId = std::max(maxId, row.aclId + 1);
            }
        }
        // Set after the loop because the value is known only once every row has been read.
        list.Attr("AccessControlMaxID", maxId);
    } else {
        // Without an object type there is no list to carry the maximum, so the enclosing element
        // gets it as 0.
        doc.SetAttribute(doc.GetCurrent(), "AccessControlMaxID", maxId);
    }

    ListDefaultACL(form.type);
    ListDefaultACLs();
    ListAllAgentNames();
    ListGroupNames();
    ListTicketBoxNames(doc);
    ListTicketCategories();
}

void CACLPage::ShowAllRights() {
    CXMLDocument& doc = PageDoc();
    ListDefaultACLs();
    {
        // The inner block closes this element before the name lists are written, which keeps them
        // beside it and not inside it.
        CXMLScope custom(doc, "CustomACL");
        ListObjectItems(true);
    }
    ListAllAgentNames();
    ListTicketBoxNames(doc);
    ListGroupNames();
    ListTicketCategories();
}

void CACLPage::UpdateObjectRights() {
    const UpdateForm form = kUpdateForm.Read(*m_request);

    // Every posted field is read before the first change, so a missing field changes nothing.
    EntriesForm posted;
    std::vector<Entry> entries;
    if (form.useDefault == 0) {
        posted = kEntriesForm.Read(*m_request);
        for (int n : posted.collection) {
            EntryForm entry = kEntryForm.Read(*m_request, n);
            const bool agent = entry.kind == "Agent";
            (agent ? kAgentField : kGroupField).ReadInto(*m_request, entry, std::to_string(n));
            // Exactly one of the two principals is filled and the other stays 0, so comparing both
            // fields below never takes agent 5 for group 5. Any kind other than "Agent" counts as
            // a group.
            entries.push_back(Entry{n, agent ? entry.principal : 0, agent ? 0 : entry.principal,
                                    static_cast<unsigned char>(entry.level & 0xFF)});
        }
        // One entry per agent or group, at its highest posted level; of equal levels the
        // earlier entry stays.
        for (size_t i = 0; i < entries.size(); ++i) {
            for (size_t j = i + 1; j < entries.size();) {
                const Entry& a = entries[i];
                const Entry& b = entries[j];
                if (a.agentId != b.agentId || a.groupId != b.groupId) {
                    ++j;
                    continue;
                }
                if (b.level > a.level) {
                    // Erasing entry i moves its successor into place i, so the comparison starts
                    // over from i + 1. Entries 12 (agent 7, level 2) and 16 (agent 7, level 4)
                    // leave only 16, and stored row 12 is then deleted because no entry keeps it.
                    entries.erase(entries.begin() + static_cast<long>(i));
                    j = i + 1;
                } else {
                    entries.erase(entries.begin() + static_cast<long>(j));
                }
            }
        }
    }

    CDbTransaction transaction(Db());
    int32_t objectId = form.objectId;
    // A posted object id of 0 means the object has to be found by its type and item id.
    if (objectId == 0) {
        const std::optional<int32_t> found = kObjectId.One(Db(), form.type, form.id);
        if (!found) ORV_THROW(kErrInvalid, "Unable to obtain ObjectID", 1, "");
        objectId = *found;
    }
    // Agents whom the new rights let read a ticket box see it in their menu from now on.
    const int32_t box = kBoxOfObject.One(Db(), objectId).value_or(0);
    // Must be read before any right changes; GiveViewsToNewReaders needs the earlier readers to
    // tell who is new. Box 0 means the object is no ticket box, and both steps are skipped.
    const std::vector<int> readersBefore = box != 0 ? BoxReaders(Db(), box) : std::vector<int>{};
    // No row changed means that the object does not exist, and the throw leaves before the commit.
    if (kSetUseDefault.Execute(Db(), form.useDefault != 0 ? 1 : 0, objectId) == 0)
        ORV_THROW(kErrInvalid, "Unable to query object", 1, "");

    if (form.useDefault != 0) {
        // Going back to default rights removes the object's own rows for good, so switching to
        // custom rights later starts from what is posted then.
        kDeleteRights.Execute(Db(), objectId);
    } else {
        const std::vector<int32_t> ids = kRightsIds.All(Db(), objectId);
        const std::set<int32_t> existing(ids.begin(), ids.end());
        std::set<int32_t> kept;
        for (const Entry& e : entries) kept.insert(e.id);
        // Stored rows that no remaining entry names were removed in the form or lost in the merge
        // above.
        for (int32_t gone : existing)
            if (!kept.count(gone)) kDeleteRight.Execute(Db(), gone);
        for (const Entry& e : entries) {
            // An update needs both a stored row of this object and an id below the posted maximum.
            // With maximum 16 and stored rows 12 and 15, entry 15 is updated and entry 16 is
            // inserted, without its posted number being passed on.
            if (existing.count(e.id) && e.id < posted.maxId)
                kUpdateRight.Execute(Db(), e.agentId, e.groupId, e.level, objectId, e.id);
            else
                kInsertRight.Execute(Db(), e.agentId, e.groupId, e.level, objectId);
        }
    }
    if (box != 0) GiveViewsToNewReaders(Db(), box, readersBefore);
    // Without an agent id this rewrites the categories of every agent. It has to follow the
    // changes above and precede the commit, so that both become visible together.
    RefreshAgentTicketCategories(Db());
    transaction.Commit();

    // Clearing before the commit would let another request fill the cache again with the old
    // rights.
    domain::CAccessLevels::Instance().Clear();
    m_request->m_cache->NoteSharedChange();
    if (m_request->m_sessions) {
        m_request->m_sessions->SetRefreshPendingAll();
        // The agent who made the change gets the session refreshed within this request, while the
        // others are only marked for it.
        if (m_request->m_agentSession)
            m_request->m_sessions->RefreshAgentSession(m_request->m_agentSession, Db());
    }
}
