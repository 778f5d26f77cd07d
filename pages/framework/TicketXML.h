// The "Ticket" element of a page: a domain ticket's row with the names the page's caches give
// its box, priority, state, owner, lock holder and category; and what the lists of tickets say of
// each ticket and of the tickets an action handed to the agent.
#pragma once

#include <vector>

namespace domain {
class CTicket;
}
class CXMLDataClass;
class CXMLDocument;

// Adds the element as a child of doc's current element. A reopened ticket shows as open, and its
// row reads as open from then on, so that the lists written after the element agree with it.
// The acting agent's own lock shows as free. "MayDelete" says whether he may delete the ticket
// (from its row's box).
void AddTicketElement(CXMLDataClass& page, CXMLDocument& doc, domain::CTicket& ticket);

// "AccessLevel" on a listed ticket (the element at index item): the agent's level on its box, by
// which a list offers only the actions he may take on it (deleting takes the highest).
void AddListedAccessLevel(CXMLDataClass& page, CXMLDocument& doc, int item, int ticketBoxID);

// "TakenTickets" under doc's current element: the tickets the agent has just made his own, and in
// "Box" the name of his box of tickets where they now are, so that the page can say where they
// went.
void AddTakenTickets(CXMLDataClass& page, CXMLDocument& doc, const std::vector<int>& ids);
