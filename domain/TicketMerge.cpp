// Changes of a ticket as a whole: merging it into another ticket, moving it to the trash and back,
// each in one transaction, and inserting the unsaved row of a ticket still being written.
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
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

bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    if (destinationTicketId <= 0)
        ORV_THROW(kErrInvalid, "Destination TicketID not defined!", 0, "");
    if (!kExists.One(Db(), destinationTicketId))
        ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", destinationTicketId), 1, "");

    MoveToTrash("Unable to merge ticket (%s):\n\nError: %s", true,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (requireEdit) RequireEdit(true);
                    const std::optional<TicketsRow> read = ReadRow();
                    if (!read)
                        ORV_THROW(kErrInvalid, IdText("Unable to query ticket (%d)", m_id), 1, "");
                    const TicketsRow& row = *read;
                    GetTimeStamp(&now);
                    Lock(false);

                    for (const auto& move : kMergeMoves) move.Run(Db(), destinationTicketId, m_id);
                    kTrashMerged.Run(Db(), now, agent, m_id);
                    CODBCQuery& q = Db().StatementQuery();
                    AddTicketHistoryDeleted(q, m_id, agent, row.TicketStateID, row.TicketBoxID,
                                            row.OwnerID, row.PriorityID, row.TicketCategoryID);
                    AddTicketHistoryMerged(q, destinationTicketId, agent, m_id);
                    if (IsActivityEnabled(kActivityMergedTicket))
                        LogAgentActivity(agent, kActivityMergedTicket, m_id, 0, 0);
                });
    return true;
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
                    AddTicketHistoryDeleted(Db().StatementQuery(), m_id, agent, row.TicketStateID,
                                            row.TicketBoxID, row.OwnerID, row.PriorityID,
                                            row.TicketCategoryID);
                    if (IsActivityEnabled(kActivityDeletedTicket))
                        LogAgentActivity(agent, kActivityDeletedTicket, m_id, 0, 0);
                });
    m_row.TicketStateID = kTicketDeleted;
}

bool CTicket::Restore() {
    Query();
    if (m_row.IsDeleted != kTicketInTrash) return false;
    RequireDelete(false);
    {
        CDbTransaction transaction(Db());
        for (const auto& restore : kRestore) restore.Run(Db(), m_id);
        AddRestoredHistory();
        transaction.Commit();
    }
    if (IsActivityEnabled(kActivityRestoredTicket))
        LogAgentActivity(AgentId(), kActivityRestoredTicket, m_id, 0, 0);
    return true;
}

void CTicket::AddRestoredHistory() {
    AddTicketHistoryRestored(Db().StatementQuery(), m_id, AgentId(), m_row.TicketStateID,
                             m_row.TicketBoxID, m_row.OwnerID, m_row.PriorityID,
                             m_row.TicketCategoryID);
}

int CTicket::Insert() {
    m_row.LockedBy = AgentId();
    m_row.OwnerID = AgentId();
    m_row.IsDeleted = kTicketUnsaved;
    m_row.TicketCategoryID = 1;
    m_id = TicketsRow::Insert(Db(), m_row);
    m_row.TicketID = m_id;
    // The row is already ours: this only counts the lock.
    Lock(false);
    return m_id;
}

}  // namespace domain
