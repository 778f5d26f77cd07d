// The response-time report: the database's integer average of the seconds between an inbound
// message's receipt and each live reply sent after it, shown in hours per period of receipt.
#include "pages/reports/ReportRespTime.h"

#include "foundation/BaseUtils.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Response Time (Hours)", "Average Response Time (Hours)",
     "Average Response Time (Hours)"},
    "Reporting/Avg_Response_Time.htm",
    {" - TicketBox", " - Ticket Category", " - Agent"},
};

const char* const kFilters[] = {"AND I.OriginalTicketBoxID=%d", "AND I.OriginalTicketCategoryID=%d",
                                "AND O.AgentID=%d"};

std::string HoursText(int seconds) {
    constexpr float kSecondsToHours = 1.0f / 3600;
    std::string text;
    FormatString(text, "%.2f", seconds * kSecondsToHours);
    return text;
}

}  // namespace

CReportRespTime::CReportRespTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportRespTime::WriteReport() {
    if (!IsCSV()) WriteKindSubTitle();
    AddTextElement("Results", "");

    const std::string filter = KindFilter(kFilters, true);
    // Replies of agent 0 are the engine's own automatic responses.
    const char* autoCondition = m_includeAuto ? "" : "AND O.AgentID!=0";
    if (IsCSV()) {
        WriteFile("Date, Response Time (Hours)\r\n");
    } else {
        AddTextElement("Column", "Date");
        AddTextElement("Column", "Response Time (Hours)");
    }
    WritePeriodRows(
        "I.DateReceived",
        [&](const std::string& dateParts) {
            std::string sql;
            FormatString(
                sql,
                "SET DATEFIRST 7 SELECT %s, AVG(DATEDIFF(second,I.DateReceived, "
                "O.EmailDateTime)) FROM InboundMessages as I INNER JOIN OutboundMessages as O "
                "ON I.InboundMessageID = O.ReplyToMsgID WHERE I.IsDeleted=0 AND O.IsDeleted=0 "
                "AND O.ReplyToIDIsInbound=1 AND I.DateReceived BETWEEN ? AND ? %s %s AND "
                "OutboundMessageStateID!=1 AND OutboundMessageTypeID=3 AND "
                "O.EmailDateTime>I.DateReceived GROUP BY %s ORDER BY %s",
                dateParts.c_str(), filter.c_str(), autoCondition, dateParts.c_str(),
                dateParts.c_str());
            return sql;
        },
        HoursText);
}
