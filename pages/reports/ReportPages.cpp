// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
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

// Collects the page classes of the report area in one constant table and hands that table to the
// page map in a single call. Nothing is created here: the entries only make the classes known, and
// RegisterReportPages must run before the map can find them through this area. The array takes its
// length from its entries, so no separate count has to be kept in step.
const PageClass kClasses[] = {
    PAGE_CLASS(CAgentAudit),           PAGE_CLASS(CReportCompare),
    PAGE_CLASS(CReportInboundMsgs),    PAGE_CLASS(CReportOutboundMsgs),
    PAGE_CLASS(CReportTicketDist),     PAGE_CLASS(CReportTicketBoxDetails),
    PAGE_CLASS(CReportTicketCountSum), PAGE_CLASS(CReportTicketsOpen),
    PAGE_CLASS(CReportTicketDisp),     PAGE_CLASS(CReportStdResp),
    PAGE_CLASS(CReportStdUsage),       PAGE_CLASS(CReportRespTime),
    PAGE_CLASS(CReportResolveTime),    PAGE_CLASS(CReportBusy),
    PAGE_CLASS(CReportOpenTicketAge),  PAGE_CLASS(CReportHistory),
    PAGE_CLASS(CPrintReport),          PAGE_CLASS(CScheduleReport),
    PAGE_CLASS(CViewResults),
};

}  // namespace

// A new page class needs its header included above and an entry in the table; a class left out is
// not registered by this call.
void RegisterReportPages(CPageMap& pages) {
    pages.RegisterClasses(PageArea::Reports, kClasses);
}
