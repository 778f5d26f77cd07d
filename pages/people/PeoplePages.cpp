// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
#include "pages/people/PeoplePages.h"

#include "pages/people/Agents.h"
#include "pages/people/Client.h"
#include "pages/people/ClientSoft.h"
#include "pages/people/ContactDetails.h"
#include "pages/people/ContactHistory.h"
#include "pages/people/ContactNotes.h"
#include "pages/people/ContactSearch.h"
#include "pages/people/Groups.h"
#include "pages/people/IPRanges.h"
#include "pages/people/MultipleContacts.h"
#include "pages/people/MyContacts.h"
#include "pages/people/PersonalDataTypes.h"
#include "pages/people/VoipCall.h"
#include "pages/people/VoipConfig.h"
#include "pages/people/VoipDialingCodes.h"
#include "pages/people/VoipExtensions.h"
#include "pages/people/VoipServers.h"
#include "pages/people/XLRIntegration.h"
#include "runtime/PageMap.h"

namespace {

// Gathers the page classes of this area in one constant table and hands it to the page map in a
// single call. RegisterPeoplePages is the only way in; the table itself is private to this file.
// An entry needs the header that declares its class, so a new page means an include above and an
// entry here.
const PageClass kClasses[] = {
    PAGE_CLASS(CMyContacts),       PAGE_CLASS(CContactHistory), PAGE_CLASS(CMultipleContacts),
    PAGE_CLASS(CContactDetails),   PAGE_CLASS(CIPRanges),       PAGE_CLASS(CAgents),
    PAGE_CLASS(CContactNotes),     PAGE_CLASS(CGroups),         PAGE_CLASS(CPersonalDataTypes),
    PAGE_CLASS(CContactSearch),    PAGE_CLASS(CXLRIntegration), PAGE_CLASS(CClientSoft),
    PAGE_CLASS(CClient),           PAGE_CLASS(CVoipConfig),     PAGE_CLASS(CVoipServers),
    PAGE_CLASS(CVoipDialingCodes), PAGE_CLASS(CVoipExtensions), PAGE_CLASS(CVoipCall),
};

}  // namespace

void RegisterPeoplePages(CPageMap& pages) {
    // The array goes over whole, with no separate count to keep in step, and is filed under the
    // People area. It has static storage, so it outlives the call.
    pages.RegisterClasses(PageArea::People, kClasses);
}
