// The header flavour of the versioned ticket-box texts.
#include "pages/tickets/TicketBoxHeaders.h"

#include "pages/framework/ListCache.h"
#include "runtime/ISAPIData.h"

namespace {

// Describes headers to the shared CTicketBoxTextPage as a row of strings, and picks the cached
// list that belongs to them. Position alone gives each string its role: "HeaderID" must stay
// fourth and "HEADERTEXT" sixth.
const TicketBoxTextKind_t kHeaders{"ticketboxheaders",
                                   "editticketboxheader",
                                   "TicketBoxHeaders",
                                   "HeaderID",
                                   "Header",
                                   "HEADERTEXT",
                                   "TicketBoxHeader",
                                   "TicketBox Header names must be unique",
                                   "New Ticket Box Header",
                                   "TicketBoxHeaders"};

}  // namespace

CTicketBoxHeaders::CTicketBoxHeaders(CISAPIData* request) : CTicketBoxTextPage(request, kHeaders) {}

// Follows m_request and then m_cache, so both must be set before the call. The list stays owned by
// the cache, and the caller gets no copy.
CCachedList& CTicketBoxHeaders::CachedList() {
    return m_request->m_cache->m_TicketBoxHeaders;
}
