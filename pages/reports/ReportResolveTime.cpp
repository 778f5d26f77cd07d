// The resolve-time report: the database's integer average of the minutes each closed ticket was
// open, shown in hours per period of the tickets' creation.
#include "pages/reports/ReportResolveTime.h"

#include "foundation/BaseUtils.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Time to Resolve Ticket (Hours)", "Average Time to Resolve Ticket (Hours)",
     "Average Time to Resolve Ticket (Hours)"},
    "Reporting/Avg_Time_to_Resolve.htm",
    {" TicketBox - ", " Ticket Category - ", " Agent - "},
};

const SqlText kFilters[] = {"AND T.TicketBoxID=", "AND T.TicketCategoryID=", "AND T.OwnerID="};

const PeriodStatement kAverages{
    "ReportResolveTime.Averages",
    "SELECT " REPORT_PERIOD_PARTS("T.DateCreated") ", AVG(OpenMins) FROM Tickets as T WHERE "
    "T.IsDeleted=0 AND TicketStateID=1 AND T.DateCreated BETWEEN ? AND ? {filter}{id} AND "
    "EXISTS (SELECT InboundMessageID FROM InboundMessages as I WHERE IsDeleted=0 AND I.TicketID "
    "= T.TicketID)GROUP BY " REPORT_PERIOD_PARTS("T.DateCreated") " ORDER BY "
    REPORT_PERIOD_PARTS("T.DateCreated"),
    PeriodSample().Text("filter", "AND T.TicketBoxID=").Integer("id", 1)};

std::string HoursText(int minutes) {
    constexpr float kMinutesToHours = 1.0f / 60;
    std::string text;
    FormatString(text, "%.2f", minutes * kMinutesToHours);
    return text;
}

}  // namespace

CReportResolveTime::CReportResolveTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportResolveTime::WriteReport() {
    if (!IsCSV()) WriteKindSubTitle();
    AddTextElement("Results", "");

    // The include flag is read and shown, but automatic responses do not make a ticket's open
    // time: nothing here depends on it.
    CSqlBuilder slots;
    KindFilter(slots, kFilters, true);
    if (IsCSV()) {
        WriteFile("Date, Time to Resolve (Hours)\r\n");
    } else {
        AddTextElement("Column", "Date");
        AddTextElement("Column", "Time to Resolve (Hours)");
    }
    WritePeriodRows(kAverages, slots, HoursText);
}
