// The outbound message's row and the states this system gives it, for the composer and the
// pages that show, quote and decide on messages; and domain::COutboundMessage, its rules over the
// acting agent: reading it under the ticket read rule, and the operations on a message that has
// not gone out yet (delete, revoke, release and return) with their queue, approval and alert
// rows, history, activity log, the approver's note and the alerts that tell its author.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/rows/Rows.h"
#include "domain/Attachment.h"

class CODBCConn;
class CORVException;

// OutboundMessages.OutboundMessageStateID as this system sets and tests it.
enum : int {
    kOutboundNotQueued = 1,
    kOutboundApproved = 3,
    kOutboundAwaitingApproval = 7,
};

namespace domain {

class CActor;

class COutboundMessage {
public:
    // The message with this id; nothing is read yet. The actor outlives the message.
    COutboundMessage(CActor& actor, int messageId);
    // A message whose row the caller holds.
    COutboundMessage(CActor& actor, const OutboundMessagesRow& row);

    OutboundMessagesRow& Row() { return m_row; }
    const OutboundMessagesRow& Row() const { return m_row; }

    // Loads for display: row, read right, shown body, latest answer, attachments (kErrInvalid
    // without id or row).
    void Query();

    // From a ticket's context, with rights and the ticket lock; the ticket goes when this was
    // its last live message.
    void Delete();
    // Whether Delete would pass its rights check; false for a message that is gone.
    bool MayDelete();
    // From the administrators' queue lists: no ticket checks.
    void DeleteFromList();
    // The author takes back a queued message.
    void Revoke();
    // An approver lets the message go, or sends it back to its author; a note that is not empty
    // becomes a ticket note. The author's alerts go out once the decision is stored.
    void Release(const std::string& note);
    void Return(const std::string& note);
    // Raises the author's alerts of event 16 (approved) or 17 (returned).
    void SendApprovalAlerts(int authorId, int alertEventId);

    // Inserts the row as the unsaved message of a composer on the ticket and answers the new id.
    int InsertUnsaved(int ticketId);

    const std::optional<TIMESTAMP_STRUCT>& RepliedTo() const { return m_repliedTo; }
    const std::vector<CAttachment>& Attachments() const { return m_attachments; }
    std::vector<CAttachment>& Attachments() { return m_attachments; }

private:
    struct Head {
        int ticketId = 0;
        int stateOrType = 0;
        int agentId = 0;
    };
    CODBCConn& Db() const;
    // The message's ticket, state (or type, withType) and author; kErrInvalid when it is gone.
    Head ReadHead(bool withType, const char* missingFormat);
    void RequireApprover(int authorId);
    // The one rule of Delete and MayDelete: a draft not yet queued is its author's, and another
    // agent's takes the delete level on him; any other message takes the right to delete from
    // its ticket. With refuse, refuses instead of answering false.
    bool DeleteAllowed(const Head& head, bool refuse);
    void Decide(bool release, const std::string& note);
    void DecideOrThrow(bool release, const std::string& note);
    void RemoveQueueRows();
    void AddDecisionNote(int ticketId, const std::string& note);
    // Raises a caught failure again under an operation's text: the message's id for a kErrInvalid
    // failure, else its subject.
    [[noreturn]] void Rethrow(const CORVException& caught, const char* byIdFormat,
                              const char* bySubjectFormat);

    CActor& m_actor;
    OutboundMessagesRow m_row;
    std::optional<TIMESTAMP_STRUCT> m_repliedTo;
    std::vector<CAttachment> m_attachments;
};

// The system's own state changes, made from the administrators' pages with no message object:
// no rights are asked and no history is written.
// The message goes back to the queue as approved, to be tried again.
void RespoolOutboundMessage(CODBCConn& db, int messageId);
// So does every queued message whose e-mail date lies more than the given days back.
void RespoolOutboundMessagesOlderThan(CODBCConn& db, int days);
// The agent has no approver any more: his approval requests go, and whatever of his waited for
// approval is released as approved.
void ReleaseApprovalsOf(CODBCConn& db, int agentId);
// The agent's messages are approved from now on by approver (an agent, a group as its negative
// id): his waiting approval requests go to it; 0 releases them (ReleaseApprovalsOf).
void SetApproverOf(CODBCConn& db, int agentId, int approver);
// The message leaves the outbound queue: the engine does not send it.
void RemoveFromOutboundQueue(CODBCConn& db, int messageId);
// The queued messages bound for a destination that goes wait for the default one (0).
void SendQueuedByDefault(CODBCConn& db, int destinationId);

}  // namespace domain
