// The outbound message object: loading and the "Message" element, and the life-cycle operations
// on messages not yet handed to the mail server (delete, revoke, release, return) with their
// queue, approval and alert rows, history, activity log and approval alerts.
#include "pages/messages/OutboundMessage.h"

#include <strings.h>

#include <cstdio>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/RecordValue.h"
#include "db/Statement.h"
#include "db/records/Records.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/messages/InboundMessage.h"
#include "pages/messages/OutboundMessage.sql.h"
#include "runtime/ISAPIData.h"

using namespace message_detail;

namespace {

constexpr int kMessageFailure = 771;
constexpr int kAlreadyDecided = 1041;
constexpr int kAccessDenied = 1283;

[[noreturn]] void Fail(int line, int code, const CORVString& text) {
    throw CORVException("OutboundMessage", line, code, text, 1, "");
}

[[noreturn]] void FailId(int line, const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    Fail(line, kMessageFailure, text);
}

// The states of a message the engine has taken (sent, or sent as a copy).
enum : int {
    kOutboundSent = 2,
    kOutboundSentToo = 6,
};

// Once the engine has the message, no agent changes it any more.
void RequireUnsent(int state) {
    if (state == kOutboundSent || state == kOutboundSentToo)
        Fail(__LINE__, kAlreadyDecided, "The message has already been sent");
}

}  // namespace

COutboundMessage::COutboundMessage(CISAPIData* request) : CXMLDataClass(request) {
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_EmailDateTime = now;
    m_MediaType = "text";
    m_IsDeleted = 2;  // not loaded
    m_OutboundMessageTypeID = 1;
    m_OutboundMessageStateID = kOutboundNotQueued;
    m_PriorityID = 3;
    m_AgentID = request && request->m_agentSession ? SessionAgentID() : 0;
}

int COutboundMessage::Run(PageEntry_t&) {
    return 0;
}

bool COutboundMessage::IsHtml() const {
    return strcasecmp(m_MediaSubType.c_str(), "html") == 0;
}

void COutboundMessage::Assign(const TOutboundMessages& a) {
    OutboundMessageRow& row = *this;
    row = {.m_OutboundMessageID = a.m_OutboundMessageID,
           .m_TicketID = a.m_TicketID,
           .m_TicketCategoryID = a.m_TicketCategoryID,
           .m_EmailFrom = a.m_EmailFrom,
           .m_EmailPrimaryTo = a.m_EmailPrimaryTo,
           .m_EmailDateTime = Nullable(a.m_EmailDateTime, a.m_EmailDateTimeLen),
           .m_Subject = a.m_Subject,
           .m_MediaType = a.m_MediaType,
           .m_MediaSubType = a.m_MediaSubType,
           .m_IsDeleted = a.m_IsDeleted,
           .m_AgentID = a.m_AgentID,
           .m_ReplyToMsgID = a.m_ReplyToMsgID,
           .m_ReplyToIDIsInbound = a.m_ReplyToIDIsInbound != 0,
           .m_OutboundMessageTypeID = a.m_OutboundMessageTypeID,
           .m_OutboundMessageStateID = a.m_OutboundMessageStateID,
           .m_Body = RecText(a.m_Body),
           .m_EmailTo = RecText(a.m_EmailTo),
           .m_EmailCc = RecText(a.m_EmailCc),
           .m_EmailBcc = RecText(a.m_EmailBcc),
           .m_EmailReplyTo = RecText(a.m_EmailReplyTo),
           .m_TicketBoxHeaderID = a.m_TicketBoxHeaderID,
           .m_TicketBoxFooterID = a.m_TicketBoxFooterID,
           .m_FooterLocation = a.m_FooterLocation,
           .m_PriorityID = a.m_PriorityID,
           .m_ArchiveID = a.m_ArchiveID,
           .m_SignatureID = a.m_SignatureID,
           .m_OriginalTicketBoxID = a.m_OriginalTicketBoxID,
           .m_DraftCloseTicket = a.m_DraftCloseTicket,
           .m_DraftRouteToMe = a.m_DraftRouteToMe,
           .m_ReadReceipt = a.m_ReadReceipt,
           .m_DeliveryConfirmation = a.m_DeliveryConfirmation};
}

void COutboundMessage::Query() {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure, "An OutboundMessageID must be specified");
    const std::optional<OutboundMessageRow> row = kLoad.One(Db(), m_OutboundMessageID);
    if (!row)
        FailId(__LINE__, "Outbound Message (%d) does not exist in the database",
               m_OutboundMessageID);
    static_cast<OutboundMessageRow&>(*this) = *row;
    { domain::CTicket(Actor(), m_TicketID).RequireRead(true); }
    if (m_IsDeleted == 1)
        m_Body = "Message Has Been Deleted";
    else if (m_ArchiveID != 0)
        m_Body = "This message has been archived to: " + ArchivePath(Db(), m_ArchiveID);
    m_repliedTo = LatestAnswer(Db(), m_OutboundMessageID, false);

    CAttachment lister(m_request);
    lister.ListOutboundAttachments(m_OutboundMessageID, m_attachments);
}

int COutboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    CXMLScope message(doc, "Message");
    const int el = message.Element();
    doc.SetAttribute(el, "ID", m_OutboundMessageID);
    doc.SetAttribute(el, "IsDeleted", m_IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "Type", "outbound");
    doc.SetAttribute(el, "HTML", IsHtml() ? 1 : 0);
    doc.SetAttribute(el, "OutboundMsgTypeID", m_OutboundMessageTypeID);
    doc.SetAttribute(el, "OutboundMsgStateID", m_OutboundMessageStateID);
    doc.SetAttribute(el, "PriorityID", m_PriorityID);
    doc.SetAttribute(el, "SignatureID", m_SignatureID);
    doc.SetAttribute(el, "ReadReceipt", m_ReadReceipt);
    doc.SetAttribute(el, "DeliveryConfirmation", m_DeliveryConfirmation);
    if (m_OutboundMessageTypeID == 1) {
        doc.SetAttribute(el, "DraftRouteToMe", m_DraftRouteToMe);
        doc.SetAttribute(el, "DraftCloseTicket", m_DraftCloseTicket);
    }
    std::string author = "Unknown";
    if (m_AgentID == 0)
        author = "Auto-Responder";
    else
        GetAgentName(m_AgentID, author);
    doc.SetAttribute(el, "ComposedBy", author);
    doc.SetAttribute(el, "EmailDateTime", DateText(m_EmailDateTime));

    doc.AddElement("To", m_EmailTo, false, true);
    doc.AddElement("ReplyTo", !m_EmailReplyTo.empty() ? m_EmailReplyTo : m_EmailFrom, false, true);
    doc.AddElement("From", m_EmailFrom, false, true);
    doc.AddElement("cc", m_EmailCc, false, true);
    doc.AddElement("Bcc", m_EmailBcc, false, true);
    CORVString subject(m_Subject);
    if (!forComposer) subject.EscapeAngleBrackets();
    doc.AddElement("Subject", subject.str(), false, true);

    // Outbound bodies quote inbound mail, so their HTML passes the same sanitiser.
    CORVString body(m_Body);
    if (formatBody)
        body.FormatBodyForDisplay(IsHtml(), m_OutboundMessageID, false, archiveId, forComposer);
    if (IsHtml()) body.StripUnsafeHtml();
    WriteBody(doc, body.str(), m_attachments, m_IsDeleted != 1 && archiveId == 0, m_repliedTo);
    return el;
}

COutboundMessage::Head COutboundMessage::ReadHead(bool withType, const char* missingFormat) {
    const std::optional<HeadRow> row =
        (withType ? kHeadWithType : kHeadWithState).One(Db(), m_OutboundMessageID);
    if (!row) FailId(__LINE__, missingFormat, m_OutboundMessageID);
    return {row->ticketId, row->stateOrType, row->agentId};
}

void COutboundMessage::Wrap(const CORVException& caught, const char* byIdFormat,
                            const char* bySubjectFormat) {
    CORVString text;
    if (caught.m_code == kMessageFailure) {
        text.Format(byIdFormat, m_OutboundMessageID, caught.GetMessageText());
    } else {
        std::string subject;
        // The error being reported matters more than a subject that cannot be read.
        try {
            subject = kSubject.One(Db(), m_OutboundMessageID).value_or("");
        } catch (...) {
        }
        if (subject.empty()) subject = "[No Subject]";
        text.Format(bySubjectFormat, subject.c_str(), caught.GetMessageText());
    }
    throw CORVException("OutboundMessage", caught.m_line, caught.m_code, text, 0, "");
}

// Queue, approval and alert rows go together: a message no longer waiting leaves none behind.
void COutboundMessage::RemoveQueueRows() {
    kDeleteQueued.Run(Db(), m_OutboundMessageID);
    kDeleteApprovals.Run(Db(), m_OutboundMessageID);
    kDeleteAlerts.Run(Db(), m_OutboundMessageID);
}

void COutboundMessage::Delete() {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure,
             "Unable to Delete Message: An Outbound Message ID must be specified");
    try {
        const Head head = ReadHead(false, "Outbound Message (%d) does not exist");
        const int agent = SessionAgentID();
        domain::CTicket ticket(Actor(), head.ticketId);
        if (head.stateOrType == kOutboundNotQueued) {
            if (head.agentId != agent) RequireAccess(kObjectAgent, head.agentId, kAccessDelete);
        } else {
            ticket.RequireDelete(true);
        }
        ticket.Lock(false);
        if (ticket.GetMessageCount(false) <= 1) {
            ticket.Delete(false);
        } else {
            CDbTransaction transaction(Db());
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            const int32_t id = m_OutboundMessageID;
            kSoftDelete.Run(Db(), now, id);
            RemoveQueueRows();
            AddTicketHistoryOutboundMsgRemoved(Db().StatementQuery(), head.ticketId, agent, id);
            if (ticket.IsActivityEnabled(kActivityDeletedMessage))
                ticket.LogAgentActivity(agent, kActivityDeletedMessage, id, head.ticketId, 1);
            transaction.Commit();
        }
        m_IsDeleted = 1;
        ticket.Unlock(true);
    } catch (const CORVException& e) {
        Wrap(e, "Unable to delete message (%d):\n\nError: %s",
             "Unable to delete message (%s):\n\nError: %s");
    }
}

void COutboundMessage::DeleteFromList() {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure,
             "Unable to Delete Message: An Outbound Message ID must be specified");
    try {
        ReadHead(true, "Outbound Message (%d) does not exist");
        CDbTransaction transaction(Db());
        TIMESTAMP_STRUCT now;
        GetTimeStamp(&now);
        kSoftDeleteBy.Run(Db(), now, SessionAgentID(), m_OutboundMessageID);
        RemoveQueueRows();
        transaction.Commit();
        m_IsDeleted = 1;
    } catch (const CORVException& e) {
        Wrap(e, "Unable to delete message (%d):\n\nError: %s",
             "Unable to delete message (%s):\n\nError: %s");
    }
}

void COutboundMessage::Revoke() {
    try {
        if (m_OutboundMessageID == 0) Fail(__LINE__, kMessageFailure, "Invalid Message ID");
        const Head head = ReadHead(false, "The message no longer exists");
        const int agent = SessionAgentID();
        // The author may always take back his own message.
        if (head.agentId != agent) RequireAccess(kObjectAgent, head.agentId, kAccessChange);
        RequireUnsent(head.stateOrType);

        CDbTransaction transaction(Db());
        kSetState.Run(Db(), kOutboundNotQueued, m_OutboundMessageID);
        RemoveQueueRows();
        AddTicketHistoryMsgRevoked(Db().StatementQuery(), head.ticketId, agent,
                                   m_OutboundMessageID);
        domain::CTicket ticket(Actor(), head.ticketId);
        if (ticket.IsActivityEnabled(kActivityRevokedMessage))
            ticket.LogAgentActivity(agent, kActivityRevokedMessage, m_OutboundMessageID,
                                    head.ticketId, 1);
        transaction.Commit();
        m_OutboundMessageStateID = kOutboundNotQueued;
    } catch (const CORVException& e) {
        Wrap(e, "Unable to revoke message (%d):\n\nError: %s",
             "Unable to revoke message (%s):\n\nError: %s");
    }
}

// Only an administrator or an approver named in the message's approval rows (directly or
// through a group) decides on it, and never its own author.
void COutboundMessage::RequireApprover(int authorId) {
    if (SessionIsAdmin()) return;
    const int32_t agent = SessionAgentID();
    const bool approver =
        authorId != agent &&
        kApproverRows.One(Db(), m_OutboundMessageID, agent, agent).value_or(0) > 0;
    if (!approver)
        Fail(__LINE__, kAccessDenied, "Only an approver of the message may release or return it");
}

void COutboundMessage::AddDecisionNote(int ticketId) {
    std::string note;
    m_request->GetXMLFormString("NOTE", note, true);
    if (note.empty()) return;
    const int32_t agent = SessionAgentID();
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    kAddNote.Run(Db(), ticketId, agent, note, now);
    const int noteId = LastInsertId(Db());
    CODBCQuery& q = Db().StatementQuery();
    AddTicketHistoryNoteAdded(q, ticketId, agent, noteId);
    AddTicketHistoryNoteRead(q, agent, ticketId, 1, noteId);
}

// Both decisions report a failure as one to release.
void COutboundMessage::Decide(bool release) {
    try {
        DecideOrThrow(release);
    } catch (const CORVException& e) {
        Wrap(e, "Unable to release message (%d):\n\nError: %s",
             "Unable to release message (%s):\n\nError: %s");
    }
}

void COutboundMessage::DecideOrThrow(bool release) {
    if (m_OutboundMessageID == 0) Fail(__LINE__, kMessageFailure, "Invalid Message ID");
    const Head head = ReadHead(false, "The message no longer exists");
    if (!release && head.stateOrType == kOutboundNotQueued)
        Fail(__LINE__, kAlreadyDecided, "The message has already been returned");
    RequireUnsent(head.stateOrType);
    RequireApprover(head.agentId);

    const int agent = SessionAgentID();
    const int id = m_OutboundMessageID;
    CODBCQuery& q = Db().StatementQuery();
    CDbTransaction transaction(Db());
    if (release)
        kApproveQueued.Run(Db(), id);
    else
        kDeleteQueued.Run(Db(), id);
    kSetState.Run(Db(), release ? kOutboundApproved : kOutboundNotQueued, id);
    kDeleteApprovals.Run(Db(), id);
    kDeleteRequestAlerts.Run(Db(), id);
    if (release)
        AddTicketHistoryMsgReleased(q, head.ticketId, agent, id);
    else
        AddTicketHistoryMsgReturned(q, head.ticketId, agent, id);
    const int activity = release ? kActivityReleasedMessage : kActivityReturnedMessage;
    {
        domain::CTicket ticket(Actor(), head.ticketId);
        if (ticket.IsActivityEnabled(activity))
            ticket.LogAgentActivity(agent, activity, id, head.ticketId, 1);
    }
    AddDecisionNote(head.ticketId);
    transaction.Commit();
    m_OutboundMessageStateID = release ? kOutboundApproved : kOutboundNotQueued;
    // Alerts go out only once the decision is stored.
    SendApprovalAlerts(head.agentId, release ? 16 : 17);
}

void COutboundMessage::Release() {
    Decide(true);
}

void COutboundMessage::Return() {
    Decide(false);
}

void COutboundMessage::SendApprovalAlerts(int authorId, int alertEventId) {
    const std::vector<int32_t> alerts = kAlertsOf.All(Db(), authorId, alertEventId);
    std::string name;
    GetAgentName(SessionAgentID(), name);
    int ticketId = m_TicketID;
    if (ticketId == 0) ticketId = kTicketOf.One(Db(), m_OutboundMessageID).value_or(0);
    const char* format =
        alertEventId == 16
            ? "Outbound Message %d approved by Agent %s |||An Outbound message you sent has been "
              "approved by Agent %s.\n\nOutbound Message #%d in Ticket #%d approved by Agent "
              "%s\r\n"
            : "Outbound Message %d returned by Agent %s |||An Outbound message you sent has been "
              "returned by Agent %s.\n\nOutbound Message #%d in Ticket #%d returned by Agent "
              "%s\r\n";
    CORVString text;
    text.Format(format, m_OutboundMessageID, name.c_str(), name.c_str(), m_OutboundMessageID,
                ticketId, name.c_str());
    for (int id : alerts) {
        if (alertEventId == 16)
            RaiseMessageApprovedAlert(id, text.c_str());
        else
            RaiseMessageReturnedAlert(id, text.c_str());
    }
}

int COutboundMessage::InsertUnsaved(int ticketId) {
    m_TicketID = ticketId;
    m_IsDeleted = 3;
    kInsert.Run(Db(), *this);
    m_OutboundMessageID = LastInsertId(Db());
    return m_OutboundMessageID;
}
