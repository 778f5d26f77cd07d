// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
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

const PageRow kPages[] = {
    {"logconfig", "CLogConfig", MakePage<CLogConfig>, 1, "logconfig.orv", "Logging Options", false,
     true, kOnAction, PageAccess::Admin},
    {"showlogs", "CLogConfig", MakePage<CLogConfig>, 1, "showlogs.orv", "File System Logs", false,
     true, kOnAction, PageAccess::Admin},
    {"showdblogs", "CLogConfig", MakePage<CLogConfig>, 1, "showdblogs.orv", "Database Logs", false,
     true, kOnAction, PageAccess::Admin},
    {"showlogdetails", "CLogConfig", MakePage<CLogConfig>, 1, "showlogdetails.orv",
     "File System Log Details", false, false, kOnAction, PageAccess::Admin},
    {"showdblogdetails", "CLogConfig", MakePage<CLogConfig>, 1, "showdblogdetails.orv",
     "Database Log Details", false, false, kOnAction, PageAccess::Admin},
    {"dbmaintenance", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbmaintenance.orv",
     "Database Maintenance Settings", false, true, kOnAction, PageAccess::Admin},
    {"dbmaintenanceresults", "CDBMaintenance", MakePage<CDBMaintenance>, 1,
     "dbmaintenanceresults.orv", "Database Maintenance Status", true, false, kOnAction,
     PageAccess::Admin},
    {"dbbackups", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbbackups.orv",
     "Database Backups", false, true, kOnAction, PageAccess::Admin},
    {"dbarchives", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "dbarchives.orv",
     "Database Archives", false, true, kOnAction, PageAccess::Admin},
    {"editdbarchive", "CDBMaintenance", MakePage<CDBMaintenance>, 1, "editdbarchive.orv",
     "Edit Database Archive", false, true, kOnAction, PageAccess::Admin},
    {"about", "CAbout", MakePage<CAbout>, 1, "about.orv", "About Lumora Tidewell", false, false,
     kOnAction},
    {"reportsysconfig", "CReportSysConfig", MakePage<CReportSysConfig>, 1, "reportsysconfig.orv",
     "Configuration Report", false, true, kOnAction, PageAccess::Admin},
    {"effectiverights", "CReportSysConfig", MakePage<CReportSysConfig>, 1, "effectiverights.orv",
     "Effective Rights", false, true, kOnAction, PageAccess::Admin},
    {"securitysettings", "CSecuritySettings", MakePage<CSecuritySettings>, 1,
     "securitysettings.orv", "Other Security Restrictions", false, true, kOnAction,
     PageAccess::Admin},
    {"customsettings", "CCustomSettings", MakePage<CCustomSettings>, 1, "customsettings.orv",
     "Custom Settings", false, false, kOnAction, PageAccess::Admin},
    {"servers", "CServers", MakePage<CServers>, 1, "servers.orv", "Servers", false, true, kOnAction,
     PageAccess::Admin},
    {"server", "CServers", MakePage<CServers>, 1, "server.orv", "Edit Server", false, true,
     kOnAction, PageAccess::Admin},
};

}  // namespace

void RegisterAdminPages(CPageMap& pages) {
    pages.Register(kPages);
}
