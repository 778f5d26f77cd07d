// The options form of the report pages: the form skeleton and the field writers for the options
// that several reports share, in the fixed vocabulary the report stylesheet draws.
#include <cstdio>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ReportsForm.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// The value the "-- ALL --" option submits. It has to stay apart from 0 and 1, which
// AddChoiceField hands out as real choices for the response categories.
constexpr int kAll = -1;

// One option of a select whose choices are fixed in code. The text points at a string literal, so
// nothing here is owned or freed.
struct FixedChoice {
    const char* text;
    int value;
};

// Options appear in the order of the rows, while the number is what is submitted and compared with
// the selected value. Rows may be moved freely, but a changed number changes the meaning of values
// already in use.
const FixedChoice kSummaryPeriods[] = {
    {"Hour", 0}, {"Day", 1}, {"Week", 2}, {"Month", 3}, {"Year", 4}};

// The same numbers arrive as m_datePreset in EndFirstRow, so they must agree with the code that
// turns a preset into dates.
const FixedChoice kDateRanges[] = {{"Last 30 Days", 0}, {"Last 14 Days", 1},  {"Last 7 Days", 2},
                                   {"Today", 3},        {"Yesterday", 4},     {"This Week", 5},
                                   {"Last Week", 6},    {"This Month", 7},    {"Last Month", 8},
                                   {"This Quarter", 9}, {"Last Quarter", 10}, {"This Year", 11},
                                   {"Last Year", 12},   {"All Dates", 13}};

// Here "-- ALL --" is 0 and not kAll, so it is an ordinary row that does get marked when 0 is
// selected.
const FixedChoice kMessageTypes[] = {{"-- ALL --", 0}, {"Inbound", 1}, {"Outbound", 2}};

const FixedChoice kActionTypes[] = {
    {"-- ALL --", 0},        {"Logged In", 1},         {"Logged Out", 2},
    {"Deleted Ticket", 3},   {"Created Ticket", 4},    {"Moved Ticket", 5},
    {"Escalated Ticket", 6}, {"Reassigned Ticket", 7}, {"Restored Ticket", 8},
    {"Opened Ticket", 9},    {"Closed Ticket", 10},    {"Added Message", 11},
    {"Deleted Message", 12}, {"Revoked Message", 13},  {"Released Message", 14},
    {"Returned Message", 15}};

const FixedChoice kSortBy[] = {{"Date", 0}, {"Agent", 1}, {"Activity", 2}};
const FixedChoice kSortDirections[] = {{"Ascending", 0}, {"Descending", 1}};

// A FORM_FIELD entered, with its TYPE and (when given) NAME; Leave returns to the row.
void BeginField(CXMLDocument& doc, const char* type, const char* name) {
    // AddElement only appends the field; EnterElement then makes it the current element. From here
    // until EndField, attributes of the field go through GetCurrent, and whatever is added becomes
    // its child.
    doc.AddElement("FORM_FIELD", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "TYPE", type);
    if (name) doc.SetAttribute(doc.GetCurrent(), "NAME", name);
}

// Each BeginField needs one EndField, or the next field would nest inside this one. After leaving,
// the field is the last child of the row, which is what SetFieldAttribute relies on.
void EndField(CXMLDocument& doc) {
    doc.LeaveElement();
}

// The option is never entered, so its attributes are set through GetChild right after it is added.
// SELECTED is left out altogether when the option is not the chosen one.
void AddOption(CXMLDocument& doc, const std::string& text, int value, bool selected) {
    doc.AddElement("OPTION", text, false, true);
    doc.SetAttribute(doc.GetChild(), "VALUE", value);
    if (selected) doc.SetAttribute(doc.GetChild(), "SELECTED", 1);
}

// The "-- ALL --" choice is never marked: as the first choice it shows when nothing else is.
void AddAllOption(CXMLDocument& doc) {
    AddOption(doc, "-- ALL --", kAll, false);
}

// The table is taken by reference to an array, so its length N is deduced and the loop covers
// every row without a separate count. A selected value that is in no row marks nothing: with
// kSortBy, 1 marks "Agent" and 7 marks no option.
template <size_t N>
void AddFixedSelect(CXMLDocument& doc, const char* name, const char* label,
                    const FixedChoice (&choices)[N], int selected) {
    BeginField(doc, "SELECT", name);
    doc.AddElement("LABLE", label, false, true);
    for (const FixedChoice& c : choices) AddOption(doc, c.text, c.value, c.value == selected);
    EndField(doc);
}

// Options of a choice list, each name as it was typed.
void AddChoiceOptions(CXMLDocument& doc, CODBCConn& db, ReportChoices list, int selected) {
    // The whole list is read before the first option is written, and an id that is not in it
    // leaves the select without a marked option.
    for (const ReportChoice& choice : ReadReportChoices(db, list))
        AddOption(doc, choice.text, choice.id, choice.id == selected);
}

// A picker over a choice list: "-- ALL --" first where offered, then for response categories
// the two that have no row, then the list.
void AddChoiceField(CXMLDocument& doc, CODBCConn& db, const char* name, const char* label,
                    bool withAll, ReportChoices list, int selectedId) {
    BeginField(doc, "SELECT", name);
    doc.AddElement("LABLE", label, false, true);
    if (withAll) AddAllOption(doc);
    // Because 0 and 1 are real choices in this list, a caller that wants "-- ALL --" to show must
    // pass -1; passing 0 marks "Uncategorized".
    if (list == ReportChoices::kStdResponseCategories) {
        AddOption(doc, "Uncategorized", 0, selectedId == 0);
        AddOption(doc, "Drafts", 1, selectedId == 1);
    }
    AddChoiceOptions(doc, db, list, selectedId);
    EndField(doc);
}

// A picker over the viewable ticket boxes or agents, "-- ALL --" first where offered.
void AddViewableField(CXMLDocument& doc, const char* name, const char* label, bool withAll,
                      const std::vector<ReportChoice>& choices, int selectedId) {
    // The choices come already filtered by ReadViewableChoices, so no access is tested here.
    // Without withAll and with an empty list, the select has a label and no options.
    BeginField(doc, "SELECT", name);
    doc.AddElement("LABLE", label, false, true);
    if (withAll) AddAllOption(doc);
    // If the selected id has dropped out of the viewable list, no option is marked.
    for (const ReportChoice& choice : choices)
        AddOption(doc, choice.text, choice.id, choice.id == selectedId);
    EndField(doc);
}

}  // namespace

// Walks the cached ids in their order, keeps those the session may at least view, and pairs each
// with its cached name. The result is a separate vector, so the id list's lock is released on
// return, before the caller writes any XML.
std::vector<ReportChoice> ReadViewableChoices(CXMLDataClass& page, CListCache& cache,
                                              ViewableList list) {
    // One flag steers the id list, the object type and the name table together, so the three
    // cannot get mixed. Any list other than kAgents is handled as ticket boxes.
    const bool agents = list == ViewableList::kAgents;
    CRefIdList& ids = agents ? cache.m_AgentIDs : cache.m_TicketBoxIDs;
    std::vector<ReportChoice> choices;
    // Must be taken before the loop because m_IDs is iterated in place. It stays held through the
    // access checks and name lookups below, so code added to the loop must not take locks in
    // another order.
    CListReadLock idsLock(ids.m_Lock);
    for (int32_t id : ids.m_IDs) {
        if (page.GetAccessLevel(agents ? kObjectAgent : kObjectTicketBox, id) < kAccessView)
            continue;
        // An id that has no row in the name table is dropped, so the picker shows no entry without
        // a name.
        if (agents) {
            AgentNameRow_t row;
            if (cache.m_AgentNames.Find(id, row)) choices.push_back({id, row.Name});
        } else {
            IdTextRow_t row;
            if (cache.m_TicketBoxNames.Find(id, row)) choices.push_back({id, row.Text});
        }
    }
    return choices;
}

// The enum value is the index into kChoices, so the order of ReportChoices and of that table must
// match. Message sources take their own path because their text may have to be put together from
// several columns.
std::vector<ReportChoice> ReadReportChoices(CODBCConn& db, ReportChoices list) {
    if (list != ReportChoices::kMessageSources) return kChoices[static_cast<int>(list)].All(db);
    std::vector<ReportChoice> choices;
    for (const SourceRow& source : kSources.All(db)) {
        CORVString text;
        // A description wins. Otherwise the text is built from the connection: address "host1",
        // user "support" and port 110 give "host1, USER=support, PORT=110", and with an empty user
        // "host1, PORT=110".
        if (!source.description.empty())
            text = source.description;
        else
            text.Format("%s%s%s, PORT=%d", source.address.c_str(),
                        source.user.empty() ? "" : ", USER=", source.user.c_str(), source.port);
        choices.push_back({source.id, text.str()});
    }
    return choices;
}

// Skeleton ----------------------------------------------------------------------------------------

void CReport::BeginOptionsForm(const char* title, const char* helpPath, bool fullLabels,
                               bool canSchedule) {
    // Title, HelpPath and CanSched become siblings of REPORT_OPTIONS, so they have to be added
    // before that element is entered.
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Title", title, false, true);
    doc.AddElement("HelpPath", helpPath, false, true);
    // The element is present or absent; there is no "0" form of it.
    if (canSchedule) doc.AddElement("CanSched", "1", false, true);
    doc.AddElement("REPORT_OPTIONS", nullptr, false, true);
    if (fullLabels) doc.SetAttribute(doc.GetChild(), "FULL_LABELS", 1);
    // REPORT_OPTIONS stays open on return. Rows are added next, and EndOptionsForm must close it.
    doc.EnterElement();
}

// Leaves the ROW open for the fields that follow, so every call needs an EndRow. A null height
// leaves the attribute off.
void CReport::BeginRow(const char* height) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("ROW", nullptr, false, true);
    if (height) doc.SetAttribute(doc.GetChild(), "HEIGHT", height);
    doc.EnterElement();
}

void CReport::EndRow() {
    PageDoc().LeaveElement();
}

// A complete row of its own, so it may only be called between rows. Its field has type NONE and
// neither name nor label.
void CReport::AddFillerRow(const char* height) {
    BeginRow(height);
    CXMLDocument& doc = PageDoc();
    BeginField(doc, "NONE", nullptr);
    EndField(doc);
    EndRow();
}

void CReport::EndOptionsForm() {
    PageDoc().LeaveElement();
}

// Closes a row the caller opened and filled with its own fields. The date range goes in last with
// a ROWSPAN, so it stands beside the rows that follow.
void CReport::EndFirstRow(int rowSpan) {
    AddDateRangeField(m_datePreset);
    SetFieldAttribute("ROWSPAN", rowSpan);
    EndRow();
}

void CReport::AddSummaryPeriodRow() {
    BeginRow();
    AddSummaryPeriodField("Summary Period:", m_summaryPeriod);
    EndRow();
}

void CReport::AddMaxLinesRow() {
    BeginRow();
    AddMaxLinesField(m_maxLines);
    EndRow();
}

// The common tail of a form: the line limit, a filler row of full height, then the end of
// REPORT_OPTIONS. It expects the last row to be closed already, and no row can be added after it.
void CReport::EndLimitedForm() {
    AddMaxLinesRow();
    AddFillerRow("100%");
    EndOptionsForm();
}

// A complete form in one call: open the form and a row, add the picker for the grouping, let
// EndFirstRow add the date range and close the row, and let EndLimitedForm finish.
void CReport::AddChosenRangeForm(const char* title, const char* helpPath, TicketGrouping grouping,
                                 int selectedId) {
    BeginOptionsForm(title, helpPath, true);
    BeginRow();
    AddGroupingField(grouping, selectedId);
    EndFirstRow(5);
    EndLimitedForm();
}

// Works on the element added last, so it must directly follow the field it is meant for, before
// another field is added and before EndRow.
void CReport::SetFieldAttribute(const char* name, int value) {
    CXMLDocument& doc = PageDoc();
    doc.SetAttribute(doc.GetChild(), name, value);
}

// Fixed fields ------------------------------------------------------------------------------------

void CReport::AddSummaryPeriodField(const char* label, int selected) {
    AddFixedSelect(PageDoc(), "SUMMARY_PERIOD_SEL", label, kSummaryPeriods, selected);
}

// Written out rather than through AddFixedSelect because the field has its own type, DATE_RANGE,
// and carries no name.
void CReport::AddDateRangeField(int selected) {
    CXMLDocument& doc = PageDoc();
    BeginField(doc, "DATE_RANGE", nullptr);
    doc.AddElement("LABLE", "Date Range", false, true);
    for (const FixedChoice& c : kDateRanges) AddOption(doc, c.text, c.value, c.value == selected);
    EndField(doc);
}

void CReport::AddMaxLinesField(int value) {
    CXMLDocument& doc = PageDoc();
    BeginField(doc, "INPUT", "MAX_LINES");
    // SIZE and MAXLENGTH belong to the field itself, so they are set while it is still entered.
    // Four characters leave room for values up to 9999.
    doc.SetAttribute(doc.GetCurrent(), "SIZE", "4");
    doc.SetAttribute(doc.GetCurrent(), "MAXLENGTH", "4");
    doc.AddElement("LABLE", "Max Lines:", false, true);
    doc.AddElement("VALUE", value);
    EndField(doc);
}

void CReport::AddMessageTypeField(int selected) {
    AddFixedSelect(PageDoc(), "MSG_FILTER", "Message Type:", kMessageTypes, selected);
}

void CReport::AddActionTypeField(int selected) {
    AddFixedSelect(PageDoc(), "ACTION_FILTER", "Action Type:", kActionTypes, selected);
}

void CReport::AddSortByField(int selected) {
    AddFixedSelect(PageDoc(), "SORT_BY", "Sort Results By:", kSortBy, selected);
}

void CReport::AddSortDirectionField(int selected) {
    AddFixedSelect(PageDoc(), "SORT_DIRECTION", "Sort Direction:", kSortDirections, selected);
}

// Pickers over cached lists
// ------------------------------------------------------------------------- The id list's lock is
// held for the whole field; access levels and names are looked up per id in the order the access
// cache itself takes its locks (id list, rights, names).

void CReport::AddTicketBoxField(int selectedId) {
    // Only administrators are offered "-- ALL --"; other agents have to pick one of the boxes they
    // may view.
    AddViewableField(PageDoc(), "TICKETBOX", "TicketBox:", SessionIsAdmin(),
                     ReadViewableChoices(*this, *m_request->m_cache, ViewableList::kTicketBoxes),
                     selectedId);
}

void CReport::AddAgentField(int selectedId) {
    AddViewableField(PageDoc(), "AGENT", "Agent:", SessionIsAdmin(),
                     ReadViewableChoices(*this, *m_request->m_cache, ViewableList::kAgents),
                     selectedId);
}

void CReport::AddTicketStateField(int selectedId, bool submitOnChange) {
    CXMLDocument& doc = PageDoc();
    BeginField(doc, "SELECT", "TICKET_STATE");
    doc.AddElement("LABLE", "Ticket State:", false, true);
    // The script is the content of the EVENT element and its TYPE attribute says when it runs, so
    // GetChild must still be that element when the attribute is set.
    if (submitOnChange) {
        doc.AddElement("EVENT", "document.tabularForm.submit()", false, true);
        doc.SetAttribute(doc.GetChild(), "TYPE", "onchange");
    }
    AddAllOption(doc);
    CRefTable<TicketStatesRow>::RowMap states;
    // The options are written from a local copy of the cached table, so the loop does not depend
    // on the cache while it builds the XML.
    m_request->m_cache->m_TicketStates.CopyTo(states);
    for (const auto& [id, row] : states) AddOption(doc, row.Description, id, id == selectedId);
    EndField(doc);
}

// Pickers over their own queries
// --------------------------------------------------------------------

void CReport::AddTicketCategoryField(int selectedId) {
    // "-- ALL --" depends on the session here, whereas the three pickers below offer it to
    // everyone.
    AddChoiceField(PageDoc(), Db(), "TICKET_CATEGORY", "Ticket Category:", SessionIsAdmin(),
                   ReportChoices::kTicketCategories, selectedId);
}

void CReport::AddRoutingRuleField(int selectedId) {
    AddChoiceField(PageDoc(), Db(), "ROUTING_RULE", "Routing Rule:", true,
                   ReportChoices::kRoutingRules, selectedId);
}

void CReport::AddStdCategoryField(int selectedId) {
    AddChoiceField(PageDoc(), Db(), "STDCAT", "Category:", true,
                   ReportChoices::kStdResponseCategories, selectedId);
}

void CReport::AddMessageSourceField(int selectedId) {
    AddChoiceField(PageDoc(), Db(), "MSG_SOURCE", "Message Source:", true,
                   ReportChoices::kMessageSources, selectedId);
}

// Fields of several pages ---------------------------------------------------------------------

void CReport::AddGroupingField(TicketGrouping grouping, int selectedId) {
    // The default branch takes the agents. GetGroupingName has the same default, and the two must
    // agree, or the picker would offer one kind of object and the report would name another.
    switch (grouping) {
        case TicketGrouping::kTicketBox:
            AddTicketBoxField(selectedId);
            break;
        case TicketGrouping::kTicketCategory:
            AddTicketCategoryField(selectedId);
            break;
        default:
            AddAgentField(selectedId);
            break;
    }
}

// The lookups report nothing back here: out is cleared first, and whether it was filled is the
// result. An unknown id gives false, and so does an object whose name is empty.
bool CReport::GetGroupingName(TicketGrouping grouping, int id, std::string& out) {
    out.clear();
    switch (grouping) {
        case TicketGrouping::kTicketBox:
            GetTicketBoxName(id, out);
            break;
        case TicketGrouping::kTicketCategory:
            GetTicketCategoryName(id, out);
            break;
        default:
            GetAgentName(id, out);
            break;
    }
    return !out.empty();
}

void CReport::AddCheckField(const char* name, bool checked, const char* label) {
    CXMLDocument& doc = PageDoc();
    BeginField(doc, "CHECK", name);
    // Unlike SELECTED on an option, CHECKED is written in both states, as 1 or 0.
    doc.SetAttribute(doc.GetCurrent(), "CHECKED", checked ? 1 : 0);
    doc.AddElement("LABLE", label, false, true);
    EndField(doc);
}
