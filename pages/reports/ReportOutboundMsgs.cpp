// The outbound messages report: a count per period of the live outbound messages by their send
// time, in XML rows for the chart or as a CSV download.
#include "pages/reports/ReportOutboundMsgs.h"

#include "foundation/BaseUtils.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Outbound Messages by TicketBox", "Outbound Messages by Ticket Category",
     "Outbound Messages by Agent"},
    "Reporting/Outbound_Message.htm",
    {" - TicketBox", " - Ticket Category", " - Agent"},
    "Number of Messages",
};

const SqlText kFilters[] = {
    "AND O.OriginalTicketBoxID=", "AND O.TicketCategoryID=", "AND O.AgentID="};

// {auto}: the condition that leaves out automatic responses, or empty.
const PeriodStatement kCounts{
    "ReportOutboundMsgs.Counts",
    "SELECT TOP {top} " REPORT_PERIOD_PARTS("O.EmailDateTime") ", COUNT(*) FROM OutboundMessages "
    "as O WHERE O.IsDeleted=0 AND O.EmailDateTime BETWEEN ? AND ? {filter}{id}{auto} GROUP BY "
    REPORT_PERIOD_PARTS("O.EmailDateTime") " ORDER BY " REPORT_PERIOD_PARTS("O.EmailDateTime"),
    PeriodSample()
        .Integer("top", 251)
        .Text("filter", "AND O.OriginalTicketBoxID=")
        .Integer("id", 1)
        .Text("auto", " AND O.AgentID>0")};

std::string CountText(int value) {
    return std::to_string(value);
}

}  // namespace

CReportOutboundMsgs::CReportOutboundMsgs(CISAPIData* request)
    : CKindPeriodReport(request, kTexts) {}

void CReportOutboundMsgs::WriteReport() {
    if (!IsCSV()) WriteKindSubTitle();
    WriteColumns();
    AddTextElement("Results", "");

    CSqlBuilder slots;
    KindFilter(slots, kFilters, false);
    // Messages of agent 0 are the engine's own automatic responses.
    slots.Text("auto", m_includeAuto ? SqlText("") : SqlText(" AND O.AgentID>0"));
    slots.Integer("top", TopCount());
    WritePeriodRows(kCounts, slots, CountText);
}
