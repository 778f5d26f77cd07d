// What the alert pages share: event names from the reference cache, the ticket-box list with
// its "any box" choice, address fields of the posted forms and the duplicate-subscription error.
#pragma once

#include <cstddef>
#include <string>

class CISAPIData;
class CListCache;
class CXMLDocument;

// The cached description of the event, "Unknown" when it is not cached.
std::string AlertEventName(CListCache& cache, int eventId);
// "TicketBoxNames" as a child of the current element, led by the choice ID 0 "Any TicketBox".
void AppendTicketBoxNamesWithAny(CListCache& cache, CXMLDocument& doc);
[[noreturn]] void ThrowDuplicateAlert();

// The body of an alert as the alert view shows it: ticket lines of the ticket events become
// links to the ticket's history, a report alert gets a link to its results, and text that came
// from mail is passed through the HTML allow-list first.
std::string AlertDisplayBody(int eventId, int ticketId, const std::string& body);
