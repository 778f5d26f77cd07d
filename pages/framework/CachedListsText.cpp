// The cached lists read with their own queries into id-and-text rows: names of agents, ticket
// boxes, categories and groups, rules, headers and footers, ticket-box addresses and the
// standard-response categories.
#include <cstdlib>

#include "db/ODBCQuery.h"
#include "db/records/RecordIO.h"
#include "foundation/ORVString.h"
#include "pages/framework/CachedLists.h"

namespace {

constexpr int kNoFirst = -1000000;

struct TextList_t {
    const char* sql;  // selects the id and the text
    const char* root;
    const char* element;
    const char* attribute;  // of the text
    int firstID;            // the row written as the first element, or kNoFirst
};

template <size_t N>
void BindIdText(CODBCQuery& q, IdTextRow_t<N>& row) {
    q.Initialize(1, 0);
    q.BindCol(row.ID, &row.IDLen);
    q.BindCol(row.Text, static_cast<SQLLEN>(N), &row.TextLen);
}

// Fetches the next row; a NULL text reads as empty and a cut text ends on a whole character.
template <size_t N>
bool FetchIdText(CODBCQuery& q, IdTextRow_t<N>& row) {
    if (q.Fetch() != 0) return false;
    if (row.TextLen == SQL_NULL_DATA)
        row.Text[0] = '\0';
    else
        RecTrimCutText(row.Text, row.TextLen, N - 1);
    return true;
}

template <size_t N>
std::string LoadTextList(CODBCQuery& q, std::map<int32_t, IdTextRow_t<N>>& rows,
                         const TextList_t& list) {
    CFragment f(list.root);
    IdTextRow_t<N> row;
    BindIdText(q, row);
    q.Execute(list.sql);
    while (FetchIdText(q, row)) {
        if (row.IDLen == SQL_NULL_DATA) continue;
        rows.insert_or_assign(row.ID, row);
        const int e = f.Add(list.element, row.ID == list.firstID);
        f.Attr(e, "ID", row.ID);
        f.Attr(e, list.attribute, row.Text);
    }
    return f.Text();
}

const TextList_t kActiveAgentNames{
    "SELECT AgentID, Name FROM Agents WHERE AgentID > 1 AND IsDeleted = 0 ORDER BY Name",
    "AgentNames", "Agent", "Name", kNoFirst};
const TextList_t kTicketBoxNames{"SELECT TicketBoxID, Name FROM TicketBoxes ORDER BY Name",
                                 "TicketBoxNames", "TicketBox", "Name", 1};
const TextList_t kTicketCategoryNames{
    "SELECT TicketCategoryID, Description FROM TicketCategories ORDER BY Description",
    "TicketCategoryNames", "TicketCategory", "Description", 1};
const TextList_t kAutoMessageNames{
    "SELECT AutoMessageID, Description FROM AutoMessages ORDER BY Description", "AutoMessageNames",
    "AutoMessage", "Description", 0};
const TextList_t kDefaultEmailAddressNames{
    "SELECT TicketBoxID, DefaultEmailAddressName FROM TicketBoxes "
    "ORDER BY DefaultEmailAddressName",
    "DefaultEmailAddressNames", "TicketBox", "DefaultEmailAddressName", 1};
const TextList_t kGroupNames{
    "SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 ORDER BY GroupName", "GroupNames",
    "Group", "Name", kNoFirst};
// Group 2 is the administrators group.
const TextList_t kNonAdminGroupNames{
    "SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 AND GroupID <> 2 "
    "ORDER BY GroupName",
    "GroupNames", "Group", "Name", kNoFirst};
const TextList_t kRoutingRules{
    "SELECT RoutingRuleID, RuleDescrip FROM RoutingRules ORDER BY OrderIndex", "RoutingRules",
    "RoutingRule", "Description", kNoFirst};
const TextList_t kProcessingRules{
    "SELECT ProcessingRuleID, RuleDescrip FROM ProcessingRules ORDER BY OrderIndex",
    "ProcessingRules", "ProcessingRule", "Description", kNoFirst};
const TextList_t kTicketBoxHeaders{
    "SELECT HeaderID, Description FROM TicketBoxHeaders WHERE IsDeleted = 0 "
    "ORDER BY Description",
    "TicketBoxHeaders", "TicketBoxHeader", "Description", kNoFirst};
const TextList_t kTicketBoxFooters{
    "SELECT FooterID, Description FROM TicketBoxFooters WHERE IsDeleted = 0 "
    "ORDER BY Description",
    "TicketBoxFooters", "TicketBoxFooter", "Description", kNoFirst};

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
    AgentNameRow_t row;
    q.Initialize(1, 0);
    q.BindCol(row.AgentID, &row.AgentIDLen);
    q.BindColBit(row.IsDeleted, &row.IsDeletedLen);
    q.BindCol(row.Name, sizeof row.Name, &row.NameLen);
    q.Execute("SELECT AgentID, IsDeleted, Name FROM Agents ORDER BY Name");
    while (q.Fetch() == 0) {
        if (row.NameLen == SQL_NULL_DATA) row.Name[0] = '\0';
        if (row.IsDeletedLen == SQL_NULL_DATA) row.IsDeleted = 0;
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
    IdTextRow_t<256> row;
    BindIdText(q, row);
    q.Execute("SELECT TicketBoxID, DefaultEmailAddress FROM TicketBoxes");
    while (FetchIdText(q, row)) {
        if (row.TextLen <= 0 || row.IDLen == SQL_NULL_DATA) continue;
        rows.insert_or_assign(row.ID, row);
        const int e = f.Add("TicketBoxAddr");
        f.Attr(e, "ID", row.ID);
        f.Attr(e, "Address", row.Text);
    }
    // Further addresses of a ticket box are PersonalData rows under the negated box id.
    BindIdText(q, row);
    q.Execute(
        "SELECT AgentID, DataValue FROM PersonalData WHERE AgentID < 0 ORDER BY PersonalDataID");
    while (FetchIdText(q, row)) {
        if (row.TextLen <= 0 || row.IDLen == SQL_NULL_DATA) continue;
        const int32_t box = std::abs(row.ID);
        rows.insert_or_assign(box, row);
        const int e = f.Add("TicketBoxAddr");
        f.Attr(e, "ID", box);
        f.Attr(e, "Address", row.Text);
    }
    return f.Text();
}

std::string LoadStdResponseCategories(CODBCQuery& q, std::map<int32_t, IdTextRow_t<51>>& rows) {
    // Category 1 holds the drafts, which are never offered as a category. The stylesheet numbers
    // its rows after three fixed entries, hence the first row index of 4.
    CFragment f("stdrespcategories");
    CXMLDocument& doc = f.Doc();
    IdTextRow_t<51> row;
    BindIdText(q, row);
    q.Execute(
        "SELECT StdResponseCatID, CategoryName FROM StdResponseCategories "
        "ORDER BY CategoryName");
    int rowIndex = 4;
    while (FetchIdText(q, row)) {
        if (row.IDLen == SQL_NULL_DATA || row.ID == 1) continue;
        rows.insert_or_assign(row.ID, row);
        f.Add("stdrespcategory");
        CORVString name(row.Text);
        name.EscapeAngleBrackets();
        doc.EnterElement();
        doc.AddElement("rowindex", std::to_string(rowIndex++), false, true);
        doc.AddElement("id", std::to_string(row.ID), false, true);
        doc.AddElement("name", name.str(), false, true);
        doc.LeaveElement();
    }
    return f.Text();
}
