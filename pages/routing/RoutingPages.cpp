// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
#include "pages/routing/RoutingPages.h"

#include "pages/routing/AgeAlerts.h"
#include "pages/routing/Alert.h"
#include "pages/routing/AlertConfig.h"
#include "pages/routing/AlertList.h"
#include "pages/routing/AutoMessages.h"
#include "pages/routing/AutoResponses.h"
#include "pages/routing/MessageDestinations.h"
#include "pages/routing/MessageSources.h"
#include "pages/routing/MyAlerts.h"
#include "pages/routing/ProcessingRules.h"
#include "pages/routing/QuarantinePage.h"
#include "pages/routing/RegExTest.h"
#include "pages/routing/RoutingRules.h"
#include "pages/routing/TestLogin.h"
#include "pages/routing/VirusConfig.h"
#include "pages/routing/WmAlerts.h"
#include "runtime/PageMap.h"

namespace {

const PageRow kPages[] = {
    {"alertlist", "CAlertList", MakePage<CAlertList>, 1, "alertlist.orv", "Alerts", false, true,
     kOnAction},
    {"viewalert", "CAlert", MakePage<CAlert>, 1, "viewalert.orv", "Alert", false, false, kChanges},
    {"messagesources", "CMessageSources", MakePage<CMessageSources>, 1, "messagesources.orv",
     "Message Sources", false, true, kOnAction, PageAccess::Admin},
    {"messagesource", "CMessageSources", MakePage<CMessageSources>, 1, "messagesource.orv",
     "Edit Message Source", false, false, kOnAction, PageAccess::Admin},
    {"messagedestinations", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "messagedestinations.orv", "Message Destinations", false, true, kOnAction, PageAccess::Admin},
    {"messagedestination", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "messagedestination.orv", "Edit Message Destination", false, false, kOnAction,
     PageAccess::Admin},
    {"deliveryfailures", "CMessageDestinations", MakePage<CMessageDestinations>, 1,
     "deliveryfailures.orv", "Delivery Failures", false, true, kOnAction, PageAccess::Admin},
    {"routingrules", "CRoutingRules", MakePage<CRoutingRules>, 1, "routingrules.orv",
     "Custom Routing Rules", false, true, kOnAction, PageAccess::Admin},
    {"routingrule", "CRoutingRules", MakePage<CRoutingRules>, 1, "routingrule.orv",
     "Edit Routing Rule", false, false, kOnAction, PageAccess::Admin},
    {"processingrules", "CProcessingRules", MakePage<CProcessingRules>, 1, "processingrules.orv",
     "Processing Rules", false, true, kOnAction, PageAccess::Admin},
    {"processingrule", "CProcessingRules", MakePage<CProcessingRules>, 1, "processingrule.orv",
     "Edit Processing Rule", false, false, kOnAction, PageAccess::Admin},
    {"virusconfig", "CVirusConfig", MakePage<CVirusConfig>, 1, "virusconfig.orv",
     "Virus Scanning Settings", false, true, kOnAction, PageAccess::Admin},
    {"alertconfiglist", "CAlertConfig", MakePage<CAlertConfig>, 1, "alertconfiglist.orv", "Alerts",
     false, true, kOnAction, PageAccess::Admin},
    {"alertconfig", "CAlertConfig", MakePage<CAlertConfig>, 1, "alertconfig.orv", "Alerts", false,
     false, kOnAction, PageAccess::Admin},
    {"testlogin", "CTestLogin", MakePage<CTestLogin>, 1, "testlogin.orv", "Login Test", false,
     false, kOnAction, PageAccess::Admin},
    {"testloginresults", "CTestLogin", MakePage<CTestLogin>, 1, "testloginresults.orv",
     "Login Test Results", true, false, kOnAction, PageAccess::Admin},
    {"automessages", "CAutoMessages", MakePage<CAutoMessages>, 1, "automessages.orv",
     "Auto Messages", false, true, kOnAction, PageAccess::Admin},
    {"editautomessage", "CAutoMessages", MakePage<CAutoMessages>, 1, "editautomessage.orv",
     "Edit Auto Message", false, true, kOnAction, PageAccess::Admin},
    {"autoresponses", "CAutoResponses", MakePage<CAutoResponses>, 1, "autoresponses.orv",
     "Auto Responses", false, true, kOnAction, PageAccess::Admin},
    {"editautoresponse", "CAutoResponses", MakePage<CAutoResponses>, 1, "editautoresponse.orv",
     "Edit Auto Response", false, true, kOnAction, PageAccess::Admin},
    {"agealerts", "CAgeAlerts", MakePage<CAgeAlerts>, 1, "agealerts.orv", "Age Alerts", false, true,
     kOnAction, PageAccess::Admin},
    {"editagealert", "CAgeAlerts", MakePage<CAgeAlerts>, 1, "editagealert.orv", "Edit Age Alert",
     false, true, kOnAction, PageAccess::Admin},
    {"wmalerts", "CWmAlerts", MakePage<CWmAlerts>, 1, "wmalerts.orv", "Watermark Alerts", false,
     true, kOnAction, PageAccess::Admin},
    {"editwmalert", "CWmAlerts", MakePage<CWmAlerts>, 1, "editwmalert.orv", "Edit Watermark Alert",
     false, true, kOnAction, PageAccess::Admin},
    {"myalerts", "CMyAlerts", MakePage<CMyAlerts>, 1, "myalerts.orv", "My Alerts", false, true,
     kOnAction},
    {"editmyalert", "CMyAlerts", MakePage<CMyAlerts>, 1, "editmyalert.orv", "Edit Alert", false,
     true, kOnAction},
    {"quarantine", "CQuarantinePage", MakePage<CQuarantinePage>, 1, "quarantine.orv",
     "Quarantined Items", false, true, kOnAction, PageAccess::Admin},
    {"rroptions", "CRoutingRules", MakePage<CRoutingRules>, 1, "rroptions.orv",
     "Default Routing Rule", false, false, kOnAction, PageAccess::Admin},
    {"regextest", "CRegExTest", MakePage<CRegExTest>, 1, "regextest.orv", "Regular Expression Test",
     false, true, kOnAction},
};

}  // namespace

void RegisterRoutingPages(CPageMap& pages) {
    pages.Register(kPages);
}
