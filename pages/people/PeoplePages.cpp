// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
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

const PageRow kPages[] = {
    {"mycontacts", "CMyContacts", MakePage<CMyContacts>, 1, "mycontacts.orv", "My Contacts", false,
     false, kOnAction},
    {"contacthistory", "CContactHistory", MakePage<CContactHistory>, 1, "ticketlist.orv",
     "Contact History", false, true, kOnAction},
    {"multiplecontacts", "CMultipleContacts", MakePage<CMultipleContacts>, 1,
     "multiplecontacts.orv", "Multiple Contacts", false, false, kOnAction},
    {"contact", "CContactDetails", MakePage<CContactDetails>, 1, "contact.orv",
     "Contact Properties", false, true, kOnAction},
    {"ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "ipaccess.orv", "IP Access Restrictions",
     false, false, kOnAction, PageAccess::Admin},
    {"agent_ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "agent_ipaccess.orv",
     "IP Access Restrictions", false, true, kOnAction, PageAccess::Admin},
    {"group_ipaccess", "CIPRanges", MakePage<CIPRanges>, 1, "group_ipaccess.orv",
     "IP Access Restrictions", false, true, kOnAction, PageAccess::Admin},
    {"ipranges", "CIPRanges", MakePage<CIPRanges>, 1, "ipranges.orv", "IP Access Restrictions",
     false, true, kOnAction, PageAccess::Admin},
    {"ntagents", "CAgents", MakePage<CAgents>, 1, "ntagents.orv", "Select NT User", false, false,
     kOnAction, PageAccess::Admin},
    {"agents", "CAgents", MakePage<CAgents>, 1, "agents.orv", "Agents", false, true, kOnAction,
     PageAccess::Admin},
    {"editagent", "CAgents", MakePage<CAgents>, 1, "editagent.orv", "Edit Agent", false, false,
     kOnAction, PageAccess::Admin},
    {"agentpreferences", "CAgents", MakePage<CAgents>, 1, "agentpreferences.orv",
     "Agent Preferences", false, true, kOnAction},
    {"contactnotes", "CContactNotes", MakePage<CContactNotes>, 1, "contactnotes.orv",
     "Contact Notes", false, false, kOnAction},
    {"groups", "CGroups", MakePage<CGroups>, 1, "groups.orv", "Groups", false, true, kOnAction,
     PageAccess::Admin},
    {"editgroup", "CGroups", MakePage<CGroups>, 1, "editgroup.orv", "Edit Group", false, true,
     kOnAction, PageAccess::Admin},
    {"personaldatatypes", "CPersonalDataTypes", MakePage<CPersonalDataTypes>, 1,
     "personaldatatypes.orv", "Contact Properties", false, true, kOnAction, PageAccess::Admin},
    {"editpersonaldatatype", "CPersonalDataTypes", MakePage<CPersonalDataTypes>, 1,
     "editpersonaldatatype.orv", "Edit Property", false, true, kOnAction, PageAccess::Admin},
    {"contactsearch", "CContactSearch", MakePage<CContactSearch>, 1, "contactsearch.orv",
     "Contact Search", false, true, kOnAction},
    {"contactsearchresults", "CContactSearch", MakePage<CContactSearch>, 1,
     "contactsearchresults.orv", "Contact Search Results", false, true, kOnAction},
    {"xlrconfig", "CXLRIntegration", MakePage<CXLRIntegration>, 1, "xlrconfig.orv",
     "Lumora Harbor Integration", false, true, kOnAction, PageAccess::Admin},
    {"xlragents", "CXLRIntegration", MakePage<CXLRIntegration>, 1, "xlragents.orv",
     "Lumora Harbor Users", false, false, kOnAction, PageAccess::Admin},
    {"clientsoft", "CClientSoft", MakePage<CClientSoft>, 1, "clientsoft.orv", "Client Software",
     false, true, kOnAction},
    {"apreferences", "CAgents", MakePage<CAgents>, 1, "apreferences.orv", "Agent Preferences",
     false, true, kOnAction},
    {"client", "CClient", MakePage<CClient>, 1, "client.orv", "Client", true, false, kOnAction},
    {"preferencegeneral", "CAgents", MakePage<CAgents>, 1, "preferencegeneral.orv", "Preferences",
     false, false, kOnAction},
    {"preferencesignatures", "CAgents", MakePage<CAgents>, 1, "preferencesignatures.orv",
     "Signature Preferences", false, false, kOnAction},
    {"voipconfig", "CVoipConfig", MakePage<CVoipConfig>, 1, "voipconfig.orv", "VoIP Settings",
     false, false, kOnAction, PageAccess::Admin},
    {"voipservers", "CVoipServers", MakePage<CVoipServers>, 1, "voipservers.orv", "VoIP Servers",
     false, true, kOnAction, PageAccess::Admin},
    {"voipserver", "CVoipServers", MakePage<CVoipServers>, 1, "voipserver.orv", "Edit VoIP Server",
     false, true, kOnAction, PageAccess::Admin},
    {"voipdialingcodes", "CVoipDialingCodes", MakePage<CVoipDialingCodes>, 1,
     "voipdialingcodes.orv", "Dialing Codes", false, true, kOnAction, PageAccess::Admin},
    {"voipdialingcode", "CVoipDialingCodes", MakePage<CVoipDialingCodes>, 1, "voipdialingcode.orv",
     "Edit Dialing Code", false, true, kOnAction, PageAccess::Admin},
    {"voipextensions", "CVoipExtensions", MakePage<CVoipExtensions>, 1, "voipextensions.orv",
     "VoIP Extensions", false, true, kOnAction},
    {"voipextension", "CVoipExtensions", MakePage<CVoipExtensions>, 1, "voipextension.orv",
     "Edit VoIP Extension", false, true, kOnAction},
    {"voipcall", "CVoipCall", MakePage<CVoipCall>, 1, "voipcall.orv", "Place a Call", false, true,
     kOnAction},
};

}  // namespace

void RegisterPeoplePages(CPageMap& pages) {
    pages.Register(kPages);
}
