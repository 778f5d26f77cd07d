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
};

const char* const kFilters[] = {"AND O.OriginalTicketBoxID=%d", "AND O.TicketCategoryID=%d",
                                "AND O.AgentID=%d"};

std::string CountText(int value) {
    return std::to_string(value);
}

}  // namespace

CReportOutboundMsgs::CReportOutboundMsgs(CISAPIData* request)
    : CKindPeriodReport(request, kTexts) {}

void CReportOutboundMsgs::WriteReport() {
    if (IsCSV()) {
        WriteFile("Date, Number of Messages\r\n");
    } else {
        WriteKindSubTitle();
        AddTextElement("Column", "Date");
        AddTextElement("Column", "Number of Messages");
    }
    AddTextElement("Results", "");

    std::string filter = KindFilter(kFilters, false);
    // Messages of agent 0 are the engine's own automatic responses.
    if (!m_includeAuto) filter += " AND O.AgentID>0";
    const int top = TopCount();
    WritePeriodRows(
        "O.EmailDateTime",
        [&](const std::string& dateParts) {
            std::string sql;
            FormatString(
                sql,
                "SET DATEFIRST 7 SELECT TOP %d %s, COUNT(*) FROM OutboundMessages as O WHERE "
                "O.IsDeleted=0 AND O.EmailDateTime BETWEEN ? AND ? %s GROUP BY %s ORDER BY %s",
                top, dateParts.c_str(), filter.c_str(), dateParts.c_str(), dateParts.c_str());
            return sql;
        },
        CountText);
}
