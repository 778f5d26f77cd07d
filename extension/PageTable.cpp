// The page table: the pages every installation answers (the frames, login and logout, sessions,
// upload progress and the pages that are only a stylesheet), and the rows each pages area
// registers for its own pages. Each row: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
#include "extension/PageTable.h"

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

namespace {

// Ties each page key to the code and stylesheet that answer it, and fills a caller's page map with
// these rows and those of the pages areas. CallPage looks a request up in the map, runs the page
// object the entry's factory makes, and then answers by the entry's output type. Rows with a null
// class and factory run no page object: for "colorselect" CallPage goes straight to AnswerEntry. A
// class may serve several keys, as CMain does for "main" and "tidewell", which differ in
// stylesheet and title. The table is constant, so threads can read it without a lock.
const PageRow kPages[] = {
    {"main", "CMain", MakePage<CMain>, 1, "main.orv", "Main", false, false, kOnAction},
    {"formdump", "CFormDump", MakePage<CFormDump>, 1, "formdump.orv", "Form Dump", false, false,
     kOnAction},
    {"sessioninfo", "CSessionInfo", MakePage<CSessionInfo>, 1, "sessioninfo.orv", "Active Sessions",
     false, true, GetChanges::On("Action,ClearSession"), PageAccess::Admin},
    {"logout", "CLogout", MakePage<CLogout>, 1, "logout.orv", "Logout", false, false, kChanges},
    {"uploadprogress", "CUploadProgressPage", MakePage<CUploadProgressPage>, 1,
     "uploadprogress.orv", "Upload Progress", true, false, GetChanges::On("Action,docancel")},
    {"tidewell", "CMain", MakePage<CMain>, 1, "tidewell.orv", "Tidewell", false, false, kOnAction},
    {"showlogentry", nullptr, nullptr, 1, "showlogentry.orv", "Log Entry Details", false, false,
     kReads},
    {"colorselect", nullptr, nullptr, 1, "colorselect.orv", "Color Select", true, false, kReads},
    {"viewheaders", nullptr, nullptr, 1, "viewheaders.orv", "View Headers", false, false, kReads},
    {"viewsource", nullptr, nullptr, 1, "viewsource.orv", "View Source", false, false, kReads},
    {"stdeletecat", nullptr, nullptr, 1, "stdeletecat.orv", "Delete Standard Response Category",
     false, false, kReads},
    {"spelltemp", nullptr, nullptr, 1, "spelltemp.orv", "Spell Check", false, false, kReads},
    {"newmsg_print", nullptr, nullptr, 1, "newmsg_print.orv", "Print Message", false, false,
     kReads},
    {"ticketboxdelete", nullptr, nullptr, 1, "ticketboxdelete.orv", "Delete TicketBox", false,
     false, kReads},
    {"contactmenu", nullptr, nullptr, 1, "contactmenu.orv", "Contact Menu", false, false, kReads},
    {"contactsendto", nullptr, nullptr, 1, "contactsendto.orv", "Contact SendTo", false, false,
     kReads},
    {"contactframe", nullptr, nullptr, 1, "contactframe.orv", "Contact Frame", false, true, kReads},
    {"modalframe", nullptr, nullptr, 1, "modalframe.orv", "Modal Frame", false, false, kReads},
    {"nmsgframe", nullptr, nullptr, 1, "nmsgframe.orv", "Lumora Tidewell", false, false, kReads},
    {"vmsgframe", nullptr, nullptr, 1, "vmsgframe.orv", "Lumora Tidewell", false, false, kReads},
    {"searchstandardresponse", nullptr, nullptr, 1, "searchstandardresponse.orv",
     "Search Standard Responses", false, false, kReads},
    {"voipcallstatus", nullptr, nullptr, 1, "voipcallstatus.orv", "VOIP Call Status", false, false,
     kReads},
    {"sessiontickler", nullptr, nullptr, 1, "sessiontickler.orv", "Session Tickler", false, false,
     kReads},
};

}  // namespace

// Works only on the map it is given and keeps no state of its own, so it can run again for another
// map. RunReportPage relies on this: each scheduled run fills a fresh CPageMap here before it
// calls Find, and a report page whose key or factory is absent there makes the run count as
// failed.
void RegisterPages(CPageMap& pages) {
    RegisterFrameworkPages(pages);
    RegisterRoutingPages(pages);
    RegisterPeoplePages(pages);
    RegisterMessagePages(pages);
    RegisterTicketPages(pages);
    RegisterReportPages(pages);
    RegisterAdminPages(pages);
    // The areas' rows are already in the map at this point, so a key added to kPages must differ
    // from theirs as well as from its neighbours. The array has static storage and outlives
    // whichever map is filled from it.
    pages.Register(kPages);
}
