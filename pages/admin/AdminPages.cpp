// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
#include "pages/admin/AdminPages.h"

#include "pages/admin/About.h"
#include "pages/admin/CustomSettings.h"
#include "pages/admin/DBMaintenance.h"
#include "pages/admin/LogConfig.h"
#include "pages/admin/ReportSysConfig.h"
#include "pages/admin/SecuritySettings.h"
#include "pages/admin/Servers.h"
#include "runtime/PageMap.h"

namespace {

const PageClass kClasses[] = {
    PAGE_CLASS(CLogConfig),       PAGE_CLASS(CDBMaintenance),    PAGE_CLASS(CAbout),
    PAGE_CLASS(CReportSysConfig), PAGE_CLASS(CSecuritySettings), PAGE_CLASS(CCustomSettings),
    PAGE_CLASS(CServers),
};

}  // namespace

void RegisterAdminPages(CPageMap& pages) {
    pages.RegisterClasses(PageArea::Admin, kClasses);
}
