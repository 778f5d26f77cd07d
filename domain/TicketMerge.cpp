// Changes of a ticket as a whole: merging it into another ticket, moving it to the trash and back,
// each in one transaction, moving and copying its messages into another ticket, and inserting
// and storing the row of a ticket still being written.
#include <algorithm>
#include <map>
#include <set>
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
    // Keeps the count as it is before the transaction starts, so it must be built ahead of any
    // Lock call in it.
    explicit CTrashLockCount(int& count) : m_count(count), m_before(count) {}
    // Runs on success and on an exception alike. With a count of 0 that Lock raised to 1, a
    // failure gives 0 again; with 2 holders before, a failure gives 2 and a commit gives 0.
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
    // The statement's id list gets one placeholder for each id of the batch at hand, and the
    // ticket is bound ahead of the ids.
    ForEachIdBatch(ids, [&](IdSpan batch) {
        move.Execute(db, CSqlBuilder().Placeholders("ids", batch.size()), ticket, batch);
    });
}

// The message row again, in the destination ticket; the copy's id.
template <class MessageRow>
int32_t CopyRow(CODBCConn& db, int32_t messageId, int32_t destinationTicketId) {
    // Only TicketID changes; whatever else the row type holds is inserted as it was read.
    std::optional<MessageRow> message = MessageRow::ById(db, messageId);
    if (!message) ORV_THROW(kTicketFailure, "The source message no longer exists", 1, "");
    message->TicketID = destinationTicketId;
    return MessageRow::Insert(db, *message);
}

// Brings the row in memory into line with the stored one. It is called after the commit, with the
// same time and agent that the statements wrote.
void MarkTrashed(TicketsRow& ticket, const TIMESTAMP_STRUCT& now, int agent) {
    ticket.DeletedTime = now;
    ticket.IsDeleted = kTicketInTrash;
    ticket.DeletedBy = agent;
    ticket.LockedBy = 0;
}

}  // namespace

// The frame shared by Merge and Delete: move does the database work inside the transaction and
// must fill now, which has no value before and is used again by MarkTrashed.
void CTicket::MoveToTrash(const char* failText, bool byId,
                          const std::function<void(int32_t agent, TIMESTAMP_STRUCT& now)>& move) {
    const int32_t agent = AgentId();
    TIMESTAMP_STRUCT now;
    // Stands outside the try block so that the count is put back after the transaction has been
    // undone, also when Rethrow throws.
    CTrashLockCount lockCount(m_lockCount);
    try {
        CDbTransaction transaction(Db());
        move(agent, now);
        transaction.Commit();
    } catch (const CORVException& e) {
        // Rethrow must not return: the lines below would then mark a ticket as trashed whose
        // transaction was undone.
        Rethrow(e, failText, byId);
    }
    lockCount.Committed();
    MarkTrashed(m_row, now, agent);
}

// Returns the reason in words, or nothing when the ticket can receive. An id of 0 or less is not
// looked up and counts as a ticket that does not exist.
std::optional<std::string> CTicket::RefusalToReceive(int fromTicketId, Receiver receiver) {
    const std::optional<TicketsRow> row = m_id > 0 ? ReadRow() : std::nullopt;
    std::optional<TicketStanding> standing;
    if (row) standing = TicketStanding{row->IsDeleted, row->OwnerID, row->TicketStateID};
    // A missing row gets its reason here, which is why row can be used unchecked further down.
    if (std::optional<std::string> why = WhyNotLive(m_id, standing, AgentId(), true)) return why;
    if (m_id == fromTicketId)
        return IdText("That is ticket %d itself: choose another ticket.", m_id).str();
    // Another agent's new ticket has been refused by WhyNotLive already, so an unsaved one at this
    // point is the agent's own.
    const bool ownNew = row->IsDeleted == kTicketUnsaved;
    if (receiver == Receiver::LiveTicket && ownNew)
        return IdText("Ticket %d is not saved yet: save it first.", m_id).str();
    if (receiver == Receiver::OwnNewTicket && !ownNew)
        return IdText("Ticket %d is not a new ticket of yours.", m_id).str();
    return std::nullopt;
}

// Rights on an existing ticket are tested before its standing is told. A ticket without a row
// skips that test and gets its refusal text instead.
void CTicket::RequireReceiving(int fromTicketId) {
    if (ReadRow()) RequireOwnedLevel(true, kAccessChange, true, false);
    if (const std::optional<std::string> refusal = RefusalToReceive(fromTicketId))
        ORV_THROW(kErrInvalid, *refusal, 0, "");
}

// Must run inside the caller's transaction. The claim statement tests the destination itself, and
// a count of 1 means it qualified; the reason for a refusal is worked out only afterwards.
void CTicket::ClaimDestination(int destinationTicketId, Receiver receiver) {
    // A ticket cannot be its own destination: no claim is tried, and the refusal below names the
    // case.
    if (destinationTicketId != m_id) {
        const long claimed = receiver == Receiver::LiveTicket
                                 ? kClaimLive.Execute(Db(), destinationTicketId)
                                 : kClaimOwnNew.Execute(Db(), destinationTicketId, AgentId());
        if (claimed == 1) return;
    }
    // The destination is read again for the reason. It may have changed since the claim failed and
    // now have none, hence the fallback text.
    const std::optional<std::string> refusal =
        CTicket(m_actor, destinationTicketId).RefusalToReceive(m_id, receiver);
    ORV_THROW(kErrInvalid,
              refusal.value_or(IdText("There is no ticket %d.", destinationTicketId).str()), 0, "");
}

// Returns true or throws. The refusal is tested here first, before any transaction or lock, and
// once more by ClaimDestination inside, as the destination can change in between.
bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    if (destinationTicketId <= 0)
        ORV_THROW(kErrInvalid, "Destination TicketID not defined!", 0, "");
    if (const std::optional<std::string> refusal =
            CTicket(m_actor, destinationTicketId).RefusalToReceive(m_id))
        ORV_THROW(kErrInvalid, *refusal, 0, "");

    MoveToTrash("Unable to merge ticket (%s):\n\nError: %s", true,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    // Called here and not through Lock(true), because Lock returns before its
                    // rights check when this object already holds the lock.
                    if (requireEdit) RequireEdit(true);
                    // Read under the lock: a ticket trashed or merged away meanwhile is seen.
                    Lock(false);
                    // Kept from before the trash statement, because the history row below needs
                    // the ticket's last live values.
                    const TicketsRow row = ReadLiveRow();
                    ClaimDestination(destinationTicketId, Receiver::LiveTicket);
                    GetTimeStamp(&now);

                    // Destination first, source second: merging ticket 12 into 40 passes (40, 12).
                    for (const auto& move : kMergeMoves)
                        move.Execute(Db(), destinationTicketId, m_id);
                    kTrashMerged.Execute(Db(), now, agent, m_id);
                    // The merge leaves a row on both sides: ticket 12 gets a deleted row, and
                    // ticket 40 a merged row that names 12.
                    AddTicketHistoryDeleted(Db(), m_id, agent, row.TicketStateID, row.TicketBoxID,
                                            row.OwnerID, row.PriorityID, row.TicketCategoryID);
                    AddTicketHistoryMerged(Db(), destinationTicketId, agent, m_id);
                    if (IsActivityEnabled(kActivityMergedTicket))
                        LogAgentActivity(agent, kActivityMergedTicket, m_id, 0, 0);
                });
    return true;
}

// Reads the stored row and throws unless it is there and live. Callers take the lock first, so
// that the values they use are the ones under the lock.
TicketsRow CTicket::ReadLiveRow() {
    std::optional<TicketsRow> read = ReadRow();
    if (!read) ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
    RequireLiveStanding(Placement{read->TicketBoxID, read->OwnerID, read->TicketCategoryID,
                                  read->IsDeleted, read->TicketStateID});
    // Without the move the row would be copied, since what the optional holds is not moved out by
    // a plain return.
    return std::move(*read);
}

// The order decides the answer: a message that is in another ticket's trash is reported as being
// in another ticket, not as trashed.
void CTicket::RequireOwnLiveMessage(MessageKey message) {
    const std::optional<MessagePlace> place =
        (message.inbound ? kInboundPlace : kOutboundPlace).One(Db(), message.id);
    // A message that is neither live nor in the trash counts as not existing.
    if (!place || (place->deleted != kTicketLive && place->deleted != kTicketInTrash))
        ORV_THROW(kErrInvalid, "The source message no longer exists", 1, "");
    CORVString text;
    if (place->ticket != m_id)
        text.Format("Message %d is no longer in ticket %d: open the ticket it is in.", message.id,
                    m_id);
    else if (place->deleted == kTicketInTrash)
        text.Format("Message %d is in the trash: restore it first.", message.id);
    else
        return;
    ORV_THROW(kErrInvalid, text, 0, "");
}

// Lists the message and its direct and indirect replies, each followed at once by its own replies.
// If 5 is answered by 7 and 9, and 7 by 8, the result is 5, 7, 8, 9.
std::vector<CTicket::MessageKey> CTicket::ThreadOf(MessageKey message) {
    // From a message to its replies. The inbound flag is part of the key because inbound and
    // outbound messages are separate rows that can share an id.
    std::multimap<MessageKey, MessageKey> replies;
    for (const ThreadRow& r : kThread.All(Db(), m_id, m_id))
        replies.emplace(MessageKey{r.replyTo, r.replyInbound != 0},
                        MessageKey{r.id, r.inbound != 0});

    std::vector<MessageKey> thread;
    std::set<MessageKey> listed;
    std::vector<MessageKey> pending{message};
    while (!pending.empty()) {
        const MessageKey key = pending.back();
        pending.pop_back();
        // A message already listed is skipped; replies that refer to each other in a circle would
        // otherwise keep the loop running for ever.
        if (!listed.insert(key).second) continue;
        thread.push_back(key);
        auto [first, last] = replies.equal_range(key);
        std::vector<MessageKey> children;
        for (auto it = first; it != last; ++it) children.push_back(it->second);
        // Pushed in reverse, as the next message is taken from the back: 7 and 9 go in as 9, 7,
        // and 7 comes out first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return thread;
}

// True at the first message from kLiveMessages that is outside the thread; false when there is
// none, also for a ticket with no such messages.
bool CTicket::KeepsAMessageWithout(const std::vector<MessageKey>& thread) {
    for (const ThreadRow& live : kLiveMessages.All(Db(), m_id, m_id))
        if (std::find(thread.begin(), thread.end(), MessageKey{live.id, live.inbound != 0}) ==
            thread.end())
            return true;
    return false;
}

// Lock, checks and claim come before the thread is read, so what is decided about emptying the
// ticket rests on rows read under the lock.
CTicket::MoveOutcome CTicket::MoveThread(MessageKey message, int destinationTicketId,
                                         WhenEmptied emptied, Receiver receiver) {
    const int agent = AgentId();
    // A half-moved thread would split a conversation over two tickets with history that claims
    // otherwise; a ticket emptied but not trashed would linger as an empty ticket.
    CTicketChange written(Db(), m_lockCount);
    Lock(false);
    ReadLiveRow();
    RequireOwnLiveMessage(message);
    ClaimDestination(destinationTicketId, receiver);
    const std::vector<MessageKey> thread = ThreadOf(message);
    // Notes count as content too: a ticket with one note left is not emptied.
    const bool empties = !KeepsAMessageWithout(thread) && GetNoteCount() == 0;
    // Nothing has been moved yet, and the caller can call again with the agent's answer. The
    // commit lets the released lock count stand, which ~CTicketChange would otherwise set back.
    if (empties && emptied == WhenEmptied::Ask) {
        ReleaseLock();
        written.Commit();
        return MoveOutcome::WouldEmpty;
    }

    std::vector<int32_t> inbound, outbound;
    // Inbound and outbound messages have their own move statements and history writers, so the
    // thread is split by kind.
    for (const MessageKey& key : thread) (key.inbound ? inbound : outbound).push_back(key.id);
    // The messages keep their ids in the new ticket, so the removed and the added row name the
    // same one.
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
    const bool trash = empties && emptied == WhenEmptied::Trash;
    // Has to follow the moves: Delete trashes the messages by ticket id and would take the thread
    // along if it were still here. It joins this transaction and skips the delete right.
    if (trash) Delete(false);
    ReleaseLock();
    written.Commit();
    return trash ? MoveOutcome::MovedAndTrashed : MoveOutcome::Moved;
}

// Takes no edit lock, as the source ticket and its message stay as they are. Returns the id of the
// copy.
int32_t CTicket::CopyMessage(int32_t messageId, bool inbound, int destinationTicketId,
                             Receiver receiver) {
    const int agent = AgentId();
    CDbTransaction transaction(Db());
    RequireLive();
    RequireOwnLiveMessage({messageId, inbound});
    ClaimDestination(destinationTicketId, receiver);
    const int32_t copyId = inbound
                               ? CopyRow<InboundMessagesRow>(Db(), messageId, destinationTicketId)
                               : CopyRow<OutboundMessagesRow>(Db(), messageId, destinationTicketId);
    // The copy shares the original's attachment rows and files.
    (inbound ? kShareInboundAttachments : kShareOutboundAttachments)
        .Execute(Db(), copyId, messageId);
    // Only the destination gets a history row, under the copy's new id.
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

// MoveThread passes false for checkRights, as trashing the emptied ticket is part of its move.
void CTicket::Delete(bool checkRights) {
    MoveToTrash("Unable to delete ticket (%s):\n\nError: %s", false,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (checkRights && !m_actor.IsAdmin()) {
                        int box = 0, owner = 0;
                        QueryBoxAndOwner(box, owner);
                        m_actor.Require(kObjectTicketBox, box, kAccessDelete);
                    }
                    Lock(false);
                    const TicketsRow row = ReadLiveRow();
                    GetTimeStamp(&now);

                    // The messages and the ticket are stamped with the same time and agent.
                    for (const auto& trash : kTrashMessages) trash.Execute(Db(), now, agent, m_id);
                    for (const auto& forget : kForgetOutgoing) forget.Execute(Db(), m_id);
                    kTrashTicket.Execute(Db(), now, agent, m_id);
                    AddTicketHistoryDeleted(Db(), m_id, agent, row.TicketStateID, row.TicketBoxID,
                                            row.OwnerID, row.PriorityID, row.TicketCategoryID);
                    if (IsActivityEnabled(kActivityDeletedTicket))
                        LogAgentActivity(agent, kActivityDeletedTicket, m_id, 0, 0);
                });
    // MarkTrashed leaves the state alone, so it is set here, once the transaction is through. The
    // history row holds the state from before.
    m_row.TicketStateID = kTicketDeleted;
}

// Returns false, with nothing written, for a ticket that is not in the trash. Query comes first
// because both the rights check and the history row use m_row.
bool CTicket::Restore() {
    Query();
    if (m_row.IsDeleted != kTicketInTrash) return false;
    // The level of a delete, on a ticket that is in the trash.
    m_actor.Require(kObjectTicketBox, m_row.TicketBoxID, kAccessDelete);
    CDbTransaction transaction(Db());
    for (const auto& restore : kRestore) restore.Execute(Db(), m_id);
    AddRestoredHistory();
    if (IsActivityEnabled(kActivityRestoredTicket))
        LogAgentActivity(AgentId(), kActivityRestoredTicket, m_id, 0, 0);
    transaction.Commit();
    return true;
}

// Takes its values from m_row, so the caller must have loaded the ticket before.
void CTicket::AddRestoredHistory() {
    AddTicketHistoryRestored(Db(), m_id, AgentId(), m_row.TicketStateID, m_row.TicketBoxID,
                             m_row.OwnerID, m_row.PriorityID, m_row.TicketCategoryID);
}

// The row is stored with LockedBy already set to the agent, so no moment exists in which the new
// ticket is unlocked.
int CTicket::Insert() {
    m_row.LockedBy = AgentId();
    m_row.OwnerID = AgentId();
    m_row.IsDeleted = kTicketUnsaved;
    m_row.TicketCategoryID = 1;
    // Built before the insert, so a failure in Lock takes the new row back as well.
    CTicketChange written(Db(), m_lockCount);
    m_id = TicketsRow::Insert(Db(), m_row);
    m_row.TicketID = m_id;
    // The row is already ours: this only counts the lock.
    Lock(false);
    written.Commit();
    return m_id;
}

// Turns the agent's unsaved row into a live ticket. The new state and IsDeleted go into m_row
// first, as the statement takes its values from there.
void CTicket::SaveNew(bool closed) {
    m_row.TicketStateID = closed ? kTicketClosed : kTicketOpen;
    m_row.IsDeleted = kTicketLive;
    CTicketChange written(Db(), m_lockCount);
    // The values after m_id ask for a row that is still unsaved and belongs to this agent. A
    // ticket saved already gives a count other than 1 and throws.
    if (kSaveNew.Execute(Db(), m_row.TicketStateID, m_row.TicketBoxID, m_row.TicketCategoryID,
                         m_row.OwnerID, m_row.Subject, m_row.PriorityID, m_row.DateCreated,
                         m_row.OpenTimestamp, m_row.IsDeleted, m_row.LockedBy, m_id, kTicketUnsaved,
                         AgentId()) != 1)
        ORV_THROW(kTicketFailure, "Unable to update ticket, the ticket does not exist", 1, "");
    // Needs both the flag and a date, and runs before the commit, so a failure here undoes the
    // save too.
    if (m_row.UseTickler && m_row.TicklerDateToReopen) SetTickler();
    written.Commit();
}

}  // namespace domain
