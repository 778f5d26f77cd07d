// The outbound messages report: a count per period of the live outbound messages by their send
// time, in XML rows for the chart or as a CSV download.
#include "pages/reports/ReportOutboundMsgs.h"

#include "foundation/BaseUtils.h"
#include "pages/reports/ReportOutboundMsgs.sql.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Outbound Messages by TicketBox", "Outbound Messages by Ticket Category",
     "Outbound Messages by Agent"},
    "Reporting/Outbound_Message.htm",
    {" - TicketBox", " - Ticket Category", " - Agent"},
    "Number of Messages",
};

const SqlText kFilters[] = {kBoxIs, kCategoryIs, kAgentIs};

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
    slots.Text("auto", m_includeAuto ? SqlText("") : kNoAutomatic);
    slots.Integer("top", TopCount());
    WritePeriodRows(kCounts, slots, CountText);
}
