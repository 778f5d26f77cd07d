// Options, form, subtitle and access rule shared by the outbound-message, response-time and
// resolve-time reports.
#include "pages/reports/KindPeriodReport.h"

#include "foundation/BaseUtils.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/KindPeriodReport.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// This table and the two below are indexed by m_kind, as are the titles, suffixes and filters of
// the derived reports. All must list ticket box, category and agent in the same order.
const char* const kUnknownTexts[] = {"Unknown TicketBox", "Unknown Ticket Category",
                                     "Unknown Agent"};
const char* const kAllTexts[] = {"All TicketBoxes", "All Ticket Categories", "All Agents"};
const int kObjectTypes[] = {kObjectTicketBox, kObjectTicketCategory, kObjectAgent};

}  // namespace

CKindPeriodReport::CKindPeriodReport(CISAPIData* request, const Texts& texts)
    : CReport(request), m_texts(texts) {}

void CKindPeriodReport::ParseOptions() {
    const std::string type = ReportType();
    // A type that is neither "ticketbox" nor "ticketcategory" is reported by agent, so m_kind is a
    // valid index whatever the request holds.
    m_kind = type == "ticketbox" ? kByTicketBox : type == "ticketcategory" ? kByCategory : kByAgent;
    // The first picker present gives the object, whichever kind the page reports by.
    if (const std::optional<int> picked =
            FirstPicked({Picker::kTicketBox, Picker::kAgent, Picker::kCategory})) {
        // Only a picked object starts a run; without one the form is shown with its defaults and
        // the remaining fields are not read.
        m_objectId = *picked;
        m_run = true;
        // The presence of the field counts, not its value: browsers leave an unticked check box
        // out of the request.
        m_includeAuto = kIncludeAutoField.Read(*m_request).automatic.has_value();
        ReadSummaryPeriod();
        ReadMaxLines();
        ReadDateRange();
    }
    // Set outside the condition, because the form needs its title even when there is no run.
    m_title = m_texts.titles[m_kind];
}

void CKindPeriodReport::AddOptionsForm() {
    BeginOptionsForm(m_title.c_str(), m_texts.helpPath, false);
    BeginRow();
    if (m_kind == kByTicketBox)
        AddTicketBoxField(m_objectId);
    else if (m_kind == kByCategory)
        AddTicketCategoryField(m_objectId);
    else
        AddAgentField(m_objectId);
    EndFirstRow(4);
    AddSummaryPeriodRow();
    AddMaxLinesRow();
    BeginRow();
    CXMLDocument& doc = PageDoc();
    doc.AddElement("FORM_FIELD", nullptr, false, true);
    // The attributes below go to the current element, so FORM_FIELD has to be entered before they
    // are set and left before the row ends.
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "COLSPAN", 2);
    doc.SetAttribute(doc.GetCurrent(), "TYPE", "CHECK");
    doc.SetAttribute(doc.GetCurrent(), "NAME", "include_auto");
    doc.SetAttribute(doc.GetCurrent(), "CHECKED", m_includeAuto ? 1 : 0);
    doc.AddElement("LABLE", "Include Auto Responses", false, true);
    doc.LeaveElement();
    EndRow();
    EndOptionsForm();
}

void CKindPeriodReport::WriteKindSubTitle() {
    // The unknown text stands until a lookup succeeds, so a ticket box or agent that is not found
    // still gets a readable subtitle.
    std::string text = kUnknownTexts[m_kind];
    if (m_objectId == -1) {
        text = kAllTexts[m_kind];
    } else {
        std::string name;
        if (m_kind == kByTicketBox) {
            if (GetTicketBoxName(m_objectId, name)) text = name;
        } else if (m_kind == kByCategory) {
            GetTicketCategoryName(m_objectId, name);  // an unknown category reads "Unassigned"
            text = name;
        } else if (GetAgentName(m_objectId, name)) {
            text = name;
        }
        // Only a single object gets the suffix; the texts for all objects are used as they are.
        text += m_texts.suffixes[m_kind];
    }
    WriteSubTitle(text);
}

void CKindPeriodReport::WriteColumns() {
    if (IsCSV()) {
        WriteFile(std::string("Date, ") + m_texts.valueHead + "\r\n");
    } else {
        AddTextElement("Column", "Date");
        AddTextElement("Column", m_texts.valueHead);
    }
}

// The slots are taken by value, so the filter is filled into a copy and the caller's builder keeps
// its state. The averages arrive as whole units and are written as hours with two decimals: with
// 60 units per hour an average of 90 becomes "1.50".
void CKindPeriodReport::WriteAverages(const PeriodStatement& statement, const SqlText (&filters)[3],
                                      CSqlBuilder slots, int unitsPerHour) {
    if (!IsCSV()) WriteKindSubTitle();
    AddTextElement("Results", "");
    KindFilter(slots, filters, true);
    WriteColumns();
    const float hoursPerUnit = 1.0f / static_cast<float>(unitsPerHour);
    WritePeriodRows(statement, slots, [hoursPerUnit](int average) {
        std::string text;
        FormatString(text, "%.2f", average * hoursPerUnit);
        return text;
    });
}

void CKindPeriodReport::KindFilter(CSqlBuilder& slots, const SqlText (&filters)[3],
                                   bool zeroMeansAll) {
    // With zeroMeansAll 0 and every negative id select all objects; without it only -1 does, and 0
    // is checked and filtered like any other id.
    const bool all = zeroMeansAll ? m_objectId <= 0 : m_objectId == -1;
    if (all) {
        RequireAdmin();
        // Both slots must be filled even without a filter; empty texts make the condition
        // disappear from the statement.
        slots.Text("filter", "").Text("id", "");
        return;
    }
    // The right to view this one object is checked before its id enters the statement. The object
    // type follows m_kind, just as the filter does.
    RequireAccess(kObjectTypes[m_kind], m_objectId, kAccessView);
    slots.Text("filter", filters[m_kind]).Integer("id", m_objectId);
}
