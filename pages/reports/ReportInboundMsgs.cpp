// The inbound messages report: a count per period of the live inbound messages by their receipt
// time, with the report type and object the stylesheet needs to offer scheduling.
#include "pages/reports/ReportInboundMsgs.h"

#include "foundation/BaseUtils.h"
#include "pages/framework/AccessCache.h"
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
    void (CReport::*picker)(int selectedId);
    bool (CXMLDataClass::*name)(int id, std::string& out);
};

const Kind kKinds[] = {
    {"Inbound Messages by TicketBox", 1, "AND I.OriginalTicketBoxID=", kObjectTicketBox,
     "All TicketBoxes", "TicketBox - ", &CReport::AddTicketBoxField,
     &CXMLDataClass::GetTicketBoxName},
    {"Inbound Messages by Agent", 2, "AND I.OriginalOwnerID=", kObjectAgent, "All Agents",
     "Agent - ", &CReport::AddAgentField, &CXMLDataClass::GetAgentName},
    {"Inbound Messages by Routing Rule", 4, "AND I.RoutingRuleID=", 0, "All Routing Rules",
     "Routing Rule - ", &CReport::AddRoutingRuleField, &CXMLDataClass::GetRoutingRuleName},
    {"Inbound Messages by Message Source", 5, "AND I.MessageSourceID=", 0, "All Message Sources",
     "Message Source - ", &CReport::AddMessageSourceField, &CXMLDataClass::GetMessageSourceName},
    {"Inbound Messages by Ticket Category", 3,
     "AND I.OriginalTicketCategoryID=", kObjectTicketCategory, "All Ticket Categories",
     "Ticket Category - ", &CReport::AddTicketCategoryField, &CXMLDataClass::GetTicketCategoryName},
};

const Kind* FindKind(int kind) {
    return kind >= 0 && kind < 5 ? &kKinds[kind] : nullptr;
}

const PeriodStatement kCounts{
    "ReportInboundMsgs.Counts",
    "SELECT TOP {top} " REPORT_PERIOD_PARTS("I.DateReceived") ", COUNT(*) FROM InboundMessages "
    "as I WHERE I.IsDeleted=0 AND I.DateReceived BETWEEN ? AND ? {filter}{id} GROUP BY "
    REPORT_PERIOD_PARTS("I.DateReceived") " ORDER BY " REPORT_PERIOD_PARTS("I.DateReceived"),
    PeriodSample().Integer("top", 251).Text("filter", "AND I.RoutingRuleID=").Integer("id", 1)};

std::string CountText(int value) {
    return std::to_string(value);
}

}  // namespace

void CReportInboundMsgs::ParseOptions() {
    m_request->GetURLInt("type", m_kind, false);
    // The first picker present gives the object, whichever kind the page reports by.
    for (const char* picker :
         {"TICKETBOX", "AGENT", "ROUTING_RULE", "TICKET_CATEGORY", "MSG_SOURCE"}) {
        if (!m_request->GetURLInt(picker, m_objectId, true)) continue;
        m_run = true;
        m_request->GetURLInt("SUMMARY_PERIOD_SEL", m_summaryPeriod, false);
        m_request->GetURLInt("DATE_RANGE_SEL", m_datePreset, true);
        ReadMaxLines();
        ReadDateRange();
        break;
    }
    if (const Kind* kind = FindKind(m_kind)) m_title = kind->title;
}

void CReportInboundMsgs::AddOptionsForm() {
    const Kind* kind = FindKind(m_kind);
    BeginOptionsForm(m_title.c_str(), "Reporting/Inbound_Message.htm", false, true);
    BeginRow();
    if (kind) (this->*kind->picker)(m_objectId);
    EndFirstRow(4);
    AddSummaryPeriodRow();
    EndLimitedForm();
    // The stylesheet offers scheduling from these two values; a kind without a picker names no
    // report object.
    AddTextElement("ReportTypeID", "1");
    AddTextElement("ReportObjectID", std::to_string(kind ? kind->reportObjectId : 0));
}

void CReportInboundMsgs::WriteReport() {
    const Kind* kind = FindKind(m_kind);
    if (!IsCSV()) {
        std::string selection = "Unknown";
        if (kind && m_objectId == -1) {
            selection = kind->all;
        } else if (kind) {
            std::string name;
            (this->*kind->name)(m_objectId, name);
            selection = kind->prefix + name;
        }
        WriteSubTitle(selection);
    }
    WriteColumns("Date, Number of Messages\r\n", {"Date", "Number of Messages"});
    AddTextElement("Results", "");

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
