// The outbound message object: loading and the "Message" element, and the life-cycle operations
// on messages not yet handed to the mail server (delete, revoke, release, return) with their
// queue, approval and alert rows, history, activity log and approval alerts.
#include "pages/messages/OutboundMessage.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/TicketNotes.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/messages/InboundMessage.h"
#include "runtime/ISAPIData.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kMessageFailure = 771;
constexpr int kAlreadyDecided = 1041;
constexpr int kAccessDenied = 1283;
constexpr SQLLEN kTimestampLength = sizeof(TIMESTAMP_STRUCT);

[[noreturn]] void Fail(int line, int code, const CORVString& text) {
    throw CORVException("OutboundMessage", line, code, text, 1, "");
}

[[noreturn]] void FailId(int line, const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    Fail(line, kMessageFailure, text);
}

std::string Text(const LongText_t& text) {
    return text.m_nLen > 0 && text.m_pBuf ? std::string(text.m_pBuf) : std::string();
}

std::string DateText(const TIMESTAMP_STRUCT& ts, SQLLEN len) {
    CORVString out;
    GetDateTimeString(&ts, len, &out, true, true);
    return out.str();
}

void RunWithId(CODBCQuery& q, const char* sql, int id) {
    const int32_t value = id;
    q.Initialize(1, 0);
    q.BindParam(value);
    q.Execute(sql);
}

}  // namespace

COutboundMessage::COutboundMessage(CISAPIData* request) : CXMLDataClass(request) {
    GetTimeStamp(&m_EmailDateTime);
    m_EmailDateTimeLen = kTimestampLength;
    m_DeletedTimeLen = SQL_NULL_DATA;
    std::snprintf(m_MediaType, sizeof m_MediaType, "text");
    m_MediaTypeLen = 4;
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
    return strcasecmp(m_MediaSubType, "html") == 0;
}

void COutboundMessage::Query() {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure, "An OutboundMessageID must be specified");
    CODBCQuery& q = *m_request->m_statement;
    if (TOutboundMessages::Query(q) != 0)
        FailId(__LINE__, "Outbound Message (%d) does not exist in the database",
               m_OutboundMessageID);
    {
        CTicket ticket(m_request, m_TicketID);
        ticket.RequireRead(true);
    }
    if (m_IsDeleted == 1) {
        m_Body.Set("Message Has Been Deleted");
    } else if (m_ArchiveID != 0) {
        CORVString text;
        text.Format("This message has been archived to: %s",
                    message_detail::ArchivePath(q, m_ArchiveID).c_str());
        m_Body.Set(text.str());
    }

    const int32_t id = m_OutboundMessageID;
    m_repliedToLen = SQL_NULL_DATA;
    q.Initialize(1, 0);
    q.BindCol(m_repliedTo, &m_repliedToLen);
    q.BindParam(id);
    q.Execute(
        "SELECT EmailDateTime FROM InboundMessages WHERE ReplyToMsgID=? and ReplyToIDIsInbound=0 "
        "ORDER BY EmailDateTime Desc");
    if (q.Fetch() != 0) m_repliedToLen = SQL_NULL_DATA;

    CAttachment lister(m_request);
    lister.ListOutboundAttachments(m_OutboundMessageID, m_attachments);
}

int COutboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Message", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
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
    doc.SetAttribute(el, "EmailDateTime", DateText(m_EmailDateTime, m_EmailDateTimeLen));

    doc.AddElement("To", Text(m_EmailTo), false, true);
    doc.AddElement("ReplyTo", m_EmailReplyTo.m_nLen > 0 ? Text(m_EmailReplyTo) : m_EmailFrom, false,
                   true);
    doc.AddElement("From", m_EmailFrom, false, true);
    doc.AddElement("cc", Text(m_EmailCc), false, true);
    doc.AddElement("Bcc", Text(m_EmailBcc), false, true);
    CORVString subject(m_Subject);
    if (!forComposer) subject.EscapeAngleBrackets();
    doc.AddElement("Subject", subject.str(), false, true);

    // Outbound bodies quote inbound mail, so their HTML passes the same sanitiser.
    CORVString body(Text(m_Body));
    if (formatBody)
        body.FormatBodyForDisplay(IsHtml(), m_OutboundMessageID, false, archiveId, forComposer);
    if (IsHtml()) body.StripUnsafeHtml();
    doc.AddElement("messagebody", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), body.str(), true);

    if (m_IsDeleted != 1 && archiveId == 0)
        for (CAttachment& a : m_attachments) a.GenerateXML();
    if (m_repliedToLen != SQL_NULL_DATA)
        doc.AddElement("RepliedTo", DateText(m_repliedTo, m_repliedToLen), false, true);
    doc.LeaveElement();
    return el;
}

COutboundMessage::Head COutboundMessage::ReadHead(const char* sql, const char* missingFormat) {
    CODBCQuery& q = *m_request->m_statement;
    int32_t id = m_OutboundMessageID, ticket = 0, second = 0, agent = 0;
    SQLLEN lens[3] = {};
    q.Initialize(1, 0);
    q.BindCol(ticket, &lens[0]);
    q.BindCol(second, &lens[1]);
    q.BindCol(agent, &lens[2]);
    q.BindParam(id);
    q.Execute(sql);
    if (q.Fetch() != 0) FailId(__LINE__, missingFormat, m_OutboundMessageID);
    return {ticket, second, agent};
}

void COutboundMessage::Wrap(const CORVException& caught, const char* byIdFormat,
                            const char* bySubjectFormat) {
    CORVString text;
    if (caught.m_code == kMessageFailure) {
        text.Format(byIdFormat, m_OutboundMessageID, caught.GetMessageText());
    } else {
        std::string subject;
        try {
            char stored[256] = {};
            SQLLEN len = 0;
            const int32_t id = m_OutboundMessageID;
            CODBCQuery& q = *m_request->m_statement;
            q.Initialize(1, 0);
            q.BindCol(stored, sizeof stored, &len);
            q.BindParam(id);
            q.Execute("SELECT Subject FROM OutboundMessages WHERE OutboundMessageID = ?");
            if (q.Fetch() == 0 && len != SQL_NULL_DATA) subject = stored;
        } catch (...) {
        }
        if (subject.empty()) subject = "[No Subject]";
        text.Format(bySubjectFormat, subject.c_str(), caught.GetMessageText());
    }
    throw CORVException("OutboundMessage", caught.m_line, caught.m_code, text, 0, "");
}

// Queue, approval and alert rows go together: a message no longer waiting leaves none behind.
void COutboundMessage::RemoveQueueRows(const char* alertSql) {
    CODBCQuery& q = *m_request->m_statement;
    RunWithId(q, "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID = ?",
              m_OutboundMessageID);
    RunWithId(q, "DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID=?",
              m_OutboundMessageID);
    RunWithId(q, alertSql, m_OutboundMessageID);
}

void COutboundMessage::Delete() {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure,
             "Unable to Delete Message: An Outbound Message ID must be specified");
    try {
        const Head head = ReadHead(
            "SELECT TicketID, OutboundMessageStateID, AgentID FROM OutboundMessages WHERE "
            "OutboundMessageID=?",
            "Outbound Message (%d) does not exist");
        const int agent = SessionAgentID();
        CTicket ticket(m_request, head.ticketId);
        if (head.stateOrType == kOutboundNotQueued) {
            if (head.agentId != agent) RequireAccess(kObjectAgent, head.agentId, kAccessDelete);
        } else {
            ticket.RequireDelete(true);
        }
        ticket.Lock(false);
        if (ticket.GetMessageCount(false) <= 1) {
            ticket.Delete(false);
        } else {
            CODBCQuery& q = *m_request->m_statement;
            CDbTransaction transaction(q);
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            SQLLEN nowLen = kTimestampLength;
            const int32_t id = m_OutboundMessageID;
            q.Initialize(1, 0);
            q.BindParam(now, &nowLen);
            q.BindParam(id);
            q.Execute(
                "UPDATE OutboundMessages SET IsDeleted=1, DeletedTime=? WHERE OutboundMessageID=?");
            RemoveQueueRows(
                "DELETE FROM AlertMsgs WHERE AlertEventID IN (15,16,17) AND TicketID=?");
            AddTicketHistoryOutboundMsgRemoved(q, head.ticketId, agent, id);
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
        ReadHead(
            "SELECT TicketID, OutboundMessageTypeID, AgentID FROM OutboundMessages WHERE "
            "OutboundMessageID=?",
            "Outbound Message (%d) does not exist");
        CODBCQuery& q = *m_request->m_statement;
        CDbTransaction transaction(q);
        TIMESTAMP_STRUCT now;
        GetTimeStamp(&now);
        SQLLEN nowLen = kTimestampLength;
        const int32_t id = m_OutboundMessageID, agent = SessionAgentID();
        q.Initialize(1, 0);
        q.BindParam(now, &nowLen);
        q.BindParam(agent);
        q.BindParam(id);
        q.Execute(
            "UPDATE OutboundMessages SET IsDeleted=1, DeletedTime=?, DeletedBy=? WHERE "
            "OutboundMessageID=?");
        RemoveQueueRows("DELETE FROM AlertMsgs WHERE AlertEventID IN (15,16,17) AND TicketID=?");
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
        const Head head = ReadHead(
            "SELECT TicketID,OutboundMessageStateID,AgentID FROM OutboundMessages WHERE "
            "OutboundMessageID=?",
            "The message no longer exists");
        const int agent = SessionAgentID();
        // The author may always take back his own message.
        if (head.agentId != agent) RequireAccess(kObjectAgent, head.agentId, kAccessChange);
        if (head.stateOrType == kOutboundSent || head.stateOrType == kOutboundSentToo)
            Fail(__LINE__, kAlreadyDecided, "The message has already been sent");

        CODBCQuery& q = *m_request->m_statement;
        CDbTransaction transaction(q);
        RunWithId(q, "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
        RunWithId(q,
                  "UPDATE OutboundMessages SET OutboundMessageStateID=1 WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
        RunWithId(q, "DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID=?",
                  m_OutboundMessageID);
        RunWithId(q, "DELETE FROM AlertMsgs WHERE AlertEventID IN (15,16,17) AND TicketID=?",
                  m_OutboundMessageID);
        AddTicketHistoryMsgRevoked(q, head.ticketId, agent, m_OutboundMessageID);
        CTicket ticket(m_request, head.ticketId);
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
    const int32_t agent = SessionAgentID(), id = m_OutboundMessageID;
    bool approver = false;
    if (authorId != agent) {
        int32_t count = 0;
        SQLLEN len = 0;
        CODBCQuery& q = *m_request->m_statement;
        q.Initialize(1, 0);
        q.BindCol(count, &len);
        q.BindParam(id);
        q.BindParam(agent);
        q.BindParam(agent);
        q.Execute(
            "SELECT COUNT(*) FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID=? AND "
            "(ApproverAgentID=? OR (ApproverGroupID > 0 AND ApproverGroupID IN (SELECT GroupID "
            "FROM AgentGroupings WHERE AgentID=?)))");
        approver = q.Fetch() == 0 && count > 0;
    }
    if (!approver)
        Fail(__LINE__, kAccessDenied, "Only an approver of the message may release or return it");
}

void COutboundMessage::AddDecisionNote(int ticketId) {
    std::string note;
    m_request->GetXMLFormString("NOTE", note, true);
    if (note.empty()) return;
    CODBCQuery& q = *m_request->m_statement;
    TTicketNotes row;
    row.m_TicketID = ticketId;
    row.m_AgentID = SessionAgentID();
    row.m_Note.Set(note);
    GetTimeStamp(&row.m_DateCreated);
    row.m_DateCreatedLen = kTimestampLength;
    const int noteId = row.Insert(q);
    AddTicketHistoryNoteAdded(q, ticketId, row.m_AgentID, noteId);
    AddTicketHistoryNoteRead(q, row.m_AgentID, ticketId, 1, noteId);
}

void COutboundMessage::Decide(bool release) {
    if (m_OutboundMessageID == 0) Fail(__LINE__, kMessageFailure, "Invalid Message ID");
    const Head head = ReadHead(
        "SELECT TicketID,OutboundMessageStateID,AgentID FROM OutboundMessages WHERE "
        "OutboundMessageID=?",
        "The message no longer exists");
    if (!release && head.stateOrType == kOutboundNotQueued)
        Fail(__LINE__, kAlreadyDecided, "The message has already been returned");
    if (head.stateOrType == kOutboundSent || head.stateOrType == kOutboundSentToo)
        Fail(__LINE__, kAlreadyDecided, "The message has already been sent");
    RequireApprover(head.agentId);

    const int agent = SessionAgentID();
    CODBCQuery& q = *m_request->m_statement;
    CDbTransaction transaction(q);
    if (release) {
        RunWithId(q, "UPDATE OutboundMessageQueue SET IsApproved=1 WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
        RunWithId(q,
                  "UPDATE OutboundMessages SET OutboundMessageStateID=3 WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
    } else {
        RunWithId(q, "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
        RunWithId(q,
                  "UPDATE OutboundMessages SET OutboundMessageStateID=1 WHERE OutboundMessageID=?",
                  m_OutboundMessageID);
    }
    RunWithId(q, "DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID=?",
              m_OutboundMessageID);
    RunWithId(q, "DELETE FROM AlertMsgs WHERE AlertEventID=15 AND TicketID=?", m_OutboundMessageID);
    if (release)
        AddTicketHistoryMsgReleased(q, head.ticketId, agent, m_OutboundMessageID);
    else
        AddTicketHistoryMsgReturned(q, head.ticketId, agent, m_OutboundMessageID);
    const int activity = release ? kActivityReleasedMessage : kActivityReturnedMessage;
    {
        CTicket ticket(m_request, head.ticketId);
        if (ticket.IsActivityEnabled(activity))
            ticket.LogAgentActivity(agent, activity, m_OutboundMessageID, head.ticketId, 1);
    }
    AddDecisionNote(head.ticketId);
    transaction.Commit();
    m_OutboundMessageStateID = release ? kOutboundApproved : kOutboundNotQueued;
    // Alerts go out only once the decision is stored.
    SendApprovalAlerts(head.agentId, release ? 16 : 17);
}

void COutboundMessage::Release() {
    try {
        Decide(true);
    } catch (const CORVException& e) {
        Wrap(e, "Unable to release message (%d):\n\nError: %s",
             "Unable to release message (%s):\n\nError: %s");
    }
}

void COutboundMessage::Return() {
    try {
        Decide(false);
    } catch (const CORVException& e) {
        Wrap(e, "Unable to release message (%d):\n\nError: %s",
             "Unable to release message (%s):\n\nError: %s");
    }
}

void COutboundMessage::SendApprovalAlerts(int authorId, int alertEventId) {
    CODBCQuery& q = *m_request->m_statement;
    int32_t alertId = 0, eventId = 0, methodId = 0;
    char address[256] = {};
    SQLLEN lens[4] = {};
    const int32_t author = authorId, event = alertEventId;
    q.Initialize(1, 0);
    q.BindCol(alertId, &lens[0]);
    q.BindCol(eventId, &lens[1]);
    q.BindCol(methodId, &lens[2]);
    q.BindCol(address, sizeof address, &lens[3]);
    q.BindParam(author);
    q.BindParam(event);
    q.Execute(
        "SELECT AlertID, AlertEventID, AlertMethodID, EmailAddress FROM Alerts WHERE AgentID=? "
        "AND AlertEventID=? ");
    std::vector<int> alerts;
    while (q.Fetch() == 0) alerts.push_back(alertId);

    std::string name;
    GetAgentName(SessionAgentID(), name);
    int ticketId = m_TicketID;
    if (ticketId == 0) {
        int32_t t = 0;
        SQLLEN len = 0;
        const int32_t id = m_OutboundMessageID;
        q.Initialize(1, 0);
        q.BindCol(t, &len);
        q.BindParam(id);
        q.Execute("SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?");
        if (q.Fetch() == 0) ticketId = t;
    }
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

void COutboundMessage::GetSourceType(int sourceMessageId) {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure, "An Outbound Message ID must be specified");
    CODBCQuery& q = *m_request->m_statement;
    int32_t type = 0;
    SQLLEN len = 0;
    const int32_t id = sourceMessageId;
    q.Initialize(1, 0);
    q.BindCol(type, &len);
    q.BindParam(id);
    q.Execute("SELECT OutboundMessageTypeID FROM OutboundMessages WHERE OutboundMessageID=?");
    if (q.Fetch() != 0)
        FailId(__LINE__, "The source outbound message (%d) does not exist in the database",
               m_OutboundMessageID);
    m_OutboundMessageTypeID = type;
}

void COutboundMessage::GetSourceReplyLink(int sourceMessageId) {
    if (m_OutboundMessageID == 0)
        Fail(__LINE__, kMessageFailure, "An Outbound Message ID must be specified");
    CODBCQuery& q = *m_request->m_statement;
    int32_t replyTo = 0;
    unsigned char inbound = 0;
    SQLLEN lens[2] = {};
    const int32_t id = sourceMessageId;
    q.Initialize(1, 0);
    q.BindCol(replyTo, &lens[0]);
    q.BindColBit(inbound, &lens[1]);
    q.BindParam(id);
    q.Execute(
        "SELECT ReplyToMsgID,ReplyToIDIsInbound FROM OutboundMessages WHERE OutboundMessageID=?");
    if (q.Fetch() != 0)
        FailId(__LINE__, "The source outbound message (%d) does not exist in the database",
               m_OutboundMessageID);
    m_ReplyToMsgID = replyTo;
    m_ReplyToIDIsInbound = inbound;
}

int COutboundMessage::InsertUnsaved(int ticketId) {
    m_TicketID = ticketId;
    m_IsDeleted = 3;
    return TOutboundMessages::Insert(*m_request->m_statement);
}
