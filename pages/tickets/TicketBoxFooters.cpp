// The footer flavour of the versioned ticket-box texts.
#include "pages/tickets/TicketBoxFooters.h"

#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"

namespace {

// Supplies the page names, table, column and message strings that set footers apart, and hands
// them to CTicketBoxTextPage along with the request. The strings are matched to
// TicketBoxTextKind_t by position, so their order must follow that type.
const TicketBoxTextKind_t kFooters{"ticketboxfooters",
                                   "editticketboxfooter",
                                   "TicketBoxFooters",
                                   "FooterID",
                                   "Footer",
                                   "FOOTERTEXT",
                                   "TicketBoxFooter",
                                   "TicketBox Footer names must be unique",
                                   "New Ticket Box Footer",
                                   "TicketBoxFooters"};

}  // namespace

CTicketBoxFooters::CTicketBoxFooters(CISAPIData* request) : CTicketBoxTextPage(request, kFooters) {}

// Needs a request whose m_cache is set. Returns a reference, so what the caller does to the list
// acts on that cache itself.
CCachedList& CTicketBoxFooters::CachedList() {
    return m_request->m_cache->m_TicketBoxFooters;
}
