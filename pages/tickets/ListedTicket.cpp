/*
 * Turns ticket data into the texts and XML attributes of a listed ticket, and applies one chosen
 * action to the posted selection. The Listed helpers return text, while the Add helpers write to
 * an item the caller has already created in the document. Missing values become visible
 * placeholder texts, not empty attributes. The helpers keep no state between calls.
 */
#include "pages/tickets/ListedTicket.h"

#include <cstdarg>
#include <vector>

#include "domain/Actor.h"
#include "domain/Ticket.h"
#include "foundation/DebugLog.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/DateText.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/tickets/ListedTicket.sql.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr unsigned kTextNullDate = 9;
constexpr unsigned kTextUnknownAgent = 235;

}  // namespace

std::string ListedDate(const std::optional<TIMESTAMP_STRUCT>& date) {
    CORVString text;
    if (!date)
        text.LoadString(kTextNullDate);
    else
        GetDateTimeString(date, &text, true, true);
    return text.c_str();
}

std::string ListedOwner(CXMLDataClass& page, int agentID) {
    std::string owner;
    if (agentID == 0)
        owner = "-- NONE --";
    else if (!page.GetAgentName(agentID, owner))
        owner = CORVString(kTextUnknownAgent).c_str();
    return owner;
}

void AddListedSubject(CXMLDocument& doc, int item, const std::string& subject,
                      const std::string& contacts) {
    doc.SetAttribute(item, "Subject", subject.empty() ? "[No Subject]" : subject);
    doc.SetAttribute(item, "Contact", contacts.empty() ? "[No Contacts]" : contacts);
}

// Both conditions must hold for the special text. A closed ticket with a tickler and reopenState 3
// gets State 3 with "Closed - Set To Reopen"; an open ticket with a tickler keeps its own state
// and name.
void AddListedState(CXMLDataClass& page, CXMLDocument& doc, int item, int state, bool useTickler,
                    int reopenState) {
    if (state == kTicketClosed && useTickler) {
        doc.SetAttribute(item, "State", reopenState);
        doc.SetAttribute(item, "StateName", "Closed - Set To Reopen");
    } else {
        doc.SetAttribute(item, "State", state);
        page.AddTicketStateAttrib("StateName", state);
    }
}

// The flags follow from the counts: 3 messages and 0 notes give hasunread 1, unreadcount 3,
// hasunreadnotes 0 and unreadnotecount 0.
void AddUnreadAttributes(CXMLDocument& doc, int item, int messages, int notes) {
    doc.SetAttribute(item, "hasunread", messages > 0 ? 1 : 0);
    doc.SetAttribute(item, "unreadcount", messages);
    doc.SetAttribute(item, "hasunreadnotes", notes > 0 ? 1 : 0);
    doc.SetAttribute(item, "unreadnotecount", notes);
}

// The tickets are handled in the order of the form. An exception on one ends the loop, so later
// tickets stay untouched and the caller gets no ids, though earlier ones have already been through
// their change.
std::vector<int> ChangeSelectedTickets(CISAPIData* request, domain::CActor& actor,
                                       SelectedChange change) {
    const std::vector<int> ids = kSelectionForm.Read(*request).ids;
    for (int id : ids) {
        domain::CTicket ticket(actor, id);
        switch (change) {
            case SelectedChange::Delete:
                ticket.Delete(true);
                break;
            case SelectedChange::TakeOwnership:
                ticket.Reassign(actor.AgentId());
                break;
            case SelectedChange::Escalate:
                ticket.Escalate();
                break;
            case SelectedChange::Unlock:
                ticket.ForceUnlock();
                break;
        }
    }
    return ids;
}

void ListLog(const char* format, ...) {
    CORVString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    TheDebugLog().Write(text.c_str());
}
