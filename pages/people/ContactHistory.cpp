// The contact history: a paged list of the contact's live tickets, newest first, limited for
// agents who are not administrators to the boxes they may view, with read counts per ticket;
// and the delete, take-ownership and escalate actions through the ticket object.
#include "pages/people/ContactHistory.h"

#include <optional>
#include <string>
#include <vector>

#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/Contact.h"
#include "domain/ContactFns.h"
#include "domain/Ticket.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ContactAddressRow.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/TicketXML.h"
#include "pages/people/ContactHistory.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// Returns one of its arguments by reference, so both must outlive the use of the result. A string
// literal passed as the fallback would become a temporary that is gone after the full expression;
// ListTickets keeps its fallbacks static for this reason.
const std::string& Either(const std::string& text, const std::string& empty) {
    return text.empty() ? empty : text;
}

}  // namespace

// Runs either an action on the ticked tickets or the list, not both. The contact for the list
// comes from a posted address when there is one; only without an address is the contact id read.
int CContactHistory::Run(PageEntry_t&) {
    const ActionForm form = kActionForm.Read(*m_request);
    // The actions on the ticked tickets; the list is not shown after them.
    static const CActionMap<CContactHistory, const std::string&> kActions{
        {"delete", &CContactHistory::DeleteTickets},
        {"takeownership", &CContactHistory::TakeOwnership},
        {"escalate", &CContactHistory::EscalateTickets},
    };
    // Find yields a member function pointer, or nothing for an unknown action, which then falls
    // through to the list.
    if (const auto step = kActions.Find(form.action)) {
        (this->*step)(kSelectField.Read(*m_request).ids);
        // Reached only when the action has returned; an exception from a ticket skips it along
        // with the list of taken tickets.
        CXMLChild(PageDoc(), "UpdateAllCounts");
        // Only TakeOwnership sets m_taken, so deleting or escalating adds nothing here.
        if (m_taken) AddTakenTickets(*this, PageDoc(), *m_taken);
        return 0;
    }

    const std::string email = kEmailField.Read(*m_request).email;
    if (!email.empty()) {
        const int contactId = domain::FindContactByEmail(Db(), email.c_str());
        // An address without a contact stops the request, so ListTickets is not called with id 0.
        if (contactId == 0) ORV_THROW(kErrAccessDenied, "Unable to find contact record!", 1, "");
        ListTickets(contactId);
        return 0;
    }
    ListTickets(kRequiredContact.Read(*m_request).contactId);
    return 0;
}

// Checks the right before the query, so an actor without it gets the same refusal whether or not
// the id exists. ListTickets calls this before it reads any ticket.
void CContactHistory::ShowContact(int contactId) {
    m_accessLevel = domain::CContact::Require(Actor(), kAccessView);
    const std::optional<ContactAddressRow> contact = kContact.One(Db(), contactId);
    if (!contact) {
        CORVString text;
        text.Format("Invalid ContactID %d\n", contactId);
        ORV_THROW(kErrInvalid, text, 1, "");
    }
    CXMLDocument& doc = PageDoc();
    CXMLScope element(doc, "Contact");
    element.Attr("ID", contactId).Attr("AccessLevel", m_accessLevel);
    // A contact without a name is shown by its address.
    doc.AddElement("Name", Either(contact->name, contact->email), false, true);
}

void CContactHistory::ListTickets(int contactId) {
    CXMLDocument& doc = PageDoc();
    if (const std::optional<int> view = kViewField.Read(*m_request).view)
        CXMLChild(doc, "TicketBoxView").Attr("ID", *view);
    ShowContact(contactId);

    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    CSqlBuilder slots;
    // The same slots and bound values serve the count and the rows, so both see the same readable
    // tickets. Changing the rule for one statement alone would make the page numbers disagree with
    // the list.
    slots.Integer("top", LastRow()).Fragment("readable", readable);
    // The item count has to be set before WritePageInfo, which writes the paging data.
    SetItemCount(kCount.One(Db(), slots, contactId, readable.Values()).value_or(0));
    WritePageInfo();

    CXMLChild(doc, "TicketBoxItemList")
        .Attr("Type", "ContactHistory")
        .Attr("SortBy", "-1")
        .Attr("SortAscending", "-1");

    const std::vector<TicketRow> rows = kRows.All(Db(), slots, contactId, readable.Values());
    const int32_t agent = SessionAgentID();

    static const std::string kNoSubject = "[No Subject]", kNoContacts = "[No Contacts]";
    // The query starts at the first ticket and stops at LastRow, so earlier pages are read and
    // passed over: for rows 26 to 50 it asks for 50 and skips 25.
    for (size_t n = 1; n <= rows.size(); ++n) {
        if (static_cast<int>(n) < FirstRow()) continue;
        const TicketRow& r = rows[n - 1];
        int unreadMessages = 0, unreadNotes = 0;
        // Placed after the skip, so that unread items are counted only for tickets that are shown.
        CountUnread(r.ticketId, unreadMessages, unreadNotes);
        CXMLScope item(doc, "Item");
        item.Attr("ID", r.ticketId);
        AddTicketBoxNameAttrib("TicketBox", r.boxId);
        AddAgentNameAttrib("Owner", r.ownerId, "");
        item.Attr("Subject", Either(r.subject, kNoSubject))
            .Attr("Contact", Either(r.contacts, kNoContacts));
        // A closed ticket with its tickler set is reported as waiting, under a fixed name. The
        // other tickets keep their stored state and take the name that belongs to it.
        if (r.stateId == kTicketClosed && r.useTickler) {
            item.Attr("State", kTicketWaiting).Attr("StateName", "Closed - Set To Reopen");
        } else {
            item.Attr("State", r.stateId);
            AddTicketStateAttrib("StateName", r.stateId);
        }
        item.Attr("Priority", r.priorityId);
        AddTicketPriorityAttrib("PriorityName", r.priorityId);
        CORVString date;
        GetDateTimeString(r.opened, &date, true, true);
        // A lock held by the viewing agent is sent as 0, so only the locks of other agents show up
        // in the list.
        item.Attr("Date", date.c_str())
            .Attr("LockedBy", r.lockedBy == agent ? 0 : r.lockedBy)
            .Attr("MsgCount", r.msgCount)
            .Attr("NoteCount", r.noteCount)
            .Attr("hasunread", unreadMessages > 0 ? 1 : 0)
            .Attr("unreadcount", unreadMessages)
            .Attr("hasunreadnotes", unreadNotes > 0 ? 1 : 0)
            .Attr("unreadnotecount", unreadNotes);
        AddListedAccessLevel(*this, doc, item.Element(), r.boxId);
    }
}

// The agent's own read marks count, under the same rule as the ticket list's: a message marked
// twice by one agent is still one read message.
void CContactHistory::CountUnread(int ticketId, int& unreadMessages, int& unreadNotes) {
    // The cutoff object is a member, so it is shared by the calls for all rows of the page instead
    // of being set up again per ticket.
    CountUnreadItems(Db(), ticketId, m_cutoff.Rule(*this, SessionAgentID(), false), unreadMessages,
                     unreadNotes);
}

// The lists come from the ticket list's check boxes: a damaged one is refused whole.
void CContactHistory::DeleteTickets(const std::string& ids) {
    // The list is parsed before the loop starts, so no ticket has been deleted when a damaged list
    // is refused. If deleting a ticket throws, the ids after it are not tried.
    for (int id : ParseFormIdList(ids, "selectId")) domain::CTicket(Actor(), id).Delete(true);
}

void CContactHistory::TakeOwnership(const std::string& ids) {
    // The ids are kept in a local list while the tickets are reassigned one by one to the
    // session's agent.
    std::vector<int> taken = ParseFormIdList(ids, "selectId");
    for (int id : taken) domain::CTicket(Actor(), id).Reassign(SessionAgentID());
    // Set only after the whole loop, so Run does not report tickets as taken when one of them
    // failed. The move empties the local list, which is why it comes last.
    m_taken = std::move(taken);
}

void CContactHistory::EscalateTickets(const std::string& ids) {
    // Each ticket gets an object of its own built with the actor, as in the other two actions, so
    // the work is done under that actor's name.
    for (int id : ParseFormIdList(ids, "selectId")) domain::CTicket(Actor(), id).Escalate();
}
