// The resolve-time report: the database's integer average of the minutes each closed ticket was
// open, shown in hours per period of the tickets' creation.
#include "pages/reports/ReportResolveTime.h"

#include "pages/reports/ReportResolveTime.sql.h"

namespace {

const CKindPeriodReport::Texts kTexts = {
    {"Average Time to Resolve Ticket (Hours)", "Average Time to Resolve Ticket (Hours)",
     "Average Time to Resolve Ticket (Hours)"},
    "Reporting/Avg_Time_to_Resolve.htm",
    {" TicketBox - ", " Ticket Category - ", " Agent - "},
    "Time to Resolve (Hours)",
};

const SqlText kFilters[] = {kBoxIs, kCategoryIs, kOwnerIs};

constexpr int kMinutesPerHour = 60;  // the averages are in minutes

}  // namespace

CReportResolveTime::CReportResolveTime(CISAPIData* request) : CKindPeriodReport(request, kTexts) {}

void CReportResolveTime::WriteReport() {
    // The include flag is read and shown, but automatic responses do not make a ticket's open
    // time: nothing here depends on it.
    WriteAverages(kAverages, kFilters, CSqlBuilder(), kMinutesPerHour);
}
