// The resolve-time report: the database's integer average of the minutes each closed ticket was
// open, shown in hours per period of the tickets' creation.
#include "pages/reports/ReportResolveTime.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Time to Resolve Ticket (Hours)", "Average Time to Resolve Ticket (Hours)",
     "Average Time to Resolve Ticket (Hours)"},
    "Reporting/Avg_Time_to_Resolve.htm",
    {" TicketBox - ", " Ticket Category - ", " Agent - "},
    "Time to Resolve (Hours)",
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

constexpr int kMinutesPerHour = 60;  // the averages are in minutes

}  // namespace

CReportResolveTime::CReportResolveTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportResolveTime::WriteReport() {
    // The include flag is read and shown, but automatic responses do not make a ticket's open
    // time: nothing here depends on it.
    WriteAverages(kAverages, kFilters, CSqlBuilder(), kMinutesPerHour);
}
