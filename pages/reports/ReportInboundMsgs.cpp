// The inbound messages report: a count per period of the live inbound messages by their receipt
// time, with the report type and object the stylesheet needs to offer scheduling.
#include "pages/reports/ReportInboundMsgs.h"

#include "foundation/BaseUtils.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/ReportInboundMsgs.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// One report kind: the value of "type" is the index.
struct Kind {
    const char* title;
    int reportObjectId;  // ReportObjects row a schedule of this kind targets
    SqlText filter;      // followed by the chosen object's id
    int objectType;      // access object type of a chosen object; 0: administrators only
    const char* all;
    const char* prefix;
    void (CReport::*addPicker)(int selectedId);
    CReport::NameGetter nameOf;
};

const Kind kKinds[] = {
    {"Inbound Messages by TicketBox", 1, kBoxIs, kObjectTicketBox, "All TicketBoxes",
     "TicketBox - ", &CReport::AddTicketBoxField, &CReport::GetTicketBoxName},
    {"Inbound Messages by Agent", 2, kOwnerIs, kObjectAgent, "All Agents", "Agent - ",
     &CReport::AddAgentField, &CReport::GetAgentName},
    {"Inbound Messages by Routing Rule", 4, kRuleIs, 0, "All Routing Rules", "Routing Rule - ",
     &CReport::AddRoutingRuleField, &CReport::GetRoutingRuleName},
    {"Inbound Messages by Message Source", 5, kSourceIs, 0, "All Message Sources",
     "Message Source - ", &CReport::AddMessageSourceField, &CReport::GetMessageSourceName},
    {"Inbound Messages by Ticket Category", 3, kCategoryIs, kObjectTicketCategory,
     "All Ticket Categories", "Ticket Category - ", &CReport::AddTicketCategoryField,
     &CReport::GetTicketCategoryName},
};

const Kind* FindKind(int kind) {
    return kind >= 0 && kind < 5 ? &kKinds[kind] : nullptr;
}

std::string CountText(int value) {
    return std::to_string(value);
}

}  // namespace

void CReportInboundMsgs::ParseOptions() {
    m_kind = ReportTypeNumber();
    // The first picker present gives the object, whichever kind the page reports by.
    if (const std::optional<int> picked =
            FirstPicked({Picker::kTicketBox, Picker::kAgent, Picker::kRoutingRule,
                         Picker::kCategory, Picker::kSource})) {
        m_objectId = *picked;
        m_run = true;
        ReadSummaryPeriod();
        ReadMaxLines();
        ReadDateRange();
    }
    if (const Kind* kind = FindKind(m_kind)) m_title = kind->title;
}

void CReportInboundMsgs::AddOptionsForm() {
    BeginOptionsForm(m_title.c_str(), "Reporting/Inbound_Message.htm", false, true);
    BeginRow();
    const Kind* kind = FindKind(m_kind);
    if (kind) (this->*kind->addPicker)(m_objectId);
    EndFirstRow(4);
    AddSummaryPeriodRow();
    EndLimitedForm();
    // The stylesheet offers scheduling from these two values; a kind without a picker names no
    // report object.
    AddTextElement("ReportTypeID", "1");
    AddTextElement("ReportObjectID", std::to_string(kind ? kind->reportObjectId : 0));
}

void CReportInboundMsgs::WriteReport() {
    WriteHeader();
    RunQuery();
}

void CReportInboundMsgs::WriteHeader() {
    if (IsCSV()) {
        WriteFile("Date, Number of Messages\r\n");
    } else {
        std::string text;
        const Kind* kind = FindKind(m_kind);
        if (!kind) {
            text = "Unknown";
        } else if (m_objectId == -1) {
            text = kind->all;
        } else {
            std::string name;
            (this->*kind->nameOf)(m_objectId, name);
            text = kind->prefix + name;
        }
        WriteSubTitle(text);
        AddTextElement("Column", "Date");
        AddTextElement("Column", "Number of Messages");
    }
    AddTextElement("Results", "");
}

void CReportInboundMsgs::RunQuery() {
    const Kind* kind = FindKind(m_kind);
    CSqlBuilder slots;
    if (!kind || m_objectId <= 0) {
        RequireAdmin();
        slots.Text("filter", "").Text("id", "");
    } else {
        if (kind->objectType)
            RequireAccess(kind->objectType, m_objectId, kAccessView);
        else
            RequireAdmin();
        slots.Text("filter", kind->filter).Integer("id", m_objectId);
    }
    slots.Integer("top", TopCount());
    WritePeriodRows(kCounts, slots, CountText);
}
