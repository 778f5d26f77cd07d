// The "Ticket" element of a page: a domain ticket's row with the names the page's caches give
// its box, priority, state, owner, lock holder and category.
#pragma once

namespace domain {
class CTicket;
}
class CXMLDataClass;
class CXMLDocument;

// Adds the element as a child of doc's current element. A reopened ticket shows as open, and its
// row reads as open from then on, so that the lists written after the element agree with it.
// The acting agent's own lock shows as free.
void AddTicketElement(CXMLDataClass& page, CXMLDocument& doc, domain::CTicket& ticket);
