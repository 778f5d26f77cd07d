// The page table's rows of this area: key, page class, output type, stylesheet, title, the two
// switches, what a GET of the page may change, and who may open it.
#include "pages/tickets/TicketPages.h"

#include "pages/tickets/ChangeTicket.h"
#include "pages/tickets/Columns.h"
#include "pages/tickets/CustomTicketBoxViews.h"
#include "pages/tickets/NewTicket.h"
#include "pages/tickets/PreferenceAgents.h"
#include "pages/tickets/PreferenceTicketboxes.h"
#include "pages/tickets/TicketActions.h"
#include "pages/tickets/TicketBox.h"
#include "pages/tickets/TicketBoxFooters.h"
#include "pages/tickets/TicketBoxHeaders.h"
#include "pages/tickets/TicketBoxOwners.h"
#include "pages/tickets/TicketBoxView.h"
#include "pages/tickets/TicketCategories.h"
#include "pages/tickets/TicketFields.h"
#include "pages/tickets/TicketHistory.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketNotes.h"
#include "pages/tickets/TicketProperties.h"
#include "pages/tickets/TicketSearch.h"
#include "pages/tickets/Trash.h"
#include "pages/tickets/UnlockTicket.h"
#include "runtime/PageMap.h"

namespace {

const PageRow kPages[] = {
    {"ticketboxlist", "CTicketBoxView", MakePage<CTicketBoxView>, 1, "ticketboxlist.orv",
     "Ticket Boxes", true, false, kOnAction},
    {"ticketlist", "CTicketList", MakePage<CTicketList>, 1, "ticketlist.orv", "Ticket List", false,
     true, GetChanges::On("Action,ticketread")},
    {"mytickets", "CTicketList", MakePage<CTicketList>, 1, "mytickets.orv", "My Tickets", false,
     true, GetChanges::On("Action,ticketread")},
    {"ticketread", "CTicketList", MakePage<CTicketList>, 1, "ticketlist.orv", "Mark Ticket as Read",
     true, false, kChanges},
    {"customticketboxviews", "CCustomTicketBoxViews", MakePage<CCustomTicketBoxViews>, 1,
     "customticketboxviews.orv", "Custom Ticket Box Views", false, false, kOnAction},
    {"ticketproperties", "CTicketProperties", MakePage<CTicketProperties>, 1,
     "ticketproperties.orv", "Ticket Properties", false, false, GetChanges::On("Action,alertId")},
    {"tickethistory", "CTicketHistory", MakePage<CTicketHistory>, 1, "tickethistory.orv",
     "Ticket History", true, false, kOnAction},
    {"ticketboxes", "CTicketBox", MakePage<CTicketBox>, 1, "ticketboxes.orv", "Ticket Boxes", false,
     true, kOnAction, PageAccess::Admin},
    {"editticketbox", "CTicketBox", MakePage<CTicketBox>, 1, "editticketbox.orv", "Edit TicketBox",
     false, true, kOnAction, PageAccess::Admin},
    {"ticketboxheaders", "CTicketBoxHeaders", MakePage<CTicketBoxHeaders>, 1,
     "ticketboxheaders.orv", "TicketBox Headers", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxheader", "CTicketBoxHeaders", MakePage<CTicketBoxHeaders>, 1,
     "editticketboxheader.orv", "Edit TicketBox Header", false, true, kOnAction, PageAccess::Admin},
    {"ticketboxowners", "CTicketBoxOwners", MakePage<CTicketBoxOwners>, 1, "ticketboxowners.orv",
     "TicketBox Owners", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxowner", "CTicketBoxOwners", MakePage<CTicketBoxOwners>, 1,
     "editticketboxowner.orv", "Edit TicketBox Owner", false, true, kOnAction, PageAccess::Admin},
    {"ticketfields", "CTicketFields", MakePage<CTicketFields>, 1, "ticketfields.orv",
     "Ticket Fields", false, true, kOnAction, PageAccess::Admin},
    {"editticketfield", "CTicketFields", MakePage<CTicketFields>, 1, "editticketfield.orv",
     "Edit Ticket Field", false, true, kOnAction, PageAccess::Admin},
    {"editcolumns", "CColumns", MakePage<CColumns>, 1, "editcolumns.orv", "Edit Columns", false,
     true, kOnAction},
    {"ticketboxfooters", "CTicketBoxFooters", MakePage<CTicketBoxFooters>, 1,
     "ticketboxfooters.orv", "TicketBox Footers", false, true, kOnAction, PageAccess::Admin},
    {"editticketboxfooter", "CTicketBoxFooters", MakePage<CTicketBoxFooters>, 1,
     "editticketboxfooter.orv", "Edit TicketBox Footer", false, true, kOnAction, PageAccess::Admin},
    {"ticketnotes", "CTicketNotes", MakePage<CTicketNotes>, 1, "ticketnotes.orv", "Ticket Notes",
     false, false, kOnAction},
    {"updateticketnote", "CTicketNotes", MakePage<CTicketNotes>, 1, "updateticketnote.orv",
     "Update Ticket Note", true, false, kChanges},
    {"deleteditems", "CTrash", MakePage<CTrash>, 1, "deleteditems.orv", "Deleted Items", false,
     true, kOnAction, PageAccess::Admin},
    {"ticketcategories", "CTicketCategories", MakePage<CTicketCategories>, 1,
     "ticketcategories.orv", "Ticket Categories", false, true, kOnAction, PageAccess::Admin},
    {"editticketcategory", "CTicketCategories", MakePage<CTicketCategories>, 1,
     "editticketcategory.orv", "Edit Ticket Category", false, true, kOnAction, PageAccess::Admin},
    {"ticketsearch", "CTicketSearch", MakePage<CTicketSearch>, 1, "ticketsearch.orv",
     "Ticket Search", false, true, kOnAction},
    {"ticketsearchresults", "CTicketSearch", MakePage<CTicketSearch>, 1, "ticketsearchresults.orv",
     "Ticket Search Results", false, true, kOnAction},
    {"changeticket", "CChangeTicket", MakePage<CChangeTicket>, 1, "changeticket.orv",
     "Move Message", false, false, kOnAction},
    {"newticket", "CNewTicket", MakePage<CNewTicket>, 1, "newticket.orv", "New Ticket", false,
     false, kComposer},
    {"selectcontact", "CNewTicket", MakePage<CNewTicket>, 1, "selectcontact.orv", "Select Contact",
     false, false, kComposer},
    {"PreferenceTicketboxes", "CPreferenceTicketboxes", MakePage<CPreferenceTicketboxes>, 1,
     "PreferenceTicketboxes.orv", "TicketBox Views", false, false, kOnAction},
    {"PreferenceAgents", "CPreferenceAgents", MakePage<CPreferenceAgents>, 1,
     "PreferenceAgents.orv", "Agents Views", false, false, kOnAction},
    {"ticketactions", "CTicketActions", MakePage<CTicketActions>, 1, "ticketactions.orv",
     "Ticket History", true, false, kOnAction},
    {"leftmenu", "CTicketBoxView", MakePage<CTicketBoxView>, 1, "leftmenu.orv", "Left Menu", false,
     false, kOnAction},
    {"unlockticket", "CUnlockTicket", MakePage<CUnlockTicket>, 1, "unlockticket.orv",
     "Unlock Ticket", false, true, kOnAction, PageAccess::Admin},
};

}  // namespace

void RegisterTicketPages(CPageMap& pages) {
    pages.Register(kPages);
}
