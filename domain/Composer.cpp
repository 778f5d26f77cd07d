// Saving and sending a composed message. The message row is checked to be the composer's own,
// filled from what was composed and written whole; recipients become contacts of the ticket;
// a send goes to the engine's queue, waiting for an approver when the agent's messages need one.
#include "domain/Composer.h"

#include <strings.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Access.h"
#include "domain/Actor.h"
#include "domain/AttachmentLinks.h"
#include "domain/Contact.h"
#include "domain/ContactFns.h"
#include "domain/ContactLock.h"
#include "domain/OutboundMessage.h"
#include "domain/PurgeFns.h"
#include "domain/ServerParameterIds.h"
#include "domain/TBVInfo.h"
#include "domain/Ticket.h"
#include "domain/TicketFieldFns.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketNote.h"
#include "foundation/DateFns.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "foundation/Utf8.h"

// After the message row its statements read and write.
#include "domain/Composer.sql.h"

namespace domain {

namespace {

// The bare address of a From value that may carry a display name.
std::string BareAddress(const std::string& from) {
    const size_t open = from.rfind('<');
    const size_t close = from.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return from.substr(open + 1, close - open - 1);
    return from;
}

}  // namespace

class CComposer::CSave {
public:
    CSave(CActor& actor, CComposerFront* front, const ComposedMessage& message,
          const ComposeSource& source, bool newTicket)
        : m_actor(actor),
          m_front(front),
          m_message(message),
          m_source(source),
          m_newTicket(newTicket),
          m_draft(message.Draft()),
          m_approverId(kApprovalFrom.One(actor.Db(), actor.AgentId()).value_or(0)),
          m_ticket(actor, message.ticketId) {
        m_ticket.SetKeepLock(true);
    }

    Saved Run();

private:
    CODBCConn& Db() { return m_actor.Db(); }
    std::string Parameter(ServerParameterID id, const char* fallback);
    bool ActivityLogged(ServerParameterID switchParameter);
    void LogActivity(int activityId, int id1, int id2, int id3);
    void ChangeTicket();
    void SetTickler();
    void Log(const std::string& text);
    std::string AgentName(int agentId);

    void RequireOwnMessage();
    void RequireFromAddress(const std::string& from);
    EmailAddressList_t ReadRecipients();
    void LinkReply();
    void PrepareMessage();
    std::vector<int> ResolveContacts(const EmailAddressList_t& list);
    void WriteMessage();
    void CreateTicket();
    void SaveFields();
    void Spool();
    void SendApprovalRequestAlerts();

    CActor& m_actor;
    CComposerFront* m_front;
    const ComposedMessage& m_message;
    const ComposeSource m_source;
    const bool m_newTicket;
    const bool m_draft;
    // A positive approver is an agent, a negative one a group; 0: the agent's messages go out
    // without approval.
    const int m_approverId;
    OutboundMessagesRow m_row;
    // The ticket keeps the edit lock the composer window took until the save releases it.
    domain::CTicket m_ticket;
};

CComposer::CComposer(CActor& actor, CComposerFront* front) : m_actor(actor), m_front(front) {}

CComposer::Saved CComposer::Save(const ComposedMessage& message, const ComposeSource& source,
                                 bool newTicket) {
    return CSave(m_actor, m_front, message, source, newTicket).Run();
}

bool CComposer::RefreshesView(const ComposedMessage& m, const ComposeSource& source, bool newTicket,
                              const StoredTicket& before) {
    // Without a parent view the message counts as shown in a box view that shows everything.
    ViewRow view;
    if (m.parentViewId > 0) {
        std::optional<ViewRow> row = kParentView.One(m_actor.Db(), m.parentViewId);
        if (!row) return false;
        view = *row;
    }
    const int type = view.type.value_or(kViewTicketBox), agentBox = view.agentBox.value_or(0),
              box = view.box.value_or(0);
    const bool owned = view.owned.value_or(true), closed = view.closed.value_or(true);
    const bool sameView = m.viewId == m.parentViewId && source.action != ComposeSource::kNew;
    auto listed = [&](int state) { return state != kTicketClosed || closed; };
    switch (type) {
        case kViewDrafts:  // a save adds a draft or sends one off
            return true;
        case kViewOutbox:
        case kViewSentItems:  // a sent message goes to its author's own
            return !m.Draft() && agentBox == m_actor.AgentId();
        case kViewMyTickets:  // the tickets the box's agent owns
            return sameView || (m.ownerId == agentBox && listed(m.ticketState)) ||
                   (!newTicket && before.ownerId == agentBox && listed(before.stateId));
        case kViewTicketBox:
            return sameView ||
                   (m.ticketBoxId == box && listed(m.ticketState) && (m.ownerId == 0 || owned)) ||
                   (!newTicket && before.boxId == box && listed(before.stateId) &&
                    (before.ownerId == 0 || owned));
        default:
            return false;
    }
}

bool CComposer::OpenInWindow(const ComposedMessage& message) {
    const std::optional<SavedMessageRow> row = kSavedMessage.One(m_actor.Db(), message.messageId);
    return row && row->ticket == message.ticketId &&
           ((row->deleted == kTicketUnsaved && row->agent == m_actor.AgentId()) ||
            (row->deleted == 0 && row->state == kOutboundNotQueued && row->queued == 0));
}

void CComposer::Close(int ticketId, int messageId, int noteId) {
    CODBCConn& db = m_actor.Db();
    auto requireOwner = [&](int owner, const char* what) {
        if (owner == m_actor.AgentId() || m_actor.IsAdmin()) return;
        CORVString text;
        text.Format("Access denied: the unsaved %s belongs to another agent.", what);
        ORV_THROW(kErrAccessDenied, text, 0, "");
    };
    bool purgeMessage = false;
    if (messageId != 0) {
        const std::optional<StateOwnerRow> message = kUnsavedMessage.One(db, messageId);
        purgeMessage = message && message->deleted == kTicketUnsaved;
        if (purgeMessage) requireOwner(message->owner, "message");
    }
    std::optional<int32_t> noteTicket;
    if (noteId != 0) {
        noteTicket = kNoteTicket.One(db, noteId);
        if (noteTicket) domain::CTicket(m_actor, *noteTicket).RequireEdit(true);
    }
    const std::optional<StateOwnerRow> ticket = kUnsavedTicket.One(db, ticketId);
    const bool removeTicket = ticket && ticket->deleted == kTicketUnsaved;
    if (removeTicket) requireOwner(ticket->owner, "ticket");

    CDbTransaction transaction(db);
    // The engine deletes nothing of an unsaved message, so it is purged with its dependent rows
    // and the attachment files nothing else references.
    if (purgeMessage) {
        CORVString ids;
        ids.Format("%d", messageId);
        PurgeOutboundMessages(ids, db);
    }
    if (noteTicket) {
        UnlinkNoteAttachments(db, noteId, domain::kNoteOfTicket);
        for (const auto& statement : kNoteDeletes) statement.Execute(db, noteId);
    }
    if (ticket && !removeTicket) {
        // Unlock releases only the agent's own lock.
        domain::CTicket(m_actor, ticketId).Unlock(true);
    } else if (ticket) {
        for (const auto& statement : kTicketDeletes) statement.Execute(db, ticketId);
    }
    transaction.Commit();
}

CComposer::Saved CComposer::CSave::Run() {
    const ComposedMessage& m = m_message;
    const int agent = m_actor.AgentId();
    CDbTransaction transaction(Db());
    RequireOwnMessage();
    // Held till the commit: nothing is written into a ticket trashed, merged or purged meanwhile.
    if (!m_newTicket) m_ticket.RequireLive();
    if (m_newTicket) {
        m_actor.Require(kObjectTicketBox, m.ticketBoxId, kAccessChange);
        m_actor.Require(kObjectTicketCategory, m.categoryId, kAccessChange);
        if (m.ownerId > 0) m_actor.Require(kObjectAgent, m.ownerId, kAccessAssign);
    }
    PrepareMessage();
    if (m_newTicket) {
        CreateTicket();
    } else {
        ChangeTicket();
        SaveFields();
        m_ticket.Unlock(true);
    }
    UpdateTicketContactsString(Db(), m.ticketId);
    const int messageId = m_row.OutboundMessageID;
    const bool activityOn = ActivityLogged(SP_ENABLE_TICKET_MESSAGE_ADD);
    Saved saved{messageId, !m_draft, !m_draft && m_approverId != 0};
    if (m_draft) {
        AddTicketHistoryMsgSaved(Db(), m.ticketId, agent, messageId);
        if (activityOn) LogActivity(kActivitySavedMessage, messageId, m.ticketId, 1);
        CORVString text;
        text.Format("[%s] Saved Outbound Message (%d) as draft",
                    AgentName(m_actor.AgentId()).c_str(), messageId);
        Log(text.str());
    } else {
        AddTicketHistoryOutboundMsgAdded(Db(), m.ticketId, agent, messageId);
        if (activityOn) LogActivity(kActivityAddedMessage, messageId, m.ticketId, 1);
        Spool();
    }
    transaction.Commit();
    return saved;
}

// The stored ticket's own changes that go with the message; a send also hands it on and closes
// or reopens it.
void CComposer::CSave::ChangeTicket() {
    const ComposedMessage& m = m_message;
    m_ticket.SetTicketBox(m.ticketBoxId);
    m_ticket.SetTicketCategory(m.categoryId);
    m_ticket.SetPriority(m.ticketPriority);
    m_ticket.Row().FolderID = m.folderId;
    m_ticket.SetFolder();
    if (m_draft) return;
    m_ticket.Reassign(m.ownerId);
    m_ticket.SetState(m.ticketState);
    SetTickler();
}

// A ticket closed with a tickler reopens on the date the agent chose.
void CComposer::CSave::SetTickler() {
    if (m_message.useTickler == 0 || m_message.ticketState != kTicketClosed) return;
    m_ticket.Row().UseTickler = true;
    m_ticket.Row().TicklerDateToReopen = m_message.reopenDate;
    m_ticket.SetTickler();
}

std::string CComposer::CSave::Parameter(ServerParameterID id, const char* fallback) {
    return m_actor.ServerParameter(id, fallback);
}

// An activity is logged when both the master switch and the activity's own switch read
// exactly "1".
bool CComposer::CSave::ActivityLogged(ServerParameterID switchParameter) {
    return Parameter(SP_ENABLE_AGENT_ACTIVITY, "0") == "1" &&
           Parameter(switchParameter, "0") == "1";
}

void CComposer::CSave::LogActivity(int activityId, int id1, int id2, int id3) {
    m_ticket.LogAgentActivity(m_actor.AgentId(), activityId, id1, id2, id3);
}

void CComposer::CSave::Log(const std::string& text) {
    if (m_front) m_front->Log(text);
}

std::string CComposer::CSave::AgentName(int agentId) {
    std::string name;
    m_actor.AgentName(agentId, name);
    return name;
}

// The message id comes from the posted form, so it is trusted only for the row this window can
// own: the unsaved message the agent's composer opened for this ticket, or a draft of the ticket
// that is not queued. Anything else (a sent or waiting message, another ticket's, another
// agent's window, an id that does not exist) would be overwritten or pulled into this ticket.
void CComposer::CSave::RequireOwnMessage() {
    const int id = m_message.messageId;
    if (CComposer(m_actor).OpenInWindow(m_message)) return;
    CORVString text;
    text.Format(
        "Message %d is not open in this window: close the window and open the composer again.", id);
    ORV_THROW(kErrInvalid, text, 0, "");
}

// Only the addresses the system offers this agent may be sent as: his own, and those of the
// boxes he may change.
void CComposer::CSave::RequireFromAddress(const std::string& from) {
    for (const std::string& own : kOwnAddresses.All(Db(), m_actor.AgentId()))
        if (strcasecmp(own.c_str(), from.c_str()) == 0) return;
    std::vector<int> boxes;
    for (const auto& statement : kBoxAddresses)
        for (const BoxAddressRow& row : statement.All(Db()))
            if (strcasecmp(row.address.c_str(), from.c_str()) == 0) boxes.push_back(row.boxId);
    for (int id : boxes)
        if (m_actor.May(kAccessChange, kObjectTicketBox, id)) return;
    ORV_THROW(kErrRequiredValue, "The from email address is invalid", 0, "from");
}

// Every address of To, Cc and Bcc; a draft may hold unfinished lists, a message sent needs at
// least one address and no damaged one.
EmailAddressList_t CComposer::CSave::ReadRecipients() {
    const ComposedMessage& m = m_message;
    EmailAddressList_t recipients;
    int total = 0;
    for (auto [text, name] : {std::pair{&m.to, "to"}, {&m.cc, "cc"}, {&m.bcc, "bcc"}}) {
        std::string copy = *text;
        int added = 0;
        try {
            added = ParseAddressList(copy.data(), recipients, true, false);
        } catch (const CORVException& e) {
            // A keep stores what was typed as it stands, an address half written included: it
            // becomes a contact once it is whole.
            if (m_message.Keep()) continue;
            ORV_THROW(kErrRequiredValue, e.m_message, 0, name);
        }
        if (added < 0 && !m_draft) {
            CORVString message;
            message.FormatResource(12, name);
            ORV_THROW(kErrRequiredValue, message, 0, name);
        }
        if (added > 0) total += added;
    }
    if (!m_draft && total == 0)
        ORV_THROW(kErrRequiredValue,
                  "The To, CC or BCC field must contain at least one valid email address", 0, "");
    if (!recipients.empty() || m_draft) {
        EmailAddressList_t toOnly;
        std::string copy = m.to;
        if (m_draft || ParseAddressList(copy.data(), toOnly, false, false) > 0)
            m_row.EmailPrimaryTo = Utf8FirstCharacters(m.to, 255);
    }
    return recipients;
}

// The message's type and the message it answers: a message sent again takes its source's, a
// draft keeps its own, anything else is of its action's type and answers its source.
void CComposer::CSave::LinkReply() {
    OutboundMessagesRow& r = m_row;
    if (m_source.action == ComposeSource::kSendAgain) {
        const std::optional<int32_t> type = kSourceType.One(Db(), m_source.messageId);
        const std::optional<SourceLinkRow> link = kSourceLink.One(Db(), m_source.messageId);
        if (!type || !link) {
            CORVString text;
            text.Format("The source outbound message (%d) does not exist in the database",
                        r.OutboundMessageID);
            ORV_THROW(kErrInvalid, text, 1, "");
        }
        r.OutboundMessageTypeID = *type;
        r.ReplyToMsgID = link->replyTo;
        r.ReplyToIDIsInbound = link->inbound;
    } else if (m_source.action == ComposeSource::kSendDraft) {
        if (const std::optional<ReplyLinkRow> link = kDraftLink.One(Db(), r.OutboundMessageID)) {
            r.OutboundMessageTypeID = link->type;
            r.ReplyToMsgID = link->replyTo.value_or(0);
            r.ReplyToIDIsInbound = link->inbound;
        }
    } else {
        r.OutboundMessageTypeID = m_source.action;
        r.ReplyToMsgID = m_source.messageId;
        r.ReplyToIDIsInbound = m_source.inbound;
    }
}

void CComposer::CSave::PrepareMessage() {
    const ComposedMessage& m = m_message;
    OutboundMessagesRow& r = m_row;
    r.OutboundMessageID = m.messageId;
    r.TicketID = m.ticketId;
    r.TicketCategoryID = m.categoryId;
    r.EmailFrom = m.from;
    r.Subject = m.subject;
    r.MediaType = "text";
    r.MediaSubType = m.html ? "html" : "plain";
    r.EmailTo = m.to;
    r.EmailCc = m.cc;
    r.EmailBcc = m.bcc;
    r.PriorityID = m.messagePriority;
    r.SignatureID = m.signatureId;
    r.DraftCloseTicket = m.closeTicket;
    r.DraftRouteToMe = m.routeToMe;
    r.ReadReceipt = m.readReceipt;
    r.DeliveryConfirmation = m.deliveryConfirmation;
    r.OutboundMessageStateID =
        m_draft ? kOutboundNotQueued
                : (m_approverId != 0 ? kOutboundAwaitingApproval : kOutboundApproved);

    const CORVString from(BareAddress(m.from));
    if (!from.IsValidEmailAddress())
        ORV_THROW(kErrRequiredValue, "The from email address is invalid", 0, "from");
    RequireFromAddress(from.str());
    const EmailAddressList_t recipients = ReadRecipients();
    LinkReply();
    if (!m_draft) {
        const std::optional<BoxFrameRow> frame = kBoxFrame.One(Db(), m.ticketBoxId);
        if (!frame) {
            CORVString text;
            text.Format("Invalid TicketBoxID %d", m.ticketBoxId);
            ORV_THROW(kErrInvalid, text, 0, "");
        }
        r.TicketBoxHeaderID = frame->headerId;
        r.TicketBoxFooterID = frame->footerId;
        r.FooterLocation = frame->footerLocation;
        AddTicketTagToSubject(m.ticketId, r.OutboundMessageID, r.Subject,
                              std::atoi(Parameter(SP_TICKET_TRACKING, "0").c_str()) != 0);
    }
    for (int contact : ResolveContacts(recipients)) {
        AddTicketContact(Db(), contact, m.ticketId, false);
        LinkContactToMessage(Db(), contact, r.OutboundMessageID, m_actor.AgentId());
    }
    CORVString body(m.body);
    if (m.html) {
        if (!m_draft) body.RestoreCidLinks(r.OutboundMessageID);
        body.ConvertTempIdImages(false);
        body.RestoreTempCidLinks();
        LinkCidAttachmentsByContentID(Db(), body.c_str(), r.OutboundMessageID);
    } else if (m.bareLineFeeds) {
        std::string out;
        for (char c : body.str()) {
            if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
            out += c;
        }
        body.str() = out;
    }
    r.Body = body.str();
    WriteMessage();
}

// Recipients the address book lacks are added to it when the agent may change contacts.
std::vector<int> CComposer::CSave::ResolveContacts(const EmailAddressList_t& list) {
    domain::CContact::Require(m_actor, kAccessView);
    std::vector<int> ids;
    CContactLock lock;
    for (const EmailAddress_t& entry : list) {
        int id = FindContactByEmail(Db(), entry.m_address.c_str());
        if (id == 0) {
            domain::CContact::Require(m_actor, kAccessChange);
            id = CreateContact(Db(), entry.m_address.c_str(), entry.m_name.c_str());
            if (id == 0) {
                CORVString text;
                text.FormatResource(241);
                ORV_THROW(kErrContact, text, 0, "");
            }
        }
        ids.push_back(id);
    }
    lock.Release();
    return ids;
}

void CComposer::CSave::WriteMessage() {
    OutboundMessagesRow& r = m_row;
    r.IsDeleted = 0;
    r.AgentID = m_actor.AgentId();
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    r.EmailDateTime = now;
    if (r.ReplyToMsgID == 0 && !r.ReplyToIDIsInbound) {
        const std::optional<ReplyLinkRow> link = kDraftLink.One(Db(), r.OutboundMessageID);
        if (link && link->replyTo) {
            r.ReplyToMsgID = *link->replyTo;
            r.ReplyToIDIsInbound = link->inbound;
        }
    }
    r.OriginalTicketBoxID = m_message.ticketBoxId;
    if (kSaveMessage.Execute(Db(), r) != 1) {
        CORVString text;
        text.FormatResource(245);
        ORV_THROW(kErrInvalid, text, 0, "");
    }
}

// The new ticket's id was taken when the window opened; its row is written now, or written
// again when it is still there.
void CComposer::CSave::CreateTicket() {
    const ComposedMessage& m = m_message;
    const bool exists = kTicketExists.One(Db(), m.ticketId).has_value();
    // Only the agent's own new ticket is written as new: never a stored ticket of any kind.
    if (exists)
        if (const std::optional<std::string> refusal =
                m_ticket.RefusalToReceive(0, domain::CTicket::Receiver::OwnNewTicket))
            ORV_THROW(kErrInvalid, *refusal, 0, "");
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    const int32_t state = m.ticketState, box = m.ticketBoxId, owner = m.ownerId,
                  priority = m.ticketPriority, category = m.categoryId, id = m.ticketId;
    const long written =
        (exists ? kUpdateTicket : kInsertTicket)
            .Execute(Db(), state, box, owner, m.subject, priority, now, now, category, id);
    if (exists && written != 1)
        ORV_THROW(kErrInvalid,
                  "Unable to update ticket, the ticket no longer exsists in the database.", 0, "");
    SetTickler();
    SaveFields();
    AddTicketHistoryCreated(Db(), m.ticketId, m_actor.AgentId(), 0, state, box, owner, priority,
                            category);
    if (ActivityLogged(SP_ENABLE_TICKET_CREATE))
        LogActivity(kActivityCreatedTicket, m.ticketId, box, 0);
}

void CComposer::CSave::SaveFields() {
    for (const auto& [field, value] : m_message.fields)
        SetTicketFieldValue(Db(), m_message.ticketId, field, value);
}

void CComposer::CSave::Spool() {
    const int32_t id = m_row.OutboundMessageID;
    const bool approval = m_approverId != 0;
    TIMESTAMP_STRUCT now = {};
    GetTimeStamp(&now);
    kSpool.Execute(Db(), id, now, !approval);
    if (approval) {
        kRequestApproval.Execute(Db(), m_actor.AgentId(), m_approverId > 0 ? m_approverId : 0,
                                 m_approverId > 0 ? 0 : -m_approverId, id);
        SendApprovalRequestAlerts();
    }
    CORVString text;
    text.Format("[%s] added OutboundMessage (%d) to the OutboundMessageQueue",
                AgentName(m_actor.AgentId()).c_str(), id);
    Log(text.str());
}

void CComposer::CSave::SendApprovalRequestAlerts() {
    const int agent = m_actor.AgentId();
    std::vector<int32_t> approvers;
    if (m_approverId > 0)
        approvers.push_back(m_approverId);
    else if (m_approverId < 0)
        approvers = kGroupMembers.All(Db(), -m_approverId);
    const std::string name = AgentName(agent);
    const std::string subject = !m_row.Subject.empty() ? m_row.Subject : "[No Subject]";
    const int messageId = m_row.OutboundMessageID;
    for (int approver : approvers) {
        for (int alert : kApprovalAlerts.All(Db(), approver)) {
            CORVString text;
            text.Format(
                "Outbound Message %d from Agent %s requires approval|||An Outbound message "
                "from Agent %s requires approval.\n\nOutbound Message #%d %s\r\n",
                messageId, name.c_str(), name.c_str(), messageId, subject.c_str());
            if (m_front) m_front->RaiseApprovalRequestAlert(alert, text.str());
        }
    }
}

}  // namespace domain
