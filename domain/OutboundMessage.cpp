// The outbound message's rules: reading for display under the ticket read rule, and the
// life-cycle operations on messages not yet handed to the mail server (delete, revoke, release,
// return) with their queue, approval and alert rows, history, activity log and approval alerts.
#include "domain/OutboundMessage.h"

#include <optional>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.sql.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

namespace {

// The format must hold exactly one %d. The kErrInvalid code matters to the operations that catch
// it: Rethrow then names the message by its id and does not look for a subject.
[[noreturn]] void FailId(const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    ORV_THROW(kErrInvalid, text, 1, "");
}

// The states of a message the engine has taken (sent, or sent as a copy).
enum : int {
    kOutboundSent = 2,
    kOutboundSentToo = 6,
};

// Once the engine has the message, no agent changes it any more.
void RequireUnsent(int state) {
    // States 2 and 6 are refused; 1 (not queued), 3 (approved) and 7 (awaiting approval) pass,
    // since such a message can still be stopped.
    if (state == kOutboundSent || state == kOutboundSentToo)
        ORV_THROW(kErrMessageDecided, "The message has already been sent", 1, "");
}

}  // namespace

COutboundMessage::COutboundMessage(CActor& actor, int messageId) : m_actor(actor) {
    // Only the id is known here. The operations read ticket, state and author afresh through
    // ReadHead, so they work without a Query first and do not rely on what the row held earlier.
    m_row.OutboundMessageID = messageId;
    // Until it is read, what a new message holds.
    m_row.PriorityID = kPriorityNormal;
}

COutboundMessage::COutboundMessage(CActor& actor, const OutboundMessagesRow& row)
    : m_actor(actor), m_row(row) {}

CODBCConn& COutboundMessage::Db() const {
    return m_actor.Db();
}

void COutboundMessage::Query() {
    const int32_t id = m_row.OutboundMessageID;
    if (id == 0) ORV_THROW(kErrInvalid, "An OutboundMessageID must be specified", 1, "");
    const std::optional<OutboundMessagesRow> row = kLoad.One(Db(), id);
    if (!row) FailId("Outbound Message (%d) does not exist in the database", id);
    m_row = *row;
    // The ticket is known only from the loaded row, so the right is asked after the read; a
    // refusal ends Query before the latest answer and the attachments are fetched.
    CTicket(m_actor, m_row.TicketID).RequireRead(true);
    // Deletion is tested first, so a message both deleted and archived shows the deletion text.
    // Only the value 1 counts: an unsaved message (3) keeps its body. The replacement is made in
    // m_row alone, so a row that went through Query must not be written back as the stored
    // message.
    if (m_row.IsDeleted == 1)
        m_row.Body = "Message Has Been Deleted";
    else if (m_row.ArchiveID != 0)
        m_row.Body = "This message has been archived to: " +
                     CInboundMessage::ArchivePath(Db(), m_row.ArchiveID);
    // False asks for the answer to an outbound message; inbound and outbound ids are told apart by
    // this flag.
    m_repliedTo = CInboundMessage::LatestAnswer(Db(), id, false);
    m_attachments = CAttachment::OfOutbound(Db(), id);
}

// What stateOrType means depends on withType, so it may be compared with the state constants only
// after a call with false. Ticket and author are filled either way.
COutboundMessage::Head COutboundMessage::ReadHead(bool withType, const char* missingFormat) {
    const std::optional<HeadRow> row =
        (withType ? kHeadWithType : kHeadWithState).One(Db(), m_row.OutboundMessageID);
    if (!row) FailId(missingFormat, m_row.OutboundMessageID);
    return {row->ticketId, row->stateOrType, row->agentId};
}

// Both formats end in a %s for the caught text, but the first slot differs: %d for the id, %s for
// the subject. The caught code is passed on unchanged, so callers can still tell a denied access
// from a decided message after the text is reworded.
void COutboundMessage::Rethrow(const CORVException& caught, const char* byIdFormat,
                               const char* bySubjectFormat) {
    CORVString text;
    if (caught.m_code == kErrInvalid) {
        text.Format(byIdFormat, m_row.OutboundMessageID, caught.GetMessageText());
    } else {
        std::string subject;
        // The error being reported matters more than a subject that cannot be read.
        try {
            subject = kSubject.One(Db(), m_row.OutboundMessageID).value_or("");
        } catch (...) {
        }
        // Covers an empty subject, a message without a row and a lookup that failed, so the text
        // always names something.
        if (subject.empty()) subject = "[No Subject]";
        text.Format(bySubjectFormat, subject.c_str(), caught.GetMessageText());
    }
    ORV_THROW(caught.m_code, text, 0, "");
}

// Queue, approval and alert rows go together: a message no longer waiting leaves none behind.
void COutboundMessage::RemoveQueueRows() {
    // Opens no transaction of its own: the callers run it inside theirs, together with the change
    // of state or the deletion mark.
    kDeleteQueued.Execute(Db(), m_row.OutboundMessageID);
    kDeleteApprovals.Execute(Db(), m_row.OutboundMessageID);
    kDeleteAlerts.Execute(Db(), m_row.OutboundMessageID);
}

void COutboundMessage::Delete() {
    const int32_t id = m_row.OutboundMessageID;
    if (id == 0)
        ORV_THROW(kErrInvalid, "Unable to Delete Message: An Outbound Message ID must be specified",
                  1, "");
    // The id check above stands outside the try, because its text already names the operation and
    // would otherwise be wrapped a second time.
    try {
        const Head head = ReadHead(false, "Outbound Message (%d) does not exist");
        const int agent = m_actor.AgentId();
        // Called for its refusal, which throws; the answer is not needed. It runs before the lock
        // and the transaction, so a refused agent changes nothing.
        DeleteAllowed(head, true);
        // Before the ticket, so that a failure undoes the lock the ticket lets go of, too.
        CDbTransaction transaction(Db());
        CTicket ticket(m_actor, head.ticketId);
        ticket.Lock(false);
        // The message itself is still counted here. With a count of 1 it is the last one and the
        // ticket goes as a whole; with 2 only the message is marked. The count is taken under the
        // lock, so it must not move above Lock.
        if (ticket.GetMessageCount(false) <= 1) {
            ticket.Delete(false);
        } else {
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            kSoftDelete.Execute(Db(), now, id);
            RemoveQueueRows();
            AddTicketHistoryOutboundMsgRemoved(Db(), head.ticketId, agent, id);
            // The history row is written in any case, the activity row only when that kind of
            // activity is enabled.
            if (ticket.IsActivityEnabled(kActivityDeletedMessage))
                ticket.LogAgentActivity(agent, kActivityDeletedMessage, id, head.ticketId, 1);
        }
        ticket.Unlock(true);
        transaction.Commit();
        // Set after the commit, so the object does not claim a deletion that was not stored.
        m_row.IsDeleted = 1;
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to delete message (%d):\n\nError: %s",
                "Unable to delete message (%s):\n\nError: %s");
    }
}

// For a draft (state 1) of agent 5, agent 5 passes at once, while agent 8 needs the delete level
// on agent 5. In state 3 or 7 authorship no longer counts and the ticket decides for both. The
// head must come from ReadHead(false) or kHeadWithState, as a type in its place would be read as a
// state.
bool COutboundMessage::DeleteAllowed(const Head& head, bool refuse) {
    if (head.stateOrType == kOutboundNotQueued) {
        if (head.agentId == m_actor.AgentId()) return true;
        if (refuse) m_actor.Require(kObjectAgent, head.agentId, kAccessDelete);
        return m_actor.May(kAccessDelete, kObjectAgent, head.agentId);
    }
    CTicket ticket(m_actor, head.ticketId);
    if (refuse) ticket.RequireDelete(true);
    return ticket.MayDelete(true);
}

bool COutboundMessage::MayDelete() {
    // Reads the row directly instead of through ReadHead, so a missing message answers false and
    // does not throw.
    const std::optional<HeadRow> row = kHeadWithState.One(Db(), m_row.OutboundMessageID);
    // Delete works under the ticket's lock: a message on no ticket is never deleted here.
    return row && row->ticketId > 0 &&
           DeleteAllowed({row->ticketId, row->stateOrType, row->agentId}, false);
}

void COutboundMessage::DeleteFromList() {
    if (m_row.OutboundMessageID == 0)
        ORV_THROW(kErrInvalid, "Unable to Delete Message: An Outbound Message ID must be specified",
                  1, "");
    try {
        // Called only to throw when the message is gone; the head it answers is dropped.
        ReadHead(true, "Outbound Message (%d) does not exist");
        CDbTransaction transaction(Db());
        TIMESTAMP_STRUCT now;
        GetTimeStamp(&now);
        // Unlike Delete, this stores who deleted the message, and it takes no ticket lock and
        // writes no history.
        kSoftDeleteBy.Execute(Db(), now, m_actor.AgentId(), m_row.OutboundMessageID);
        RemoveQueueRows();
        transaction.Commit();
        m_row.IsDeleted = 1;
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to delete message (%d):\n\nError: %s",
                "Unable to delete message (%s):\n\nError: %s");
    }
}

void COutboundMessage::Revoke() {
    const int32_t id = m_row.OutboundMessageID;
    try {
        // Thrown inside the try, so it comes out under the operation's text with the id, as
        // "Unable to revoke message (0)".
        if (id == 0) ORV_THROW(kErrInvalid, "Invalid Message ID", 1, "");
        const Head head = ReadHead(false, "The message no longer exists");
        const int agent = m_actor.AgentId();
        // The author may always take back his own message.
        if (head.agentId != agent) m_actor.Require(kObjectAgent, head.agentId, kAccessChange);
        RequireUnsent(head.stateOrType);

        CDbTransaction transaction(Db());
        // Back in state 1 the message is a draft again, so DeleteAllowed treats it as its
        // author's. The queue rows must go in the same transaction, or a draft would still be
        // waiting to be sent.
        kSetState.Execute(Db(), kOutboundNotQueued, id);
        RemoveQueueRows();
        AddTicketHistoryMsgRevoked(Db(), head.ticketId, agent, id);
        CTicket ticket(m_actor, head.ticketId);
        if (ticket.IsActivityEnabled(kActivityRevokedMessage))
            ticket.LogAgentActivity(agent, kActivityRevokedMessage, id, head.ticketId, 1);
        transaction.Commit();
        m_row.OutboundMessageStateID = kOutboundNotQueued;
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to revoke message (%d):\n\nError: %s",
                "Unable to revoke message (%s):\n\nError: %s");
    }
}

// Only an administrator or an approver named in the message's approval rows (directly or
// through a group) decides on it, and never its own author.
void COutboundMessage::RequireApprover(int authorId) {
    // Administrators return before the author test, so they may decide on their own messages too.
    if (m_actor.IsAdmin()) return;
    const int32_t agent = m_actor.AgentId();
    // For the author the test stops at the first half and the approval rows are not read. No row
    // found counts as 0, which refuses.
    const bool approver =
        authorId != agent &&
        kApproverRows.One(Db(), m_row.OutboundMessageID, agent, agent).value_or(0) > 0;
    if (!approver)
        ORV_THROW(kErrAccessDenied, "Only an approver of the message may release or return it", 1,
                  "");
}

// Runs inside the decision's transaction, so the note is stored only if the decision is. An empty
// note leaves no trace.
void COutboundMessage::AddDecisionNote(int ticketId, const std::string& note) {
    if (note.empty()) return;
    const int32_t agent = m_actor.AgentId();
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    kAddNote.Execute(Db(), ticketId, agent, note, now);
    // Must come straight after the insert on the same connection: the history rows added next
    // could otherwise supply the id.
    const int noteId = LastInsertId(Db());
    AddTicketHistoryNoteAdded(Db(), ticketId, agent, noteId);
    AddTicketHistoryNoteRead(Db(), agent, ticketId, 1, noteId);
}

void COutboundMessage::Release(const std::string& note) {
    Decide(true, note);
}

void COutboundMessage::Return(const std::string& note) {
    Decide(false, note);
}

// Both decisions report a failure as one to release.
void COutboundMessage::Decide(bool release, const std::string& note) {
    try {
        DecideOrThrow(release, note);
    } catch (const CORVException& e) {
        Rethrow(e, "Unable to release message (%d):\n\nError: %s",
                "Unable to release message (%s):\n\nError: %s");
    }
}

// Checks run first, then the stored changes in one transaction, then the object's state and the
// alerts. RequireApprover must come before the approval rows are deleted, since it reads them.
void COutboundMessage::DecideOrThrow(bool release, const std::string& note) {
    const int32_t id = m_row.OutboundMessageID;
    if (id == 0) ORV_THROW(kErrInvalid, "Invalid Message ID", 1, "");
    const Head head = ReadHead(false, "The message no longer exists");
    // State 1 is what a return leaves behind, so a second return is told so.
    if (!release && head.stateOrType == kOutboundNotQueued)
        ORV_THROW(kErrMessageDecided, "The message has already been returned", 1, "");
    RequireUnsent(head.stateOrType);
    RequireApprover(head.agentId);

    const int agent = m_actor.AgentId();
    CDbTransaction transaction(Db());
    // A release keeps the queue row and marks it approved, so the message can still go out; a
    // return takes the row away.
    if (release)
        kApproveQueued.Execute(Db(), id);
    else
        kDeleteQueued.Execute(Db(), id);
    kSetState.Execute(Db(), release ? kOutboundApproved : kOutboundNotQueued, id);
    kDeleteApprovals.Execute(Db(), id);
    kDeleteRequestAlerts.Execute(Db(), id);
    if (release)
        AddTicketHistoryMsgReleased(Db(), head.ticketId, agent, id);
    else
        AddTicketHistoryMsgReturned(Db(), head.ticketId, agent, id);
    const int activity = release ? kActivityReleasedMessage : kActivityReturnedMessage;
    {
        CTicket ticket(m_actor, head.ticketId);
        if (ticket.IsActivityEnabled(activity))
            ticket.LogAgentActivity(agent, activity, id, head.ticketId, 1);
    }
    AddDecisionNote(head.ticketId, note);
    transaction.Commit();
    m_row.OutboundMessageStateID = release ? kOutboundApproved : kOutboundNotQueued;
    // Alerts go out only once the decision is stored.
    SendApprovalAlerts(head.agentId, release ? 16 : 17);
}

void COutboundMessage::SendApprovalAlerts(int authorId, int alertEventId) {
    const std::vector<int32_t> alerts = kAlertsOf.All(Db(), authorId, alertEventId);
    std::string name;
    m_actor.AgentName(m_actor.AgentId(), name);
    const int32_t id = m_row.OutboundMessageID;
    int ticketId = m_row.TicketID;
    // A message made from its id alone has no ticket in its row, as deciding does not load it; the
    // ticket is then looked up, with 0 if there is none.
    if (ticketId == 0) ticketId = kTicketOf.One(Db(), id).value_or(0);
    const char* format =
        alertEventId == 16
            ? "Outbound Message %d approved by Agent %s |||An Outbound message you sent has been "
              "approved by Agent %s.\n\nOutbound Message #%d in Ticket #%d approved by Agent "
              "%s\r\n"
            : "Outbound Message %d returned by Agent %s |||An Outbound message you sent has been "
              "returned by Agent %s.\n\nOutbound Message #%d in Ticket #%d returned by Agent "
              "%s\r\n";
    CORVString text;
    // The arguments follow the slots of both formats: id, name, name, id, ticket, name. A change
    // to either text must keep this order.
    text.Format(format, id, name.c_str(), name.c_str(), id, ticketId, name.c_str());
    for (int alert : alerts)
        m_actor.RaiseMessageDecidedAlert(alertEventId == 16, alert, text.c_str());
}

// The value 3 marks the row as a composer's unsaved message, distinct from the deleted mark 1. The
// new id is kept in the row, so later calls on this object act on the inserted message.
int COutboundMessage::InsertUnsaved(int ticketId) {
    m_row.TicketID = ticketId;
    m_row.IsDeleted = 3;
    kInsert.Execute(Db(), m_row);
    m_row.OutboundMessageID = LastInsertId(Db());
    return m_row.OutboundMessageID;
}

void RespoolOutboundMessage(CODBCConn& db, int messageId) {
    // Changes the state only; no queue row is added or altered here.
    kSetState.Execute(db, kOutboundApproved, messageId);
}

void RespoolOutboundMessagesOlderThan(CODBCConn& db, int days) {
    kRespoolOlderThan.Execute(db, days);
}

void ReleaseApprovalsOf(CODBCConn& db, int agentId) {
    CDbTransaction transaction(db);
    // The statements run in their listed order within one transaction, so an agent's approvals are
    // not left half released.
    for (const auto& statement : kReleaseApprovals) statement.Execute(db, agentId);
    transaction.Commit();
}

void SetApproverOf(CODBCConn& db, int agentId, int approver) {
    // The sign tells the kinds apart: -12 hands the requests to group 12, 12 to agent 12, and 0
    // releases them.
    if (approver < 0)
        kApproverGroup.Execute(db, -approver, agentId);
    else if (approver > 0)
        kApproverAgent.Execute(db, approver, agentId);
    else
        ReleaseApprovalsOf(db, agentId);
}

void RemoveFromOutboundQueue(CODBCConn& db, int messageId) {
    // Only the queue row goes. State, approvals and alerts stay as they are, unlike in
    // RemoveQueueRows.
    kDeleteQueued.Execute(db, messageId);
}

void SendQueuedByDefault(CODBCConn& db, int destinationId) {
    kQueuedToDefault.Execute(db, destinationId);
}

}  // namespace domain
