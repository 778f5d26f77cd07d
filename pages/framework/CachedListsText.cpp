// The cached lists read with their own queries into id-and-text rows: names of agents, ticket
// boxes, categories and groups, rules, headers and footers, ticket-box addresses and the
// standard-response categories.
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/CachedLists.h"
#include "pages/framework/CachedListsText.sql.h"

namespace {

constexpr int kNoFirst = -1000000;

using IdTextStatement = CStatement<IdTextColumns()>;

// The cached row keeps the text cut to the row's size on a whole character; NULL reads as "".
template <size_t N>
IdTextRow_t<N> ToRow(const IdTextColumns& read) {
    IdTextRow_t<N> row;
    row.ID = read.id.value_or(0);
    row.Text = CutText(read.text.value_or(""), row.kTextBytes);
    return row;
}

struct TextList_t {
    const IdTextStatement& statement;
    const char* root;
    const char* element;
    const char* attribute;  // of the text
    int firstID;            // the row written as the first element, or kNoFirst
};

template <size_t N>
std::string LoadTextList(CODBCQuery& q, std::map<int32_t, IdTextRow_t<N>>& rows,
                         const TextList_t& list) {
    CFragment f(list.root);
    for (const IdTextColumns& read : list.statement.All(*q.GetConnection())) {
        if (!read.id) continue;
        const IdTextRow_t<N> row = ToRow<N>(read);
        rows.insert_or_assign(row.ID, row);
        const int e = f.Add(list.element, row.ID == list.firstID);
        f.Attr(e, "ID", row.ID);
        f.Attr(e, list.attribute, row.Text);
    }
    return f.Text();
}

const IdTextStatement kActiveAgentNamesQuery{
    "CachedLists.ActiveAgentNames",
    "SELECT AgentID, Name FROM Agents WHERE AgentID > 1 AND IsDeleted = 0 ORDER BY Name"};
const TextList_t kActiveAgentNames{kActiveAgentNamesQuery, "AgentNames", "Agent", "Name", kNoFirst};
const IdTextStatement kTicketBoxNamesQuery{
    "CachedLists.TicketBoxNames", "SELECT TicketBoxID, Name FROM TicketBoxes ORDER BY Name"};
const TextList_t kTicketBoxNames{kTicketBoxNamesQuery, "TicketBoxNames", "TicketBox", "Name", 1};
const IdTextStatement kTicketCategoryNamesQuery{
    "CachedLists.TicketCategoryNames",
    "SELECT TicketCategoryID, Description FROM TicketCategories ORDER BY Description"};
const TextList_t kTicketCategoryNames{kTicketCategoryNamesQuery, "TicketCategoryNames",
                                      "TicketCategory", "Description", 1};
const IdTextStatement kAutoMessageNamesQuery{
    "CachedLists.AutoMessageNames",
    "SELECT AutoMessageID, Description FROM AutoMessages ORDER BY Description"};
const TextList_t kAutoMessageNames{kAutoMessageNamesQuery, "AutoMessageNames", "AutoMessage",
                                   "Description", 0};
const IdTextStatement kDefaultEmailAddressNamesQuery{
    "CachedLists.DefaultEmailAddressNames",
    "SELECT TicketBoxID, DefaultEmailAddressName FROM TicketBoxes "
    "ORDER BY DefaultEmailAddressName"};
const TextList_t kDefaultEmailAddressNames{kDefaultEmailAddressNamesQuery,
                                           "DefaultEmailAddressNames", "TicketBox",
                                           "DefaultEmailAddressName", 1};
const IdTextStatement kGroupNamesQuery{
    "CachedLists.GroupNames",
    "SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 ORDER BY GroupName"};
const TextList_t kGroupNames{kGroupNamesQuery, "GroupNames", "Group", "Name", kNoFirst};
// Group 2 is the administrators group.
const IdTextStatement kNonAdminGroupNamesQuery{
    "CachedLists.NonAdminGroupNames",
    "SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 AND GroupID <> 2 "
    "ORDER BY GroupName"};
const TextList_t kNonAdminGroupNames{kNonAdminGroupNamesQuery, "GroupNames", "Group", "Name",
                                     kNoFirst};
const IdTextStatement kRoutingRulesQuery{
    "CachedLists.RoutingRules",
    "SELECT RoutingRuleID, RuleDescrip FROM RoutingRules ORDER BY OrderIndex"};
const TextList_t kRoutingRules{kRoutingRulesQuery, "RoutingRules", "RoutingRule", "Description",
                               kNoFirst};
const IdTextStatement kProcessingRulesQuery{
    "CachedLists.ProcessingRules",
    "SELECT ProcessingRuleID, RuleDescrip FROM ProcessingRules ORDER BY OrderIndex"};
const TextList_t kProcessingRules{kProcessingRulesQuery, "ProcessingRules", "ProcessingRule",
                                  "Description", kNoFirst};
const IdTextStatement kTicketBoxHeadersQuery{
    "CachedLists.TicketBoxHeaders",
    "SELECT HeaderID, Description FROM TicketBoxHeaders WHERE IsDeleted = 0 "
    "ORDER BY Description"};
const TextList_t kTicketBoxHeaders{kTicketBoxHeadersQuery, "TicketBoxHeaders", "TicketBoxHeader",
                                   "Description", kNoFirst};
const IdTextStatement kTicketBoxFootersQuery{
    "CachedLists.TicketBoxFooters",
    "SELECT FooterID, Description FROM TicketBoxFooters WHERE IsDeleted = 0 "
    "ORDER BY Description"};
const TextList_t kTicketBoxFooters{kTicketBoxFootersQuery, "TicketBoxFooters", "TicketBoxFooter",
                                   "Description", kNoFirst};

const IdTextStatement kBoxAddresses{"CachedLists.TicketBoxAddrs",
                                    "SELECT TicketBoxID, DefaultEmailAddress FROM TicketBoxes"};
const IdTextStatement kFurtherBoxAddresses{
    "CachedLists.FurtherTicketBoxAddrs",
    "SELECT AgentID, DataValue FROM PersonalData WHERE AgentID < 0 ORDER BY PersonalDataID"};
const IdTextStatement kStdResponseCategories{
    "CachedLists.StdResponseCategories",
    "SELECT StdResponseCatID, CategoryName FROM StdResponseCategories ORDER BY CategoryName"};

}  // namespace

std::string LoadActiveAgentNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<129>>& rows) {
    return LoadTextList(q, rows, kActiveAgentNames);
}
std::string LoadTicketBoxNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    return LoadTextList(q, rows, kTicketBoxNames);
}
std::string LoadTicketCategoryNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows) {
    return LoadTextList(q, rows, kTicketCategoryNames);
}
std::string LoadAutoMessageNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows) {
    return LoadTextList(q, rows, kAutoMessageNames);
}
std::string LoadDefaultEmailAddressNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    return LoadTextList(q, rows, kDefaultEmailAddressNames);
}
std::string LoadGroupNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    return LoadTextList(q, rows, kGroupNames);
}
std::string LoadNonAdminGroupNames(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    return LoadTextList(q, rows, kNonAdminGroupNames);
}
std::string LoadRoutingRules(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows) {
    return LoadTextList(q, rows, kRoutingRules);
}
std::string LoadProcessingRules(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows) {
    return LoadTextList(q, rows, kProcessingRules);
}
std::string LoadTicketBoxHeaders(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows) {
    return LoadTextList(q, rows, kTicketBoxHeaders);
}
std::string LoadTicketBoxFooters(CODBCQuery& q, std::map<int32_t, IdTextRow_t<126>>& rows) {
    return LoadTextList(q, rows, kTicketBoxFooters);
}

std::string LoadAgentNames(CODBCQuery& q, std::map<int32_t, AgentNameRow_t>& rows) {
    // Deleted agents stay in the rows (old tickets still name them) but leave the choice list.
    CFragment f("AgentNames");
    for (const AgentColumns& read : kAgents.All(*q.GetConnection())) {
        AgentNameRow_t row;
        row.AgentID = read.id;
        row.IsDeleted = read.deleted ? 1 : 0;
        row.Name = CutText(read.name, row.kNameBytes);
        rows.insert_or_assign(row.AgentID, row);
        if (row.IsDeleted != 0) continue;
        const int e = f.Add("Agent");
        f.Attr(e, "ID", row.AgentID);
        f.Attr(e, "Name", row.Name);
    }
    return f.Text();
}

std::string LoadTicketBoxAddrs(CODBCQuery& q, std::map<int32_t, IdTextRow_t<256>>& rows) {
    CFragment f("TicketBoxAddrs");
    // Further addresses of a ticket box are PersonalData rows under the negated box id.
    for (const IdTextStatement* statement : {&kBoxAddresses, &kFurtherBoxAddresses}) {
        for (const IdTextColumns& read : statement->All(*q.GetConnection())) {
            if (!read.id || !read.text || read.text->empty()) continue;
            const IdTextRow_t<256> row = ToRow<256>(read);
            const int32_t box = std::abs(row.ID);
            rows.insert_or_assign(box, row);
            CXMLChild(f.Doc(), "TicketBoxAddr").Attr("ID", box).Attr("Address", row.Text);
        }
    }
    return f.Text();
}

std::string LoadStdResponseCategories(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    // Category 1 holds the drafts, which are never offered as a category. The stylesheet numbers
    // its rows after three fixed entries, hence the first row index of 4.
    CFragment f("stdrespcategories");
    CXMLDocument& doc = f.Doc();
    int rowIndex = 4;
    for (const IdTextColumns& read : kStdResponseCategories.All(*q.GetConnection())) {
        if (!read.id || *read.id == 1) continue;
        const IdTextRow_t<51> row = ToRow<51>(read);
        rows.insert_or_assign(row.ID, row);
        CXMLScope category(doc, "stdrespcategory");
        CORVString name(row.Text);
        name.EscapeAngleBrackets();
        doc.AddElement("rowindex", std::to_string(rowIndex++), false, true);
        doc.AddElement("id", std::to_string(row.ID), false, true);
        doc.AddElement("name", name.str(), false, true);
    }
    return f.Text();
}
