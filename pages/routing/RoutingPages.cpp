// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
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

// The array has static storage duration, so it outlives the registration call below that passes it
// on. A class added to this area needs its header included above and an entry here; without the
// entry, this function does not register it.
const PageClass kClasses[] = {
    PAGE_CLASS(CAlertList),      PAGE_CLASS(CAlert),
    PAGE_CLASS(CMessageSources), PAGE_CLASS(CMessageDestinations),
    PAGE_CLASS(CRoutingRules),   PAGE_CLASS(CProcessingRules),
    PAGE_CLASS(CVirusConfig),    PAGE_CLASS(CAlertConfig),
    PAGE_CLASS(CTestLogin),      PAGE_CLASS(CAutoMessages),
    PAGE_CLASS(CAutoResponses),  PAGE_CLASS(CAgeAlerts),
    PAGE_CLASS(CWmAlerts),       PAGE_CLASS(CMyAlerts),
    PAGE_CLASS(CQuarantinePage), PAGE_CLASS(CRegExTest),
};

}  // namespace

void RegisterRoutingPages(CPageMap& pages) {
    // The array goes over without a separate count or end marker, so adding or removing an entry
    // needs no change to this call.
    pages.RegisterClasses(PageArea::Routing, kClasses);
}
