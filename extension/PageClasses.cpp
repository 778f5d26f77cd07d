// The extension's own page classes (the frames, login and logout, sessions, upload progress), and
// the wiring of every area's classes to the page table.
#include "extension/PageClasses.h"

#include "extension/FormDump.h"
#include "extension/Logout.h"
#include "extension/Main.h"
#include "extension/SessionInfo.h"
#include "extension/UploadProgressPage.h"
#include "pages/admin/AdminPages.h"
#include "pages/framework/FrameworkPages.h"
#include "pages/messages/MessagePages.h"
#include "pages/people/PeoplePages.h"
#include "pages/reports/ReportPages.h"
#include "pages/routing/RoutingPages.h"
#include "pages/tickets/TicketPages.h"
#include "runtime/PageMap.h"
#include "runtime/PageTable.h"

namespace {

const PageClass kClasses[] = {
    PAGE_CLASS(CMain),   PAGE_CLASS(CFormDump),           PAGE_CLASS(CSessionInfo),
    PAGE_CLASS(CLogout), PAGE_CLASS(CUploadProgressPage),
};

}  // namespace

void RegisterPages(CPageMap& pages) {
    RegisterFrameworkPages(pages);
    RegisterRoutingPages(pages);
    RegisterPeoplePages(pages);
    RegisterMessagePages(pages);
    RegisterTicketPages(pages);
    RegisterReportPages(pages);
    RegisterAdminPages(pages);
    pages.RegisterClasses(PageArea::Extension, kClasses);
    pages.Build(PageTable());
}
