// CNewTicket: opening, completing and contact choice of hand-made tickets. The page object is
// the new ticket itself; the row it inserts on opening stays unsaved until the form is posted.
#include "pages/tickets/NewTicket.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

#include "db/Statement.h"
#include "domain/Contact.h"
#include "domain/ContactFns.h"
#include "domain/ContactLock.h"
#include "domain/TicketFieldFns.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketNote.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Utf8.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ContactAddressRow.h"
#include "pages/tickets/ChangeTicket.h"
#include "pages/tickets/NewTicket.sql.h"
#include "pages/tickets/TicketFieldValue.h"
#include "pages/tickets/TicketNotes.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"

namespace {

// Throws with a numbered text and the name of the form field at fault. Being noreturn, it lets the
// checks in ReadForm stand as plain statements with no return after them.
[[noreturn]] void Invalid(unsigned int textId, const char* field) {
    ORV_THROW(kErrRequiredValue, CORVString(textId), 0, field);
}

[[noreturn]] void ContactFailed() {
    ORV_THROW(kErrContact, CORVString(241u), 1, "");
}

}  // namespace

// Serves three requests: the contact choice, the posted form and the opening of the dialog.
// Opening already inserts a ticket row, and its id goes to the browser; the posted form brings
// that id back to be completed.
int CNewTicket::Run(PageEntry_t& entry) {
    if (entry.variant.As<variants::NewTicket>() == variants::NewTicket::SelectContact) {
        m_name = kContactNameForm.Read(*m_request).name;
        ListContactsByName(true);
        return 0;
    }
    if (m_request->IsXMLRequest()) {
        // The presence of a message id chooses the path, not its value.
        if (kMessageSwitch.Read(*m_request).messageId)
            CreateFromMessage();
        else
            CreateFromScratch();
        return 0;
    }

    const DialogForm dialog = kDialogForm.Read(*m_request);
    if (dialog.type == "phone") m_phone = 1;
    if (dialog.copy == 1) m_copy = 1;
    // Must run before Insert below: when the dialog starts from a message, this loads the source
    // ticket into m_ticket, and Insert then writes the new row from that object.
    GenerateDefaults();

    CXMLDocument& doc = PageDoc();
    ListAgentNames(kAccessAssign, 0);
    // The child position is the "AgentNames" element just written; the "nobody" choice goes first,
    // and leaving it again puts the next lists after it.
    if (doc.GetTagName(doc.GetChild()) == "AgentNames" && doc.EnterElement()) {
        // Tells whether the list has an agent to put the new entry in front of; in an empty list
        // the entry is simply added.
        const bool any = doc.FindChildElement("Agent");
        doc.AddElement("Agent", nullptr, any, true);
        doc.SetAttribute(doc.GetChild(), "ID", 0);
        doc.SetAttribute(doc.GetChild(), "Name", CORVString(235u).c_str());
        doc.LeaveElement();
    }
    ListAccessibleTicketBoxNames(kAccessAssign, doc, 0);
    ListTicketPriorities();
    ListCategories();

    m_ticket.Insert();
    doc.AddElement("Ticket", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "ID", m_ticket.Id());
    doc.SetAttribute(doc.GetChild(), "IsPhone", m_phone);
    doc.SetAttribute(doc.GetChild(), "IsCopy", m_copy);
    return 0;
}

void CNewTicket::ListCategories() {
    ListAllTicketCategories(PageDoc());
}

// Writes the values the dialog starts with. With a message they come from the ticket that holds
// it, otherwise from the view the agent came from.
void CNewTicket::GenerateDefaults() {
    CXMLDocument& doc = PageDoc();
    if (const std::optional<int> messageId = kMessageSwitch.Read(*m_request).messageId) {
        const std::string type = kDefaultsForm.Read(*m_request).messageType;
        // Two levels of optional: the outer one is empty when no message row was found, the inner
        // one when the row names no ticket. Both count as a lost message.
        const std::optional<std::optional<int32_t>> ticketId =
            (type == "inbound" ? kInboundTicket : kOutboundTicket).One(Db(), *messageId);
        if (!ticketId || !*ticketId)
            ORV_THROW(kTicketFailure, "The message no longer exists", 1, "");
        m_ticket.SetId(**ticketId);
        m_ticket.Query();
        {
            CXMLScope defaults(doc, "Default");
            defaults.Attr("TicketBox", Row().TicketBoxID)
                .Attr("TicketCategory", Row().TicketCategoryID)
                .Attr("Owner", Row().OwnerID)
                .Attr("Priority", Row().PriorityID);
            doc.AddElement("Subject", Row().Subject.c_str(), false, true);
        }
        // Insert writes the object as the source ticket's copy: a new id, never the old one.
        m_ticket.SetId(0);
    } else {
        ViewRow view;
        // A missing, zero, negative or unknown view id leaves view at the defaults of ViewRow, so
        // the dialog still opens.
        const int viewId = kViewSwitch.Read(*m_request).viewId.value_or(0);
        if (viewId > 0) view = kView.One(Db(), viewId).value_or(ViewRow());
        CXMLChild(doc, "Default")
            .Attr("TicketBox", view.ticketBoxId)
            .Attr("Owner", view.agentBoxId)
            .Attr("Priority", 3);
    }
    ListFieldSettings();
}

// The field settings go into the request's script document, not into the page document that takes
// the other lists.
void CNewTicket::ListFieldSettings() {
    CXMLDocument& data = m_request->m_scriptDoc;
    data.AddElement("DATA");
    AddTicketFieldBoxSettings(Db(), data);
}

// Moves the posted form into the object and checks it on the way. The ticket id is replaced and
// Row() is overwritten field by field, so whatever the row held before and the form does not set,
// such as the source ticket's dates, stays in place.
void CNewTicket::ReadForm(bool fromMessage) {
    CISAPIData& r = *m_request;
    const TicketForm form = kTicketForm.Read(r);
    m_ticket.SetId(form.ticketId);
    m_name = form.name;
    m_email = form.email;
    m_noteText = form.note;
    m_closeTicket = form.closeTicket;

    if (form.subject.empty()) Invalid(236, "subject");
    // A ticket made from a message skips these checks, because that path neither looks up nor
    // creates a contact from the name and address.
    if (!fromMessage) {
        if (m_name.empty() && m_email.empty()) Invalid(237, "name");
        // The limit counts characters, not bytes: 200 two-byte characters take 400 bytes and still
        // pass.
        if (Utf8Length(m_name) > 255) Invalid(238, "name");
        if (Utf8Length(m_email) > 255) Invalid(239, "email");
        if (!m_email.empty() && !CORVString(m_email).IsValidEmailAddress()) Invalid(240, "email");
    }
    Row().Subject = form.subject;
    Row().TicketBoxID = form.box;
    Row().TicketCategoryID = form.category;
    Row().OwnerID = form.owner;
    Row().PriorityID = form.priority;
    // Zero stands for "no contact chosen" and sends CreateFromScratch to FindOrCreateContact;
    // negative values are folded into it.
    m_contactId = form.contact > 0 ? form.contact : 0;
    if (form.phone == 1) m_phone = 1;
    if (form.copy == 1) m_copy = 1;

    Row().UseTickler = form.useTickler != 0;
    if (Row().UseTickler) {
        // The date takes the day only: the time of a date the row already holds stays.
        TIMESTAMP_STRUCT reopen = Row().TicklerDateToReopen.value_or(TIMESTAMP_STRUCT{});
        // If the row holds 14:30 on some day and the form names another day, the result is that
        // other day at 14:30. Without an earlier date the time is midnight.
        CORVString(kTicklerForm.Read(r).date).GetDate(reopen);
        Row().TicklerDateToReopen = reopen;
        // A ticket with a reopen date waits closed until then.
        m_closeTicket = 1;
    }

    m_fields.clear();
    // Needs the posted box already in Row(): the fields read are those of the new ticket's box,
    // not of the box the dialog opened with.
    for (int32_t fieldId : kBoxFields.All(Db(), Row().TicketBoxID)) {
        FieldValue_t& field = m_fields.emplace_back(kFieldForm.Read(r, fieldId));
        field.fieldId = fieldId;
    }
}

// The ticket id comes from the form and could name any ticket, so the stored row is read again.
// Row() would not do for this check, since its OwnerID is already the owner chosen in the form,
// not the one in the database.
void CNewTicket::RequireOwnUnsavedTicket() {
    const std::optional<TicketsRow> row = m_ticket.ReadRow();
    if (!row || row->IsDeleted != kTicketUnsaved || row->OwnerID != SessionAgentID())
        ORV_THROW(kTicketFailure, "Unable to update ticket, the ticket does not exist", 1, "");
}

// Checks the posted box, category and owner, so it has to follow ReadForm. A ticket for nobody,
// with OwnerID 0, needs no right on an agent.
void CNewTicket::RequireCreateRights() {
    RequireAccess(kObjectTicketBox, Row().TicketBoxID, kAccessChange);
    RequireAccess(kObjectTicketCategory, Row().TicketCategoryID, kAccessChange);
    if (Row().OwnerID > 0) RequireAccess(kObjectAgent, Row().OwnerID, kAccessAssign);
}

// The checks come before the first write. The contact is attached before SaveTicket, so a failure
// there leaves the ticket unsaved.
void CNewTicket::CreateFromScratch() {
    ReadForm(false);
    RequireCreateRights();
    RequireOwnUnsavedTicket();
    // False means the browser has been asked to choose a contact. The ticket is still unsaved, so
    // the same id can be posted again with the choice.
    if (m_contactId == 0 && !FindOrCreateContact()) return;

    if (domain::AddTicketContact(Db(), m_contactId, m_ticket.Id(), true) != 0) ContactFailed();
    SaveTicket();
    const int agent = SessionAgentID();
    // Runs after SaveTicket and takes the state from the row; CreateFromMessage writes its entry
    // before saving and has to derive the state itself.
    domain::AddTicketHistoryCreated(Db(), m_ticket.Id(), agent, 0, Row().TicketStateID,
                                    Row().TicketBoxID, Row().OwnerID, Row().PriorityID,
                                    Row().TicketCategoryID);
    if (m_ticket.IsActivityEnabled(kActivityCreatedTicket))
        m_ticket.LogAgentActivity(agent, kActivityCreatedTicket, m_ticket.Id(), Row().TicketBoxID,
                                  0);
    WriteNote();
    AddRefresh();
}

void CNewTicket::WriteNote() {
    // A phone ticket gets its note even without text, since the note carries the times of the
    // call.
    if (!m_phone && m_noteText.empty()) return;
    TicketNotesRow note;
    note.AgentID = SessionAgentID();
    note.DateCreated = Row().DateCreated;
    note.Note = m_noteText;
    if (m_phone) {
        const CallForm call = kCallForm.Read(*m_request);
        note.IsVoipNote = true;
        note.ElapsedTime = call.elapsed;
        note.StartTime = CTicketNotes::ParseCallTime(call.start, "timestart");
        note.StopTime = CTicketNotes::ParseCallTime(call.stop, "timestop");
        // Set by now: either the form named the contact or FindOrCreateContact stored it.
        note.ContactID = m_contactId;
    }
    domain::CTicketNote::Add(Actor(), m_ticket, note).MarkRead(true);
}

// Adds "Refresh" when the view the browser came from would list the new ticket. Without a view id
// nothing is added.
void CNewTicket::AddRefresh() {
    const std::optional<int> given = kViewSwitch.Read(*m_request).viewId;
    if (!given) return;
    const int viewId = *given;
    ViewRow view;
    if (viewId >= 1) {
        const std::optional<ViewRow> stored = kView.One(Db(), viewId);
        if (!stored) {
            CORVString text;
            text.Format("Invalid TicketboxViewID (%d)", viewId);
            ORV_THROW(kTicketFailure, text, 1, "");
        }
        view = *stored;
    } else {
        // The list of one ticket box, showing owned and closed tickets.
        view.ticketBoxId = -viewId;
        view.showOwned = true;
        view.showClosed = true;
    }
    // An agent's view goes by owner alone, whatever the box. A box view needs the same box and,
    // unless it shows owned tickets, a ticket without owner. In the list of box 12, a ticket of
    // box 12 owned by agent 5 counts as shown because showOwned was set above.
    bool shown = view.agentBoxId > 0 ? Row().OwnerID == view.agentBoxId
                                     : Row().TicketBoxID == view.ticketBoxId &&
                                           (view.showOwned || Row().OwnerID == 0);
    shown = shown && (view.showClosed || m_closeTicket == 0);
    if (shown) PageDoc().AddElement("Refresh", nullptr, false, true);
}

// Leaves the contact in m_contactId and returns true, or returns false when contacts of that name
// exist and the agent must choose. An address takes precedence: with one given, the name is not
// searched.
bool CNewTicket::FindOrCreateContact() {
    const unsigned char level = domain::CContact::Require(Actor(), kAccessView);
    // Held across both the search and the creation, so two requests for the same new address
    // cannot both find nothing and each create a contact.
    domain::CContactLock lock;  // 1792 when another request keeps it
    auto create = [&](const char* address) {
        // Viewing rights are enough to reuse a contact; change rights are demanded only when one
        // has to be created.
        if (level < kAccessChange) domain::CContact::Require(Actor(), kAccessChange);
        m_contactId = domain::CreateContact(Db(), address, m_name.c_str());
        if (m_contactId <= 0) ContactFailed();
    };
    if (!m_email.empty()) {
        m_contactId = domain::FindContactByEmail(Db(), m_email.c_str());
        // Even a single match is left to the agent, since an equal name does not prove that it is
        // the same person.
        if (m_contactId == 0) create(m_email.c_str());
    } else if (ListContactsByName(false) > 0) {
        CXMLDocument& doc = PageDoc();
        CXMLScope results(doc, "postresults");
        doc.AddElement("complete", "SelectContact", false, true);
        return false;
    } else {
        create("");
    }
    lock.Release();
    return true;
}

// With writeXml false it only counts the matches and leaves the page untouched. With true it
// writes one "Contact" per row, told apart by id and address, as the name is the one searched for.
int CNewTicket::ListContactsByName(bool writeXml) {
    // The list shows contacts' addresses: the same right as reading contacts.
    if (writeXml) domain::CContact::Require(Actor(), kAccessView);
    const std::vector<ContactAddressRow> contacts = kContactsNamed.All(Db(), m_name);
    if (!writeXml) return static_cast<int>(contacts.size());
    CXMLDocument& doc = PageDoc();
    for (const ContactAddressRow& c : contacts) {
        CXMLScope contact(doc, "Contact");
        contact.Attr("ID", c.id);
        CXMLChild(doc, "Name").Text(m_name, true);
        CXMLChild(doc, "Email")
            .Text(c.email.empty() ? "[No default email address defined]" : c.email, true);
    }
    return static_cast<int>(contacts.size());
}

// Order matters throughout: m_ticket is first the source ticket and becomes the new one when
// ReadForm sets the posted id. Loading the source after ReadForm would overwrite the form's
// values.
void CNewTicket::CreateFromMessage() {
    const MessageForm message = kMessageForm.Read(*m_request);

    // The object holds the source ticket first: the new ticket keeps its dates.
    CChangeTicket change(m_request);
    change.SetMessage(message.messageId, message.type == "inbound");
    const int sourceId = change.FindSourceTicket();
    m_ticket.SetId(sourceId);
    m_ticket.Query();

    ReadForm(true);
    RequireCreateRights();
    RequireOwnUnsavedTicket();
    // Taking a message out of its ticket takes the right to delete from that ticket's box.
    domain::CTicket(Actor(), sourceId).RequireDelete(true);
    m_ticket.Lock(false);

    const int agent = SessionAgentID();
    // SaveTicket has not run yet, so the state for the history comes from m_closeTicket, not from
    // the row.
    domain::AddTicketHistoryCreated(Db(), m_ticket.Id(), agent, 0,
                                    m_closeTicket ? kTicketClosed : kTicketOpen, Row().TicketBoxID,
                                    Row().OwnerID, Row().PriorityID, Row().TicketCategoryID);
    if (m_ticket.IsActivityEnabled(kActivityCreatedTicket))
        m_ticket.LogAgentActivity(agent, kActivityCreatedTicket, m_ticket.Id(), Row().TicketBoxID,
                                  0);

    change.SetNewDestination(m_ticket.Id());
    if (m_copy)
        change.CopyMessage();
    else
        change.MoveThread();
    // Has to follow the copy or move, when the messages are in their final tickets. Both tickets
    // are synchronised, as a move can change the contacts of either.
    domain::SyncTicketContacts(Db(), sourceId);
    domain::SyncTicketContacts(Db(), m_ticket.Id());
    SaveTicket();

    // No call data is read on this path, so an empty text means no note.
    if (!m_noteText.empty()) {
        TicketNotesRow note;
        note.AgentID = agent;
        note.DateCreated = Row().DateCreated;
        note.Note = m_noteText;
        domain::CTicketNote::Add(Actor(), m_ticket, note);
    }
    change.GenerateViewXML(m_ticket.Id(), message.viewId, message.showDest == "true");
}

// Shared last step of both creation paths. The custom values are those ReadForm collected for the
// chosen box, written one field at a time after the ticket itself.
void CNewTicket::SaveTicket() {
    m_ticket.SaveNew(m_closeTicket != 0);
    for (const FieldValue_t& field : m_fields)
        domain::SetTicketFieldValue(Db(), m_ticket.Id(), field.fieldId, field.value);
}
