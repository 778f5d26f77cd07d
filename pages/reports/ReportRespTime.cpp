// The response-time report: the database's integer average of the seconds between an inbound
// message's receipt and each live reply sent after it, shown in hours per period of receipt.
#include "pages/reports/ReportRespTime.h"

#include "pages/reports/ReportRespTime.sql.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Response Time (Hours)", "Average Response Time (Hours)",
     "Average Response Time (Hours)"},
    "Reporting/Avg_Response_Time.htm",
    {" - TicketBox", " - Ticket Category", " - Agent"},
    "Response Time (Hours)",
};

const SqlText kFilters[] = {kBoxIs, kCategoryIs, kAgentIs};

constexpr int kSecondsPerHour = 3600;  // the averages are in seconds

}  // namespace

CReportRespTime::CReportRespTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportRespTime::WriteReport() {
    CSqlBuilder slots;
    // Replies of agent 0 are the engine's own automatic responses.
    slots.Text("auto", m_includeAuto ? SqlText("") : kNoAutomatic);
    WriteAverages(kAverages, kFilters, slots, kSecondsPerHour);
}
