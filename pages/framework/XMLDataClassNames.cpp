// Name look-ups and name lists of the page base: every id a page shows as a name, and every choice
// list it offers, comes from the reference-data cache; no page queries these tables itself.
#include <list>
#include <utility>

#include "db/ODBCConn.h"
#include "db/rows/Rows.h"
#include "domain/Ticket.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/framework/XMLDataClassNames.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

// Copies one field of the cached row of id; the list's lock is held only for the copy.
template <class Row, class Field>
bool FindText(CRefTable<Row>& list, int id, Field field, std::string& out) {
    // On a miss out keeps its old value. Callers build on that: they start with an empty string or
    // set their own fallback after a false result.
    Row row;
    if (!list.Find(id, row)) return false;
    out = field(row);
    return true;
}

// The generic accessors serve every row type that has the member of that name, so one look-up
// function can read many lists.
const auto kText = [](const auto& row) { return std::string(row.Text); };
const auto kDescription = [](const auto& row) { return row.Description; };
const auto kName = [](const auto& row) { return row.Name; };
const auto kAgentName = [](const AgentNameRow_t& row) { return row.Name; };

// A document handed in by a caller may still stand before its root.
CXMLDocument& Ready(CXMLDocument& doc) {
    // Both values are 0 only while the document has no position yet. A document that already
    // stands on an element is not moved, so new content lands where the caller left it.
    if (doc.GetParent() == 0 && doc.GetCurrent() == 0) doc.FindElement();
    return doc;
}

template <class List>
int AppendFragment(List& list, CXMLDocument& doc) {
    // The list delivers its rows as one finished piece of XML, which is put in at the document's
    // position. The return value is the row count that the list reports; an empty text is not
    // inserted.
    std::string xml;
    const int rows = list.GetXML(xml);
    if (!xml.empty()) Ready(doc).AddSubDocument(xml, false, true);
    return rows;
}

}  // namespace

// Name attributes --------------------------------------------------------------------------------

namespace {

// The attribute goes to the element the document stands on, so a page must have entered its
// element before it calls one of the Add...Attrib methods. An element that was only just added is
// reached through GetChild instead, as the lists further down do.
void SetOnCurrent(CXMLDocument& doc, const char* attribute, const std::string& value) {
    doc.SetAttribute(doc.GetCurrent(), attribute, value);
}

}  // namespace

// Id 0 is answered before the cache is asked, so it shows as "-- NONE --" whatever the list holds.
// GetAgentName below treats 0 differently and calls it "Routing Engine" if no row has that id.
void CXMLDataClass::AddAgentNameAttrib(const char* attribute, int agentId, const char* fallback) {
    std::string name;
    if (agentId == 0)
        name = "-- NONE --";
    else if (!FindText(m_request->m_cache->m_AgentNames, agentId, kAgentName, name))
        name = fallback ? fallback : "";
    SetOnCurrent(PageDoc(), attribute, name);
}

void CXMLDataClass::AddGroupNameAttrib(const char* attribute, int groupId) {
    std::string name;
    // The result is ignored on purpose of the empty start value: an unknown group still gets the
    // attribute, with no text in it.
    FindText(m_request->m_cache->m_GroupNames, groupId, kText, name);
    SetOnCurrent(PageDoc(), attribute, name);
}

namespace {

template <class Row, class Field>
void SetNameAttribute(CXMLDocument& doc, CRefTable<Row>& list, const char* attribute, int id,
                      Field field, const char* fallback) {
    // The attribute is written in either case, so a page can rely on its presence. The fallback
    // must not be null, because it is assigned to a std::string.
    std::string name;
    if (!FindText(list, id, field, name)) name = fallback;
    SetOnCurrent(doc, attribute, name);
}

}  // namespace

void CXMLDataClass::AddTicketBoxNameAttrib(const char* attribute, int ticketBoxId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_TicketBoxNames, attribute, ticketBoxId, kText,
                     "Unknown");
}

// "Unassigned" is written for every id without a row in the list, not just for 0. The text is the
// category's description, while GetTicketCategoryName reads a separate list of names.
void CXMLDataClass::AddTicketCategoryAttrib(const char* attribute, int categoryId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_TicketCategories, attribute, categoryId,
                     kDescription, "Unassigned");
}

void CXMLDataClass::AddTicketPriorityAttrib(const char* attribute, int priorityId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_TicketPriorities, attribute, priorityId,
                     kName, "Unknown");
}

void CXMLDataClass::AddTicketStateAttrib(const char* attribute, int stateId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_TicketStates, attribute, stateId,
                     kDescription, "Unknown");
}

// Reads the same cached state rows as AddTicketStateAttrib but takes the colour column, so a page
// can colour a state without a second kind of look-up.
void CXMLDataClass::AddTicketStateColorAttrib(const char* attribute, int stateId) {
    SetNameAttribute(
        PageDoc(), m_request->m_cache->m_TicketStates, attribute, stateId,
        [](const TicketStatesRow& r) { return r.HTMLColorName; }, "Unknown");
}

void CXMLDataClass::AddOutboundMsgStateAttrib(const char* attribute, int stateId) {
    SetNameAttribute(
        PageDoc(), m_request->m_cache->m_OutboundMsgStates, attribute, stateId,
        [](const OutboundMessageStatesRow& r) { return r.MessageStateName; }, "Unknown");
}

void CXMLDataClass::AddMessageSourceTypeAttrib(const char* attribute, int typeId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_MessageSourceTypes, attribute, typeId,
                     kDescription, "Unknown");
}

// An id without a row is shown as "ANY", unlike the other source attributes, which show "Unknown".
void CXMLDataClass::AddMessageSourceChoiceAttrib(const char* attribute, int sourceId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_MessageSourceChoices, attribute, sourceId,
                     kText, "ANY");
}

namespace {

// Names that agents type in, as typed.
void SetTypedNameAttribute(CXMLDocument& doc, CRefTable<IdTextRow_t>& list, const char* attribute,
                           int id) {
    // The name is passed on unchanged; the function does no escaping of its own, so markup
    // characters in a typed name reach SetAttribute as they are.
    std::string name;
    if (!FindText(list, id, kText, name)) name = "Unknown";
    SetOnCurrent(doc, attribute, name);
}

}  // namespace

void CXMLDataClass::AddMessageSourceAttrib(const char* attribute, int sourceId) {
    SetTypedNameAttribute(PageDoc(), m_request->m_cache->m_MessageSources, attribute, sourceId);
}

void CXMLDataClass::AddMessageDestinationAttrib(const char* attribute, int destinationId) {
    SetTypedNameAttribute(PageDoc(), m_request->m_cache->m_MessageDestinations, attribute,
                          destinationId);
}

// The row type is named in the accessor, and its description is turned into a std::string so that
// it can be assigned to the name. An id without a row takes its text from the CORVString built
// with 152.
void CXMLDataClass::AddDeleteOptionAttrib(const char* attribute, unsigned char optionId) {
    std::string name;
    if (!FindText(
            m_request->m_cache->m_DeleteOptions, optionId,
            [](const FixedTextRow_t& r) { return std::string(r.Description); }, name))
        name = CORVString(152u).str();
    SetOnCurrent(PageDoc(), attribute, name);
}

void CXMLDataClass::AddObjectTypeAttrib(const char* attribute, int objectTypeId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_ObjectTypes, attribute, objectTypeId,
                     kDescription, "Unknown");
}

void CXMLDataClass::AddTicketBoxViewTypeAttrib(const char* attribute, int viewTypeId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_TicketBoxViewTypes, attribute, viewTypeId,
                     kName, "Unknown");
}

void CXMLDataClass::AddAlertMethodAttrib(const char* attribute, int methodId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_AlertMethods, attribute, methodId,
                     kDescription, "Unknown");
}

void CXMLDataClass::AddAlertEventAttrib(const char* attribute, int eventId) {
    SetNameAttribute(PageDoc(), m_request->m_cache->m_AlertEvents, attribute, eventId, kDescription,
                     "Unknown");
}

namespace {

// The categories that are no rows of the table.
const std::pair<int, const char*> kFixedStdResponseCategories[] = {{0, "Uncategorized"},
                                                                   {1, "Drafts"},
                                                                   {-1, "My Most Frequently Used"},
                                                                   {-2, "My Favorites"},
                                                                   {-3, "Search Results"}};

// Returns null for an id outside the fixed table, which tells callers to ask the cache. For
// example -2 gives "My Favorites", while 7 gives null.
const char* FixedStdResponseCategory(int categoryId) {
    for (const auto& [id, name] : kFixedStdResponseCategories)
        if (id == categoryId) return name;
    return nullptr;
}

}  // namespace

// Unlike the other attribute methods, this one writes nothing and returns false for an unknown
// category, so the caller has to handle the missing attribute. The fixed ids are tried first and
// therefore win over a row with the same id.
bool CXMLDataClass::AddStdResponseCategoryAttrib(const char* attribute, int categoryId) {
    std::string name;
    if (const char* fixed = FixedStdResponseCategory(categoryId)) {
        name = fixed;
    } else if (!FindText(m_request->m_cache->m_StdResponseCategories, categoryId, kText, name)) {
        return false;
    }
    SetOnCurrent(PageDoc(), attribute, name);
    return true;
}

// Adds two elements under the current one: the style sheet's file and the menu colour that goes
// with it.
void CXMLDataClass::AddStyleSheetElements(const char* element, int styleSheetId) {
    std::string file;
    if (!FindText(
            m_request->m_cache->m_StyleSheets, styleSheetId,
            [](const StyleSheetsRow& r) { return r.Filename; }, file))
        file = "./stylesheets/standard.css";
    // The file name is compared as a whole, path included. "./stylesheets/earth.css" gives
    // "#90C0E8"; the standard sheet, and any other file, gets the last colour. A new sheet with
    // its own menu colour needs an entry here.
    const char* color = file == "./stylesheets/earth.css"    ? "#90C0E8"
                        : file == "./stylesheets/hotdog.css" ? "#FEC51D"
                                                             : "#D4D0C8";
    CXMLDocument& doc = PageDoc();
    doc.AddElement(element, file, false, true);
    doc.AddElement("menubackcolor", color, false, true);
}

// Names into strings -----------------------------------------------------------------------------

bool CXMLDataClass::GetAgentName(int agentId, std::string& out) {
    // The cache comes first, so a row with id 0 would win over the fixed name. For any other
    // unknown id the method returns false and leaves out untouched.
    if (FindText(m_request->m_cache->m_AgentNames, agentId, kAgentName, out)) return true;
    if (agentId != 0) return false;
    out = "Routing Engine";
    return true;
}

// As with the other plain look-ups in this group, false means that out was not changed, so a
// caller that reuses a string may still find the previous name in it.
bool CXMLDataClass::GetGroupName(int groupId, std::string& out) {
    return FindText(m_request->m_cache->m_GroupNames, groupId, kText, out);
}

bool CXMLDataClass::GetTicketBoxName(int ticketBoxId, std::string& out) {
    return FindText(m_request->m_cache->m_TicketBoxNames, ticketBoxId, kText, out);
}

bool CXMLDataClass::GetTicketCategoryName(int categoryId, std::string& out) {
    if (FindText(m_request->m_cache->m_TicketCategoryNames, categoryId, kText, out)) return true;
    // A text is set even though false is returned, so a caller that only shows the name may ignore
    // the result, while one that must know whether the category exists can check it.
    out = "Unassigned";
    return false;
}

bool CXMLDataClass::GetRoutingRuleName(int ruleId, std::string& out) {
    return FindText(m_request->m_cache->m_RoutingRules, ruleId, kText, out);
}

bool CXMLDataClass::GetMessageSourceName(int sourceId, std::string& out) {
    return FindText(m_request->m_cache->m_MessageSources, sourceId, kText, out);
}

bool CXMLDataClass::GetTicketPriorityName(int priorityId, std::string& out) {
    return FindText(m_request->m_cache->m_TicketPriorities, priorityId, kName, out);
}

bool CXMLDataClass::GetTicketStateName(int stateId, std::string& out) {
    return FindText(m_request->m_cache->m_TicketStates, stateId, kDescription, out);
}

bool CXMLDataClass::GetStdResponseCategoryName(int categoryId, std::string& out) {
    // Only these two fixed categories are answered here. The negative ids, which
    // AddStdResponseCategoryAttrib does name, go to the cache instead. Both ids are in the fixed
    // table, so the pointer assigned here is not null.
    if (categoryId == 0 || categoryId == 1) {
        out = FixedStdResponseCategory(categoryId);
        return true;
    }
    return FindText(m_request->m_cache->m_StdResponseCategories, categoryId, kText, out);
}

// List appenders ---------------------------------------------------------------------------------

int CXMLDataClass::ListAllAgentNames() {
    // The number returned is the list's row count, which lets a page see whether there is anything
    // to choose from.
    return AppendFragment(m_request->m_cache->m_AgentNames, PageDoc());
}
int CXMLDataClass::ListGroupNames() {
    return AppendFragment(m_request->m_cache->m_GroupNames, PageDoc());
}
// The lists that take a document can also fill one other than the page's own; AppendFragment moves
// it to its root first if it has no position yet.
int CXMLDataClass::ListTicketBoxNames(CXMLDocument& doc) {
    return AppendFragment(m_request->m_cache->m_TicketBoxNames, doc);
}
int CXMLDataClass::ListDefaultEmailAddressNames(CXMLDocument& doc) {
    return AppendFragment(m_request->m_cache->m_DefaultEmailAddressNames, doc);
}
int CXMLDataClass::ListTicketBoxAddrs(CXMLDocument& doc) {
    return AppendFragment(m_request->m_cache->m_TicketBoxAddrs, doc);
}
void CXMLDataClass::ListMessageSourceChoices() {
    AppendFragment(m_request->m_cache->m_MessageSourceChoices, PageDoc());
}
void CXMLDataClass::ListMessageSourceTypes() {
    AppendFragment(m_request->m_cache->m_MessageSourceTypes, PageDoc());
}
void CXMLDataClass::ListDeleteOptions() {
    AppendFragment(m_request->m_cache->m_DeleteOptions, PageDoc());
}
void CXMLDataClass::ListMatchLocations() {
    AppendFragment(m_request->m_cache->m_MatchLocations, PageDoc());
}
void CXMLDataClass::ListTicketStates() {
    AppendFragment(m_request->m_cache->m_TicketStates, PageDoc());
}
void CXMLDataClass::ListSettableTicketStates(int currentState) {
    // The states are copied out first, so the loop works on its own map and does not depend on the
    // cached list while it writes XML.
    CRefTable<TicketStatesRow>::RowMap states;
    m_request->m_cache->m_TicketStates.CopyTo(states);
    CXMLDocument& doc = PageDoc();
    // The scope object must live until the loop ends, because the states are added inside its
    // element.
    CXMLScope list(doc, "TicketStates");
    for (const auto& [id, state] : states) {
        // Deleting has its own confirmed action and reopening is the system's: neither is a state
        // an agent picks. Escalating is its own action too; the state is offered only to keep it.
        if (id == kTicketDeleted || id == kTicketReopened) continue;
        // With an escalated ticket the form needs the state in its list to show the current value.
        // For a ticket in another state the entry is left out.
        if (id == kTicketEscalated && currentState != kTicketEscalated) continue;
        CXMLChild(doc, "State").Attr("ID", id).Attr("Description", state.Description);
    }
}
// Unlike its neighbours this list is read from the database on each call, not from the cache, so
// calling it repeatedly for one page costs a query each time.
void CXMLDataClass::ListStdResponseChoices() {
    CXMLDocument& doc = PageDoc();
    CXMLScope list(doc, "StdResponses");
    for (const ChoiceRow& row : kStdResponseChoices.All(Db()))
        CXMLChild(doc, "StdResponse").Attrs(row);
}
void CXMLDataClass::ListTicketBoxOwners() {
    AppendFragment(m_request->m_cache->m_TicketBoxOwners, PageDoc());
}
void CXMLDataClass::ListLogSeverities() {
    AppendFragment(m_request->m_cache->m_LogSeverities, PageDoc());
}
void CXMLDataClass::ListLogEntryTypes() {
    AppendFragment(m_request->m_cache->m_LogEntryTypes, PageDoc());
}
void CXMLDataClass::ListPersonalDataTypes() {
    AppendFragment(m_request->m_cache->m_PersonalDataTypes, PageDoc());
}
// Writes a single entry at the document's current position; the caller opens the surrounding
// element and calls this once for each row.
void CXMLDataClass::WritePersonalData(const PersonalDataRow& row) {
    CXMLChild(PageDoc(), "PersonalData")
        .Attr("ID", row.PersonalDataID)
        .Attr("TypeID", row.PersonalDataTypeID)
        .Attr("Value", row.DataValue)
        .Attr("Note", row.Note);
}
void CXMLDataClass::ListAutoActionTypes() {
    AppendFragment(m_request->m_cache->m_AutoActionTypes, PageDoc());
}
void CXMLDataClass::ListAutoActionEvents() {
    AppendFragment(m_request->m_cache->m_AutoActionEvents, PageDoc());
}
void CXMLDataClass::ListAlertMethods() {
    AppendFragment(m_request->m_cache->m_AlertMethods, PageDoc());
}
void CXMLDataClass::ListAlertEvents() {
    AppendFragment(m_request->m_cache->m_AlertEvents, PageDoc());
}
void CXMLDataClass::ListMessageDestinations() {
    AppendFragment(m_request->m_cache->m_MessageDestinations, PageDoc());
}
void CXMLDataClass::ListStdResponseCategories() {
    AppendFragment(m_request->m_cache->m_StdResponseCategories, PageDoc());
}
void CXMLDataClass::ListStyleSheets() {
    AppendFragment(m_request->m_cache->m_StyleSheets, PageDoc());
}
void CXMLDataClass::ListTicketBoxHeaders() {
    AppendFragment(m_request->m_cache->m_TicketBoxHeaders, PageDoc());
}
void CXMLDataClass::ListTicketBoxFooters() {
    AppendFragment(m_request->m_cache->m_TicketBoxFooters, PageDoc());
}

// Reads the categories by a query on each call, so it does not share its content with the cached
// names that GetTicketCategoryName uses.
void CXMLDataClass::ListAllTicketCategories(CXMLDocument& doc) {
    CXMLScope names(doc, "TicketCategoryNames");
    for (const CategoryRow& category : kCategories.All(Db()))
        CXMLChild(doc, "TicketCategory").Attrs(category);
}

// Filtered lists ---------------------------------------------------------------------------------

int CXMLDataClass::ListAgentNames(unsigned char minLevel, int selectedId) {
    // The enabled agents' ids decide who is listed, the access level filters them, and the names
    // come from a third list. Each id is thus checked against up to two more sources while the id
    // list stays locked.
    CListCache& cache = *m_request->m_cache;
    // Lock order: the id list, then (inside GetAccessLevel) the rights, then a name list.
    CListReadLock idsLock(cache.m_EnabledAgentIDs.m_Lock);
    CXMLDocument& doc = PageDoc();
    // Adding an element does not move into it; EnterElement does, and the LeaveElement at the end
    // must match it.
    doc.AddElement("AgentNames", nullptr, false, true);
    doc.EnterElement();
    int count = 0;
    bool selectedSeen = false;
    for (int32_t id : cache.m_EnabledAgentIDs.m_IDs) {
        const unsigned char level = GetAccessLevel(kObjectAgent, id);
        // The selected agent passes even with too low a level, so a form does not lose its stored
        // value. With minLevel 3, an agent of level 2 is skipped unless its id is selectedId.
        if (level < minLevel && id != selectedId) continue;
        AgentNameRow_t row;
        if (cache.m_AgentNames.Find(id, row)) {
            doc.AddElement("Agent", nullptr, false, true);
            // The element just added is not entered, so it is addressed through GetChild, which
            // refers to it until the next one is added.
            doc.SetAttribute(doc.GetChild(), "ID", id);
            doc.SetAttribute(doc.GetChild(), "Name", row.Name);
        }
        ++count;
        if (id == selectedId) selectedSeen = true;
    }
    // A disabled or deleted agent, or one without rights, that the form must still show.
    AgentNameRow_t row;
    // A selectedId of 0 means that nobody is selected. The flag prevents a second entry for an
    // agent already handled in the loop; an agent added here stands after all the others.
    if (selectedId != 0 && !selectedSeen && cache.m_AgentNames.Find(selectedId, row)) {
        doc.AddElement("Agent", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", selectedId);
        doc.SetAttribute(doc.GetChild(), "Name", row.Name);
        ++count;
    }
    // Returns to the surrounding element, so that whatever the page adds next becomes a sibling of
    // the list and not a part of it.
    doc.LeaveElement();
    return count;
}

// An administrator gets the complete cached list, and both minLevel and selectedId are ignored.
// For everyone else the access cache picks the agents by the session agent's rights.
void CXMLDataClass::ListAccessibleAgentNames(unsigned char minLevel, int selectedId) {
    if (SessionIsAdmin()) {
        ListAllAgentNames();
        return;
    }
    CAccessCache::Instance().ListAgentNames(Db(), PageDoc(), m_request->m_cache, SessionAgentID(),
                                            minLevel, selectedId);
}

// The same list as below, fixed to the agent who is logged in.
void CXMLDataClass::ListAccessibleTicketBoxNames(unsigned char minLevel, CXMLDocument& doc,
                                                 int selectedId) {
    ListAgentAccessibleTicketBoxNames(SessionAgentID(), minLevel, doc, selectedId);
}

void CXMLDataClass::ListAgentAccessibleTicketBoxNames(int agentId, unsigned char minLevel,
                                                      CXMLDocument& doc, int selectedId) {
    // An administrator's forms list every box, whichever agent they are for.
    if (SessionIsAdmin()) {
        ListTicketBoxNames(doc);
        return;
    }
    // The document goes straight to the access cache here, so Ready must place it on its root
    // first. In the administrator's branch AppendFragment does that.
    CAccessCache::Instance().ListTicketBoxNames(Db(), Ready(doc), m_request->m_cache, agentId,
                                                minLevel, selectedId);
}

// Follows the same pattern as the ticket box names: the whole list for an administrator, otherwise
// the part that the session agent's rights allow at minLevel.
void CXMLDataClass::ListAccessibleDefaultEmailAddressNames(unsigned char minLevel,
                                                           CXMLDocument& doc, int selectedId) {
    if (SessionIsAdmin()) {
        ListDefaultEmailAddressNames(doc);
        return;
    }
    CAccessCache::Instance().ListDefaultEmailAddressNames(Db(), Ready(doc), m_request->m_cache,
                                                          SessionAgentID(), minLevel, selectedId);
}

// Writes the signatures that the cache holds for the agent and marks the default one. The ids and
// the signatures themselves come from two separate cached lists.
void CXMLDataClass::ListSignatures(int agentId, CXMLDocument& doc, bool withText,
                                   int defaultSignatureId) {
    CListCache& cache = *m_request->m_cache;
    std::list<int32_t> ids;
    int32_t defaultId = 0;
    cache.m_AgentSignatures.GetSignatures(agentId, ids, defaultId);
    // A positive defaultSignatureId overrides the agent's own default; 0 or a negative number
    // keeps it. If the agent has 4 and 9 with default 4, passing 9 marks 9 instead. An override
    // that is not among the agent's signatures leaves none marked.
    if (defaultSignatureId > 0) defaultId = defaultSignatureId;

    // Ready is needed only here: once the document has a position, the later calls work from it.
    Ready(doc).AddElement("Signatures", nullptr, false, true);
    doc.EnterElement();
    for (int32_t id : ids) {
        SignaturesRow signature;
        // The two lists are read one after the other, so an id may have no signature row; it is
        // left out instead of giving an empty entry.
        if (!cache.m_Signatures.Find(id, signature)) continue;
        doc.AddElement("Signature", nullptr, false, true);
        // The position of the new element is kept, so that all attributes and the text go to the
        // same signature.
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", id);
        doc.SetAttribute(element, "Name", signature.Name);
        doc.SetAttribute(element, "IsDefault", id == defaultId ? 1 : 0);
        doc.SetAttribute(element, "IsGroup", signature.GroupID != 0 ? 1 : 0);
        doc.SetAttribute(element, "ObjectTypeID", signature.ObjectTypeID);
        doc.SetAttribute(element, "ActualID", signature.ActualID);
        // The full text is written only on request, which keeps a plain selection list small.
        if (withText) doc.SetElementData(element, signature.Signature, true);
    }
    doc.LeaveElement();
}

void CXMLDataClass::ListAgentEmailAddresses(int agentId, CXMLDocument& doc) {
    std::string xml;
    // The cache builds the XML for this one agent. If it delivers nothing, the document stays as
    // it was, without an empty element.
    m_request->m_cache->m_AgentEmailAddresses.GetAgentAddressesXML(agentId, xml);
    if (!xml.empty()) Ready(doc).AddSubDocument(xml, false, true);
}
