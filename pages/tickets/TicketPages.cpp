// The page classes of this area, registered by name: the page table (runtime/PageTable.cpp) says
// which keys each serves.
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

// Lists the page classes of the tickets area in one constant table, which RegisterTicketPages
// hands to the page map. A new page class of this area needs its header included above and a row
// here, or the registration below will not pass it on.
const PageClass kClasses[] = {
    PAGE_CLASS(CTicketBoxView),
    PAGE_CLASS(CTicketList),
    PAGE_CLASS(CCustomTicketBoxViews),
    PAGE_CLASS(CTicketProperties),
    PAGE_CLASS(CTicketHistory),
    PAGE_CLASS(CTicketBox),
    PAGE_CLASS(CTicketBoxHeaders),
    PAGE_CLASS(CTicketBoxOwners),
    PAGE_CLASS(CTicketFields),
    PAGE_CLASS(CColumns),
    PAGE_CLASS(CTicketBoxFooters),
    PAGE_CLASS(CTicketNotes),
    PAGE_CLASS(CTrash),
    PAGE_CLASS(CTicketCategories),
    PAGE_CLASS(CTicketSearch),
    PAGE_CLASS(CChangeTicket),
    PAGE_CLASS(CNewTicket),
    PAGE_CLASS(CPreferenceTicketboxes),
    PAGE_CLASS(CPreferenceAgents),
    PAGE_CLASS(CTicketActions),
    PAGE_CLASS(CUnlockTicket),
};

}  // namespace

// Hands over the table in a single call under PageArea::Tickets. The array's length follows from
// its rows, so adding one needs no change here, and its static storage keeps the rows valid after
// this function returns.
void RegisterTicketPages(CPageMap& pages) {
    pages.RegisterClasses(PageArea::Tickets, kClasses);
}
