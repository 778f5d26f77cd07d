// The response-time report: the database's integer average of the seconds between an inbound
// message's receipt and each live reply sent after it, shown in hours per period of receipt.
#include "pages/reports/ReportRespTime.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Response Time (Hours)", "Average Response Time (Hours)",
     "Average Response Time (Hours)"},
    "Reporting/Avg_Response_Time.htm",
    {" - TicketBox", " - Ticket Category", " - Agent"},
    "Response Time (Hours)",
};

const SqlText kFilters[] = {
    "AND I.OriginalTicketBoxID=", "AND I.OriginalTicketCategoryID=", "AND O.AgentID="};

// {auto}: the condition that leaves out automatic replies, or empty.
const PeriodStatement kAverages{
    "ReportRespTime.Averages",
    "SELECT " REPORT_PERIOD_PARTS("I.DateReceived") ", AVG(DATEDIFF(second,I.DateReceived, "
    "O.EmailDateTime)) FROM InboundMessages as I INNER JOIN OutboundMessages as O ON "
    "I.InboundMessageID = O.ReplyToMsgID WHERE I.IsDeleted=0 AND O.IsDeleted=0 AND "
    "O.ReplyToIDIsInbound=1 AND I.DateReceived BETWEEN ? AND ? {filter}{id} {auto} AND "
    "OutboundMessageStateID!=1 AND OutboundMessageTypeID=3 AND O.EmailDateTime>I.DateReceived "
    "GROUP BY " REPORT_PERIOD_PARTS("I.DateReceived") " ORDER BY "
    REPORT_PERIOD_PARTS("I.DateReceived"),
    PeriodSample()
        .Text("filter", "AND I.OriginalTicketBoxID=")
        .Integer("id", 1)
        .Text("auto", "AND O.AgentID!=0")};

constexpr int kSecondsPerHour = 3600;  // the averages are in seconds

}  // namespace

CReportRespTime::CReportRespTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportRespTime::WriteReport() {
    CSqlBuilder slots;
    // Replies of agent 0 are the engine's own automatic responses.
    slots.Text("auto", m_includeAuto ? SqlText("") : SqlText("AND O.AgentID!=0"));
    WriteAverages(kAverages, kFilters, slots, kSecondsPerHour);
}
