// domain::CInboundMessage: one collected mail as the product's rules see it, over the acting
// agent: reading it under the ticket read rule with what is shown beside it (the body as shown,
// latest answer, read flag, attachments), its first virus scan, the read cut-off, the agent's
// read flag, and soft deletion with the ticket's rules.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/rows/Rows.h"
#include "domain/Attachment.h"

class CODBCConn;

// The PriorityID of a message no one gave another.
constexpr int32_t kPriorityNormal = 3;

namespace domain {

class CActor;

class CInboundMessage {
public:
    // The message with this id; nothing is read yet. The actor outlives the message.
    CInboundMessage(CActor& actor, int messageId);
    // A message whose row the caller holds (read before, or taken from an archive).
    CInboundMessage(CActor& actor, const InboundMessagesRow& row);

    InboundMessagesRow& Row() { return m_row; }
    const InboundMessagesRow& Row() const { return m_row; }

    // Reads the row (kErrInvalid without id or row), without access checks.
    void LoadRow();
    // Loads for display: row, read right, first virus scan, the shown addresses and body, the
    // latest answer, the read flag and the attachments.
    void Query();
    // The engine's first scan of a body not scanned yet, stored with its outcome; nothing when
    // scanning is off or the actor has no engine.
    void CheckBodyVirus();
    // Soft-deletes the message, or the whole ticket when it holds no other live message. A
    // message on a ticket takes the right to delete from the ticket (CTicket::RequireDelete).
    void Delete();
    // Whether Delete would pass its rights check; false for a message that is gone.
    bool MayDelete();
    // Soft-deletes, as deleted by the agent, every live message on no ticket that waits in no
    // queue.
    static void DeleteUnassigned(CActor& actor);
    // Sets or clears the agent's read flag on messageId, with its history row on the ticket of
    // the row.
    void UpdateReadFlag(int messageId, bool beenRead);

    // The ArcFilePath of an Archives row, "" when there is none.
    static std::string ArchivePath(CODBCConn& db, int archiveId);
    // The date of the latest answer to an inbound (or outbound) message.
    static std::optional<TIMESTAMP_STRUCT> LatestAnswer(CODBCConn& db, int messageId, bool inbound);

    // What Query found beside the row.
    const std::optional<TIMESTAMP_STRUCT>& RepliedTo() const { return m_repliedTo; }
    bool BeenRead() const { return m_beenRead; }
    bool UseCutoff() const { return m_useCutoff; }
    const std::vector<CAttachment>& Attachments() const { return m_attachments; }
    std::vector<CAttachment>& Attachments() { return m_attachments; }

private:
    CODBCConn& Db() const;

    CActor& m_actor;
    InboundMessagesRow m_row;
    std::optional<TIMESTAMP_STRUCT> m_repliedTo;
    bool m_beenRead = false;
    bool m_useCutoff = false;
    std::vector<CAttachment> m_attachments;
};

// The administrators' queue of mail the engine routes: the message enters it (to be routed
// again) or leaves it. No rights are asked and no history is written.
void QueueInboundMessage(CODBCConn& db, int messageId);
void RemoveFromInboundQueue(CODBCConn& db, int messageId);

}  // namespace domain
