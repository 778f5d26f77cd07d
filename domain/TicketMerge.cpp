// Changes of a ticket as a whole: merging it into another ticket, moving it to the trash and back,
// each in one transaction, moving and copying its messages into another ticket, and inserting
// and storing the row of a ticket still being written.
#include <algorithm>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/Actor.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketInternal.h"
#include "domain/TicketMerge.sql.h"
#include "foundation/DateFns.h"

namespace domain {

namespace {

// The transaction rolls back any lock taken inside it, so the lock count returns to what it was;
// after a commit the ticket is in the trash and unlocked.
class CTrashLockCount {
public:
    explicit CTrashLockCount(int& count) : m_count(count), m_before(count) {}
    ~CTrashLockCount() { m_count = m_committed ? 0 : m_before; }
    CTrashLockCount(const CTrashLockCount&) = delete;
    CTrashLockCount& operator=(const CTrashLockCount&) = delete;
    void Committed() { m_committed = true; }

private:
    int& m_count;
    const int m_before;
    bool m_committed = false;
};

// Runs move over the ids in batches.
void MoveInBatches(CODBCConn& db, const CStatement<void(int32_t, IdSpan)>& move, int32_t ticket,
                   const std::vector<int32_t>& ids) {
    ForEachIdBatch(ids, [&](IdSpan batch) {
        move.Run(db, CSqlBuilder().Placeholders("ids", batch.size()), ticket, batch);
    });
}

// The message row again, in the destination ticket; the copy's id.
template <class MessageRow>
int32_t CopyRow(CODBCConn& db, int32_t messageId, int32_t destinationTicketId) {
    std::optional<MessageRow> message = MessageRow::ById(db, messageId);
    if (!message) ORV_THROW(kTicketFailure, "The source message no longer exists", 1, "");
    message->TicketID = destinationTicketId;
    return MessageRow::Insert(db, *message);
}

void MarkTrashed(TicketsRow& ticket, const TIMESTAMP_STRUCT& now, int agent) {
    ticket.DeletedTime = now;
    ticket.IsDeleted = kTicketInTrash;
    ticket.DeletedBy = agent;
    ticket.LockedBy = 0;
}

}  // namespace

void CTicket::MoveToTrash(const char* failText, bool byId,
                          const std::function<void(int32_t agent, TIMESTAMP_STRUCT& now)>& move) {
    const int32_t agent = AgentId();
    TIMESTAMP_STRUCT now;
    CTrashLockCount lockCount(m_lockCount);
    try {
        CDbTransaction transaction(Db());
        move(agent, now);
        transaction.Commit();
    } catch (const CORVException& e) {
        Rethrow(e, failText, byId);
    }
    lockCount.Committed();
    MarkTrashed(m_row, now, agent);
}

std::optional<std::string> CTicket::RefusalToReceive(int fromTicketId, Receiver receiver) {
    const std::optional<TicketsRow> row = m_id > 0 ? ReadRow() : std::nullopt;
    const bool unsaved = row && row->IsDeleted == kTicketUnsaved;
    const bool ownNew = unsaved && row->OwnerID == AgentId();
    if (!row || (unsaved && !ownNew)) return IdText("There is no ticket %d.", m_id).str();
    if (m_id == fromTicketId)
        return IdText("That is ticket %d itself: choose another ticket.", m_id).str();
    if (row->IsDeleted == kTicketInTrash)
        // A delete sets the deleted state; a merge leaves the state as it was.
        return IdText(row->TicketStateID == kTicketDeleted
                          ? "Ticket %d is in the trash: choose another ticket."
                          : "Ticket %d was merged into another ticket: choose the ticket it went "
                            "into.",
                      m_id)
            .str();
    if (receiver == Receiver::LiveTicket && ownNew)
        return IdText("Ticket %d is not saved yet: save it first.", m_id).str();
    if (receiver == Receiver::OwnNewTicket && !ownNew)
        return IdText("Ticket %d is not a new ticket of yours.", m_id).str();
    return std::nullopt;
}

void CTicket::RequireReceiving(int fromTicketId) {
    if (ReadRow()) RequireEdit(true);
    if (const std::optional<std::string> refusal = RefusalToReceive(fromTicketId))
        ORV_THROW(kErrInvalid, *refusal, 0, "");
}

void CTicket::ClaimDestination(int destinationTicketId, Receiver receiver) {
    if (destinationTicketId != m_id) {
        const long claimed = receiver == Receiver::LiveTicket
                                 ? kClaimLive.Run(Db(), destinationTicketId)
                                 : kClaimOwnNew.Run(Db(), destinationTicketId, AgentId());
        if (claimed == 1) return;
    }
    const std::optional<std::string> refusal =
        CTicket(m_actor, destinationTicketId).RefusalToReceive(m_id, receiver);
    ORV_THROW(kErrInvalid,
              refusal.value_or(IdText("There is no ticket %d.", destinationTicketId).str()), 0, "");
}

bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    if (destinationTicketId <= 0)
        ORV_THROW(kErrInvalid, "Destination TicketID not defined!", 0, "");
    if (const std::optional<std::string> refusal =
            CTicket(m_actor, destinationTicketId).RefusalToReceive(m_id))
        ORV_THROW(kErrInvalid, *refusal, 0, "");

    MoveToTrash("Unable to merge ticket (%s):\n\nError: %s", true,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (requireEdit) RequireEdit(true);
                    const std::optional<TicketsRow> read = ReadRow();
                    if (!read)
                        ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
                    const TicketsRow& row = *read;
                    ClaimDestination(destinationTicketId, Receiver::LiveTicket);
                    GetTimeStamp(&now);
                    Lock(false);

                    for (const auto& move : kMergeMoves) move.Run(Db(), destinationTicketId, m_id);
                    kTrashMerged.Run(Db(), now, agent, m_id);
                    AddTicketHistoryDeleted(Db(), m_id, agent, row.TicketStateID, row.TicketBoxID,
                                            row.OwnerID, row.PriorityID, row.TicketCategoryID);
                    AddTicketHistoryMerged(Db(), destinationTicketId, agent, m_id);
                    if (IsActivityEnabled(kActivityMergedTicket))
                        LogAgentActivity(agent, kActivityMergedTicket, m_id, 0, 0);
                });
    return true;
}

void CTicket::MoveMessages(int destinationTicketId, const std::vector<int32_t>& inbound,
                           const std::vector<int32_t>& outbound, Receiver receiver) {
    const int agent = AgentId();
    // A half-moved thread would split a conversation over two tickets with history that claims
    // otherwise.
    CDbTransaction transaction(Db());
    ClaimDestination(destinationTicketId, receiver);
    for (int32_t id : inbound) {
        AddTicketHistoryInboundMsgRemoved(Db(), m_id, agent, id);
        AddTicketHistoryInboundMsgAdded(Db(), destinationTicketId, agent, id);
    }
    MoveInBatches(Db(), kMoveInbound, destinationTicketId, inbound);
    for (int32_t id : outbound) {
        AddTicketHistoryOutboundMsgRemoved(Db(), m_id, agent, id);
        AddTicketHistoryOutboundMsgAdded(Db(), destinationTicketId, agent, id);
    }
    MoveInBatches(Db(), kMoveOutbound, destinationTicketId, outbound);
    transaction.Commit();
}

int32_t CTicket::CopyMessage(int32_t messageId, bool inbound, int destinationTicketId,
                             Receiver receiver) {
    const int agent = AgentId();
    CDbTransaction transaction(Db());
    ClaimDestination(destinationTicketId, receiver);
    const int32_t copyId = inbound
                               ? CopyRow<InboundMessagesRow>(Db(), messageId, destinationTicketId)
                               : CopyRow<OutboundMessagesRow>(Db(), messageId, destinationTicketId);
    // The copy shares the original's attachment rows and files.
    (inbound ? kShareInboundAttachments : kShareOutboundAttachments).Run(Db(), copyId, messageId);
    if (inbound)
        AddTicketHistoryInboundMsgAdded(Db(), destinationTicketId, agent, copyId);
    else
        AddTicketHistoryOutboundMsgAdded(Db(), destinationTicketId, agent, copyId);

    if (IsActivityEnabled(kActivityCopiedMessage))
        LogAgentActivity(agent, kActivityCopiedMessage, messageId, m_id, copyId,
                         inbound ? "1" : "0", std::to_string(destinationTicketId).c_str());
    transaction.Commit();
    return copyId;
}

void CTicket::Delete(bool checkRights) {
    MoveToTrash("Unable to delete ticket (%s):\n\nError: %s", false,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (checkRights && !m_actor.IsAdmin()) {
                        int box = 0, owner = 0;
                        QueryBoxAndOwner(box, owner);
                        m_actor.Require(kObjectTicketBox, box, kAccessDelete);
                    }
                    const std::optional<TicketsRow> read = ReadRow();
                    if (!read)
                        ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
                    const TicketsRow& row = *read;
                    Lock(false);
                    GetTimeStamp(&now);

                    for (const auto& trash : kTrashMessages) trash.Run(Db(), now, agent, m_id);
                    for (const auto& forget : kForgetOutgoing) forget.Run(Db(), m_id);
                    kTrashTicket.Run(Db(), now, agent, m_id);
                    AddTicketHistoryDeleted(Db(), m_id, agent, row.TicketStateID, row.TicketBoxID,
                                            row.OwnerID, row.PriorityID, row.TicketCategoryID);
                    if (IsActivityEnabled(kActivityDeletedTicket))
                        LogAgentActivity(agent, kActivityDeletedTicket, m_id, 0, 0);
                });
    m_row.TicketStateID = kTicketDeleted;
}

bool CTicket::Restore() {
    Query();
    if (m_row.IsDeleted != kTicketInTrash) return false;
    RequireDelete(false);
    CDbTransaction transaction(Db());
    for (const auto& restore : kRestore) restore.Run(Db(), m_id);
    AddRestoredHistory();
    if (IsActivityEnabled(kActivityRestoredTicket))
        LogAgentActivity(AgentId(), kActivityRestoredTicket, m_id, 0, 0);
    transaction.Commit();
    return true;
}

void CTicket::AddRestoredHistory() {
    AddTicketHistoryRestored(Db(), m_id, AgentId(), m_row.TicketStateID, m_row.TicketBoxID,
                             m_row.OwnerID, m_row.PriorityID, m_row.TicketCategoryID);
}

int CTicket::Insert() {
    m_row.LockedBy = AgentId();
    m_row.OwnerID = AgentId();
    m_row.IsDeleted = kTicketUnsaved;
    m_row.TicketCategoryID = 1;
    CTicketChange written(Db(), m_lockCount);
    m_id = TicketsRow::Insert(Db(), m_row);
    m_row.TicketID = m_id;
    // The row is already ours: this only counts the lock.
    Lock(false);
    written.Commit();
    return m_id;
}

void CTicket::SaveNew(bool closed) {
    m_row.TicketStateID = closed ? kTicketClosed : kTicketOpen;
    m_row.IsDeleted = kTicketLive;
    CTicketChange written(Db(), m_lockCount);
    if (kSaveNew.Run(Db(), m_row.TicketStateID, m_row.TicketBoxID, m_row.TicketCategoryID,
                     m_row.OwnerID, m_row.Subject, m_row.PriorityID, m_row.DateCreated,
                     m_row.OpenTimestamp, m_row.IsDeleted, m_row.LockedBy, m_id, kTicketUnsaved,
                     AgentId()) != 1)
        ORV_THROW(kTicketFailure, "Unable to update ticket, the ticket does not exist", 1, "");
    if (m_row.UseTickler && m_row.TicklerDateToReopen) SetTickler();
    written.Commit();
}

}  // namespace domain
