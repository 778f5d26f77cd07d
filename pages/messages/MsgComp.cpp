// The composer window. Opening prepares the reply (body, subject, addresses) on the server and
// keeps the ticket's edit lock until the window saves, sends or closes; saving writes the
// message, the ticket changes, contacts, history and the engine queue row in one transaction.
#include "pages/messages/MsgComp.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/ArchivedMessage.h"
#include "domain/Attachment.h"
#include "domain/AttachmentLinks.h"
#include "domain/Composer.h"
#include "domain/ReplyText.h"
#include "foundation/AttachFns.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/DateText.h"
#include "pages/framework/TicketXML.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/MsgComp.sql.h"
#include "pages/messages/MsgCompFront.h"
#include "pages/messages/MsgCompLists.h"
#include "pages/messages/ViewMsg.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/SessionManager.h"
#include "runtime/UploadProgress.h"

namespace {

// The composer's action for each of its pages, in the order of variants::MsgComp.
constexpr CMsgComp::Action kOpenActions[] = {CMsgComp::kNew,       CMsgComp::kReply,
                                             CMsgComp::kReply,     CMsgComp::kForward,
                                             CMsgComp::kSendAgain, CMsgComp::kSendDraft};
// Run indexes the table with the page's variant value, so a page added to the enum without an
// entry here would read past its end. The assert checks the count only; the order still has to be
// kept by hand.
static_assert(std::size(kOpenActions) == static_cast<size_t>(variants::MsgComp::SendDraft) + 1);

// A source message not loaded (IsDeleted 2), dated now.
InboundMessagesRow UnloadedInbound() {
    InboundMessagesRow row;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    row.EmailDateTime = row.DateReceived = now;
    row.IsDeleted = 2;
    row.VirusScanStateID = domain::StoredScanState(ScanState::NotScanned);
    row.PriorityID = kPriorityNormal;
    return row;
}

// The unsaved message a window starts on: a text message by the agent, dated now, not queued.
OutboundMessagesRow NewOutbound(int agentId) {
    OutboundMessagesRow row;
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    row.EmailDateTime = now;
    row.MediaType = "text";
    row.IsDeleted = 2;
    row.OutboundMessageTypeID = 1;
    row.OutboundMessageStateID = kOutboundNotQueued;
    row.PriorityID = kPriorityNormal;
    row.AgentID = agentId;
    return row;
}

}  // namespace

// Both message objects start on placeholder rows, because a window uses one of them at most as its
// source and later code still reads and clears fields of the other.
CMsgComp::CMsgComp(CISAPIData* request)
    : CXMLDataClass(request),
      m_ticket(Actor(), 0),
      m_inbound(Actor(), UnloadedInbound()),
      m_outbound(Actor(), NewOutbound(SessionAgentID())) {
    // The agent goes on writing after this request has ended, so the lock must outlast the ticket
    // object. A save or ReleaseTicketLock ends it.
    m_ticket.SetKeepLock(true);
}

// One entry point serves three requests: the release of a closing window, the opening of the
// window, and an XML post that saves. The release is tested first because it needs neither the
// page variant nor a source message.
int CMsgComp::Run(PageEntry_t& entry) {
    CISAPIData& r = *m_request;
    if (kReleaseSwitch.Read(r).release) {
        ReleaseTicketLock();
        return 0;
    }
    // ReplyAll shares kReply with Reply in the table, so only m_replyToAll keeps the two apart
    // afterwards.
    const variants::MsgComp opened = entry.variant.As<variants::MsgComp>();
    m_action = kOpenActions[static_cast<size_t>(opened)];
    m_replyToAll = opened == variants::MsgComp::ReplyAll;
    // The type is read only along with an id, and a posted id may be 0. That is why later code
    // tests m_sourceInbound together with m_sourceId != 0 before treating the inbound row as the
    // message.
    if (const std::optional<int> source = kSourceForm.Read(r).sourceId) {
        m_sourceId = *source;
        m_sourceInbound = kSourceTypeForm.Read(r).type == "inbound";
    }
    if (!r.IsXMLRequest()) {
        Open();
        return 0;
    }

    // ReadForm fills m_form and m_newTicket, on which every step below depends, so it has to run
    // first.
    ReadForm();
    // A keep comes as the window goes: one that lost the race with the window's own Send or
    // Leave finds nothing left to keep, and nobody reads its answer.
    if (m_form.Keep() && !domain::CComposer(Actor()).OpenInWindow(m_form)) return 0;
    m_ticket.SetId(m_form.ticketId);
    m_ticket.Lock(true);
    // The refresh rule compares the choices with the ticket as stored before this save.
    if (!m_newTicket) m_ticket.Query();
    CMsgCompFront front(*this, *m_request);
    domain::CComposer composer(Actor(), &front);
    const domain::ComposeSource source{m_action, m_sourceId, m_sourceInbound};
    const bool refresh = composer.RefreshesView(
        m_form, source, m_newTicket,
        {m_ticket.Row().OwnerID, m_ticket.Row().TicketStateID, m_ticket.Row().TicketBoxID});
    const domain::CComposer::Saved saved = composer.Save(m_form, source, m_newTicket);
    // The composer tells the agent where the message went.
    if (saved.queued) CXMLChild(PageDoc(), "Queued").Attr("Approval", saved.approval ? 1 : 0);
    if (refresh) CXMLChild(PageDoc(), "RefreshView");
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Opening

void CMsgComp::Open() {
    CISAPIData& r = *m_request;
    // The ticket of a reply, forward, send-again or draft is known only from the loaded message,
    // so the lock has to follow LoadSource.
    if (m_action != kNew) {
        LoadSource();
        m_ticket.Lock(true);
    } else {
        if (const std::optional<int> ticketId = kTicketSwitch.Read(r).ticketId) {
            m_ticket.SetId(*ticketId);
            m_ticket.Query();
            m_ticket.Lock(true);
        } else {
            // A new message without a ticket gets one at once, because the unsaved message row
            // inserted below needs a ticket id. m_newTicket remembers this for the page's output.
            m_ticket.Insert();
            m_newTicket = true;
        }
    }
    // A draft is edited in its own row. Each other action gets a fresh unsaved row, so the source
    // message stays as it was.
    if (m_action != kSendDraft) {
        const int newId = domain::COutboundMessage(Actor(), NewOutbound(SessionAgentID()))
                              .InsertUnsaved(m_ticket.Id());
        m_sourceInboundId = m_inbound.Row().InboundMessageID;
        // The loaded source turns into the new message by changing its id alone; body, subject and
        // addresses stay as prepared. Replying to inbound message 70 with new row 912 leaves
        // InboundMessageID at 912 and m_sourceId at 70, and both are needed further down.
        if (m_sourceInbound && m_sourceId != 0)
            m_inbound.Row().InboundMessageID = newId;
        else
            m_outbound.Row().OutboundMessageID = newId;
        if (m_action == kNew) m_outbound.Row().PriorityID = 3;
    }
    // This repeats the choice made above, and for a draft it gives the draft's own id.
    const int newId = m_sourceInbound && m_sourceId != 0 ? m_inbound.Row().InboundMessageID
                                                         : m_outbound.Row().OutboundMessageID;
    // Forwarding and sending again carry the source's attachments along. A reply passes its quoted
    // body to LinkCidAttachments instead, which ties the files to the new id.
    if (m_action == kForward || m_action == kSendAgain) {
        CopyAttachments();
    } else if (m_action == kReply) {
        const char* body =
            m_sourceInbound ? m_inbound.Row().Body.c_str() : m_outbound.Row().Body.c_str();
        domain::LinkCidAttachments(Db(), body ? body : "", m_sourceId, m_sourceInbound, newId,
                                   m_archiveId);
    }
    // Only a waiting message opened as the draft itself can leave the approval queue here; for
    // the other actions the outbound object already carries the fresh unsaved row.
    OutboundMessagesRow& outbound = m_outbound.Row();
    if (m_action == kSendDraft && outbound.OutboundMessageStateID == kOutboundAwaitingApproval &&
        outbound.AgentID != SessionAgentID()) {
        // Opening is not a posted form: there is no approver's note.
        m_outbound.Return("");
        // GenerateXML writes the page from this row, so it has to show the state after the return.
        outbound.OutboundMessageStateID = kOutboundNotQueued;
    }
    GenerateXML();
}

// Turns the stored message into the text the window starts with: load, quote, prefix the subject,
// settle the addresses, then find the ticket. It changes the rows in memory, and Open gives them
// their new id afterwards.
void CMsgComp::LoadSource() {
    if (m_sourceId == 0) return;
    if (m_sourceInbound)
        m_inbound.Row().InboundMessageID = m_sourceId;
    else
        m_outbound.Row().OutboundMessageID = m_sourceId;
    m_archiveId = kArchiveForm.Read(*m_request).archiveId.value_or(m_archiveId);
    // An archived message is read through its archive id; otherwise the row's own id, set just
    // above, drives the query.
    if (m_archiveId != 0) {
        LoadArchivedMessage(Db(), m_archiveId, m_sourceInbound, m_inbound, m_outbound, m_ticket);
    } else if (m_sourceInbound) {
        m_inbound.Query();
    } else {
        m_outbound.Query();
    }
    // Quoting has to come before the subject and address changes below, because the quote takes
    // Subject, To and Cc from the same row. Done later, it would show the prefixed subject and the
    // emptied Cc.
    if (m_sourceInbound)
        QuoteInbound();
    else
        QuoteOutbound();
    AddSubjectPrefix();
    // Reply-to-all works out its recipients from the source's lists, while a plain reply or a
    // forward drops the copies. Send-again and draft match neither branch and keep their
    // addresses.
    if (m_replyToAll) {
        ReplyToAll();
    } else if (m_action == kForward || m_action == kReply) {
        m_inbound.Row().EmailCc.clear();
        if (!m_sourceInbound) {
            m_outbound.Row().EmailCc.clear();
            m_outbound.Row().EmailBcc.clear();
        }
    }
    // An answer or forward starts at priority 3 whatever the source had; send-again and draft keep
    // the stored priority.
    if (m_action != kSendAgain && m_action != kSendDraft) {
        m_inbound.Row().PriorityID = 3;
        m_outbound.Row().PriorityID = 3;
    }
    // The ticket id comes from whichever row was loaded, so this cannot move above the load.
    m_ticket.SetId(m_sourceInbound ? m_inbound.Row().TicketID : m_outbound.Row().TicketID);
    m_ticket.Query();
}

namespace {
// A template, because the inbound and outbound rows are separate types that share these field
// names.
template <class Row>
void QuoteInto(Row& m, bool withHeader) {
    // Without a header the date is not used, so it is left empty. Forward and reply ask for the
    // header; send-again and draft do not.
    const std::string sent = withHeader ? DateAndTimeText(m.EmailDateTime) : "";
    m.Body = domain::QuoteBody(m.EmailFrom, sent, m.EmailTo, m.EmailCc, m.Subject, m.Body,
                               IsHtmlMessage(m.MediaSubType), withHeader);
}
}  // namespace

void CMsgComp::QuoteInbound() {
    QuoteInto(m_inbound.Row(), m_action == kForward || m_action == kReply);
}

void CMsgComp::QuoteOutbound() {
    QuoteInto(m_outbound.Row(), m_action == kForward || m_action == kReply);
}

// Send-again and draft keep their subject unchanged. The flag passed to PrefixSubject tells a
// forward from a reply.
void CMsgComp::AddSubjectPrefix() {
    if (m_action != kForward && m_action != kReply) return;
    std::string& subject = m_sourceInbound ? m_inbound.Row().Subject : m_outbound.Row().Subject;
    subject = domain::PrefixSubject(subject, m_action == kForward);
}

// The reply-to-all rules work on the source's addresses.
template <class Msg>
domain::ReplyAddresses AddressesOf(const Msg& m) {
    // The values are listed in the member order of ReplyAddresses; two swapped strings would still
    // compile and send the reply to the wrong people.
    return {m.EmailReplyTo, m.EmailFrom, m.EmailTo, m.EmailCc, m.EmailPrimaryTo};
}

// The rules work on a copy of the addresses, and only the results named here go back into the row.
// An inbound source gets a new reply-to and Cc; for an outbound one only the reply-to is written
// back, so its Cc and Bcc stay as loaded. An agent or box address that is not found is passed as
// empty.
void CMsgComp::ReplyToAll() {
    if (m_sourceInbound) {
        InboundMessagesRow& inbound = m_inbound.Row();
        domain::ReplyAddresses addresses = AddressesOf(inbound);
        domain::ReplyToAllInbound(
            addresses, kAgentAddress.One(Db(), SessionAgentID()).value_or(""),
            kSourceBoxAddress.One(Db(), inbound.TicketID, m_sourceId).value_or(""));
        inbound.EmailReplyTo = addresses.replyTo;
        inbound.EmailCc = addresses.cc;
    } else {
        domain::ReplyAddresses addresses = AddressesOf(m_outbound.Row());
        domain::ReplyToAllOutbound(addresses);
        m_outbound.Row().EmailReplyTo = addresses.replyTo;
    }
}

// Adds link rows from the source's attachments to the new message. Open must already have put the
// new id into the row, since newId is read from there.
void CMsgComp::CopyAttachments() {
    std::vector<domain::CAttachment>& list =
        m_sourceInbound ? m_inbound.Attachments() : m_outbound.Attachments();
    const int32_t newId =
        m_sourceInbound ? m_inbound.Row().InboundMessageID : m_outbound.Row().OutboundMessageID;
    for (domain::CAttachment& a : list) {
        AttachmentsRow& row = a.Row();
        // An archived attachment has to be restored first. Its id goes in and comes back through
        // the same variable and may change, so the row is updated before the scan and the link use
        // it.
        if (m_archiveId != 0) {
            int restored = row.AttachmentID;
            domain::RestoreArchivedAttachment(Db(), m_archiveId, 0, &restored, nullptr);
            row.AttachmentID = restored;
        }
        // Only files that are present and were not scanned before are scanned here; a stored
        // result is kept.
        if (domain::ScanStateOf(row.VirusScanStateID) == ScanState::NotScanned && a.FileExists())
            ScanAttachment(row, 1);
        domain::LinkToOutbound(Db(), row.AttachmentID, newId);
    }
}

// The action value is the index into kNames, so the empty strings at 0 and 4 fill the gaps in the
// enum: kReply is 3 and gives "Reply", kSendAgain is 5 and gives "SendAgain".
void CMsgComp::WriteMessageAction(int element) {
    CXMLDocument& doc = PageDoc();
    static const char* const kNames[] = {"", "New",       "Forward",  "Reply",
                                         "", "SendAgain", "SendDraft"};
    doc.SetAttribute(element, "MessageAction", kNames[m_action]);
    if (m_action == kReply) doc.SetAttribute(element, "ReplyToAll", m_replyToAll ? 1 : 0);
}

// Writes no To element when the contact is unknown or has no address. With a name, the result is
// the quoted name followed by the address in angle brackets; without one, the bare address.
void CMsgComp::WriteContactTo(int contactId) {
    const std::optional<NamedAddress> contact = kContactAddress.One(Db(), contactId);
    if (!contact || contact->address.empty()) return;
    std::string to = contact->address;
    if (!contact->name.empty()) to = "\"" + contact->name + "\" <" + contact->address + ">";
    CXMLChild(PageDoc(), "To").Text(to, true);
}

// Joins the ticket's contact addresses up to 254 characters, separators included, and never cuts
// one in the middle. Three addresses of 100 characters count 100, then 202, then 304, so the third
// is left out and the loop ends, even if a shorter one would follow. With no address at all, an
// empty To is written.
void CMsgComp::WriteTicketContactsTo() {
    std::string to;
    size_t characters = 0;
    for (const std::string& address : kTicketContactAddresses.All(Db(), m_ticket.Id())) {
        if (address.empty()) continue;
        const std::string piece = to.empty() ? address : "; " + address;
        characters += Utf8Length(piece);
        if (characters > 254) break;
        to += piece;
    }
    CXMLChild(PageDoc(), "To").Text(to, true);
}

void CMsgComp::GenerateXML() {
    CISAPIData& r = *m_request;
    CXMLDocument& doc = PageDoc();
    if (m_action == kNew) {
        {
            // A new message has no source to show, so its element is written by hand with the id
            // of the unsaved row. The inner scope closes Message before Ticket is added beside it.
            CXMLScope message(doc, "Message");
            message.Attr("ID", m_outbound.Row().OutboundMessageID).Attr("PriorityID", 3);
            WriteMessageAction(message.Element());
            // On a new ticket the recipient can come only from a contact named in the request; on
            // an existing one the ticket supplies both recipients and subject.
            if (m_newTicket) {
                if (const std::optional<int> contactId = kContactSwitch.Read(r).contactId)
                    WriteContactTo(*contactId);
            } else {
                WriteTicketContactsTo();
                CXMLChild(doc, "Subject").Text(m_ticket.Row().Subject, true);
            }
        }
        if (m_newTicket)
            CXMLChild(doc, "Ticket")
                .Attr("ID", m_ticket.Id())
                .Attr("TicketCategoryID", m_ticket.Row().TicketCategoryID)
                .Attr("PriorityID", 3)
                .Attr("NewTicket", 1);
        else
            AddTicketElement(*this, doc, m_ticket);
    } else {
        // The element's index is kept so that the action can be added to it after the shared
        // functions have written it.
        const int message =
            m_sourceInbound
                ? AddInboundMessageElement(doc, *m_request, m_inbound, 0, true)
                : AddOutboundMessageElement(*this, doc, *m_request, m_outbound, 0, true);
        WriteMessageAction(message);
        AddTicketElement(*this, doc, m_ticket);
    }

    // A box below 2 or a category of 0 counts as not chosen, and only then does the place from the
    // request fill in. A ticket in box 1 opened with place box 7 uses 7, while a ticket in box 5
    // stays with 5.
    int box = m_ticket.Row().TicketBoxID, category = m_ticket.Row().TicketCategoryID;
    const PlaceForm place = kPlaceForm.Read(r);
    if (box < 2 && place.box.value_or(0) != 0) box = *place.box;
    if (category == 0 && place.category) category = *place.category;

    CMsgCompLists lists(*this, r, doc, SessionAgentID());
    // A message sent again or a draft keeps the signature it was stored with; the others start on
    // the default for the box and category settled above.
    const int signature = m_action == kSendAgain || m_action == kSendDraft
                              ? m_outbound.Row().SignatureID
                              : lists.DefaultSignature(box, category);
    m_ticket.Row().TicketBoxID = box;
    m_ticket.Row().TicketCategoryID = category;

    // Keyword matches exist for inbound messages only, so any other source passes 0.
    lists.WriteStdResponses(box, category, m_ticket.Id(), m_sourceInbound ? m_sourceId : 0);
    ListTicketPriorities();
    ListSignatures(SessionAgentID(), doc, false, signature);
    ListAccessibleTicketBoxNames(3, doc, box);
    ListAccessibleDefaultEmailAddressNames(3, doc, 0);
    ListAllAgentNames();
    ListSettableTicketStates(m_ticket.Row().TicketStateID);
    CXMLChild(doc, "Upload").Attr("ID", CUploadProgress::Instance().NewUploadID());
    lists.WriteScriptData(signature, !m_newTicket, m_ticket.Id());
    ListAllTicketCategories(doc);
    // The session may be absent, so it is tested before its setting is read.
    if (r.m_agentSession && r.m_agentSession->UseAutoFill) lists.WriteContacts();
}

// ---------------------------------------------------------------------------------------------
// Saving, sending and closing

void CMsgComp::ReadForm() {
    CISAPIData& r = *m_request;
    domain::ComposedMessage& f = m_form;
    f = kSaveForm.Read(r);
    // With no owner chosen, routing to oneself names the agent; otherwise the folder is dropped
    // too, since a folder has no meaning without an owner.
    if (f.ownerId == 0) {
        if (f.routeToMe == 1)
            f.ownerId = SessionAgentID();
        else
            f.folderId = 0;
    }
    // State 0 means the form chose none, so the close box decides.
    if (f.ticketState == 0) f.ticketState = f.closeTicket == 1 ? kTicketClosed : kTicketOpen;
    // This block comes last so that a reopen date overrides the state and owner settled above: the
    // ticket is closed until then. A tickler owner of -1 keeps the owner, so with owner 12 a value
    // of -1 leaves 12 and a value of 30 gives 30.
    if (f.useTickler != 0) {
        CORVString parsed(kTicklerForm.Read(r).date);
        parsed.GetDate(f.reopenDate);
        f.ticketState = kTicketClosed;
        if (f.ticklerOwnerId != -1) f.ownerId = f.ticklerOwnerId;
    }
    const std::string browser = r.m_browserSession ? r.m_browserSession->UserAgent : std::string();
    // Chrome and Safari must match the whole name, while the device names may stand anywhere in
    // it. Without a browser session the string is empty and the flag stays false.
    f.bareLineFeeds =
        browser == "Chrome" || browser == "Safari" || browser.find("iPad") != std::string::npos ||
        browser.find("iPhone") != std::string::npos || browser.find("iPod") != std::string::npos;
    // This has to agree with Open, which inserts a ticket exactly when a new message comes without
    // the ticket switch. The ticket therefore counts as new here although its row already exists.
    m_newTicket = m_action == kNew && !kTicketSwitch.Read(r).ticketId;

    // The box's custom fields are named by their ids.
    for (int field : kBoxFieldIds.All(Db(), f.ticketBoxId)) {
        const std::string name = "input" + std::to_string(field);
        std::string text;
        // Field 17 is read from "input17". A field missing from the post is not added to the list,
        // which sets it apart from one posted empty.
        if (form::ReadField(r, FormSource::Xml, name, kOptional, kFieldValueLimit, &text))
            f.fields.emplace_back(field, std::move(text));
    }
}

// The ids come from the closing request itself, because Run gets here before any member has been
// filled.
void CMsgComp::ReleaseTicketLock() {
    const CloseForm form = kCloseForm.Read(*m_request);
    CMsgCompFront front(*this, *m_request);
    domain::CComposer(Actor(), &front).Close(form.ticketId, form.messageId, form.noteId);
}
