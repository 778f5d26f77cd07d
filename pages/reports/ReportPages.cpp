// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
#include "pages/reports/ReportPages.h"

#include "pages/reports/AgentAudit.h"
#include "pages/reports/ReportBusy.h"
#include "pages/reports/ReportCompare.h"
#include "pages/reports/ReportHistory.h"
#include "pages/reports/ReportInboundMsgs.h"
#include "pages/reports/ReportOpenTicketAge.h"
#include "pages/reports/ReportOutboundMsgs.h"
#include "pages/reports/ReportResolveTime.h"
#include "pages/reports/ReportRespTime.h"
#include "pages/reports/ReportStdResp.h"
#include "pages/reports/ReportStdUsage.h"
#include "pages/reports/ReportTicketBoxDetails.h"
#include "pages/reports/ReportTicketCountSum.h"
#include "pages/reports/ReportTicketDisp.h"
#include "pages/reports/ReportTicketDist.h"
#include "pages/reports/ReportTicketsOpen.h"
#include "pages/reports/Reports.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.h"
#include "runtime/PageMap.h"

namespace {

const PageRow kPages[] = {
    {"agentaudit", "CAgentAudit", MakePage<CAgentAudit>, 1, "agentaudit.orv", "Agent Audit", false,
     false, kOnAction},
    {"reportcompare", "CReportCompare", MakePage<CReportCompare>, 1, "report.orv",
     "Comparison Report", false, true, kOnAction},
    {"reportinboundmsgs", "CReportInboundMsgs", MakePage<CReportInboundMsgs>, 1, "report.orv",
     "Inbound Messages Report", false, true, kOnAction},
    {"reportoutboundmsgs", "CReportOutboundMsgs", MakePage<CReportOutboundMsgs>, 1, "report.orv",
     "Outbound Messages Report", false, true, kOnAction},
    {"reportticketdist", "CReportTicketDist", MakePage<CReportTicketDist>, 1, "report.orv",
     "Ticket Distribution Report", false, true, kOnAction},
    {"reportticketboxdetails", "CReportTicketBoxDetails", MakePage<CReportTicketBoxDetails>, 1,
     "reportticketboxdetails.orv", "Ticket Box Details Report", false, true, kOnAction},
    {"reportticketcountsum", "CReportTicketCountSum", MakePage<CReportTicketCountSum>, 1,
     "reportticketcountsum.orv", "Ticket Count Summary", false, true, kOnAction},
    {"reportticketsopen", "CReportTicketsOpen", MakePage<CReportTicketsOpen>, 1,
     "reportticketsopen.orv", "Open Tickets Report", false, true, kOnAction},
    {"reportticketdisp", "CReportTicketDisp", MakePage<CReportTicketDisp>, 1, "report.orv",
     "Ticket Activity Report", false, true, kOnAction},
    {"reportstdresp", "CReportStdResp", MakePage<CReportStdResp>, 1, "report.orv",
     "Standard Response Distribution", false, true, kOnAction},
    {"reportstdusage", "CReportStdUsage", MakePage<CReportStdUsage>, 1, "report.orv",
     "Standard Response Usage", false, true, kOnAction},
    {"reportresptime", "CReportRespTime", MakePage<CReportRespTime>, 1, "report.orv",
     "Average Response Time", false, true, kOnAction},
    {"reportresolvetime", "CReportResolveTime", MakePage<CReportResolveTime>, 1, "report.orv",
     "Average Time to Resolve", false, true, kOnAction},
    {"reportbusy", "CReportBusy", MakePage<CReportBusy>, 1, "report.orv", "Busiest Time Report",
     false, true, kOnAction},
    {"reportopenticketage", "CReportOpenTicketAge", MakePage<CReportOpenTicketAge>, 1, "report.orv",
     "Open Ticket Age Report", false, true, kOnAction},
    {"reporthistory", "CReportHistory", MakePage<CReportHistory>, 1, "reporthistory.orv",
     "History Report", false, true, kOnAction},
    {"printreport", "CPrintReport", MakePage<CPrintReport>, 1, "printreport.orv", "Print Report",
     false, false, kOnAction},
    {"schedulereport", "CScheduleReport", MakePage<CScheduleReport>, 1, "schedulereport.orv",
     "Schedule a Report", false, true, kOnAction},
    {"scheduledreports", "CScheduleReport", MakePage<CScheduleReport>, 1, "scheduledreports.orv",
     "My Scheduled Reports", false, true, kOnAction},
    {"scheduledadminreports", "CScheduleReport", MakePage<CScheduleReport>, 1,
     "scheduledadminreports.orv", "Scheduled Reports", false, true, kOnAction, PageAccess::Admin},
    {"viewresults", "CViewResults", MakePage<CViewResults>, 1, "viewresults.orv", "Report Results",
     false, true, kOnAction},
    {"viewreportdetails", "CViewResults", MakePage<CViewResults>, 1, "viewreportdetails.orv",
     "Report Result Details", false, true, kOnAction},
};

}  // namespace

void RegisterReportPages(CPageMap& pages) {
    pages.Register(kPages);
}
