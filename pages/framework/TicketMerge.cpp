// Changes of a ticket as a whole: merging it into another ticket and moving it to the trash,
// each in one transaction, and inserting the unsaved row of a ticket still being written.
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketInternal.h"
#include "pages/framework/TicketMerge.sql.h"
#include "runtime/ISAPIData.h"
#include "domain/TicketHistoryFns.h"

namespace {

// What belongs to a ticket and follows it into the ticket it is merged into, in this order; each
// takes the destination, then the merged ticket.
const CStatement<void(int32_t, int32_t)> kMergeMoves[] = {
    {"TicketMerge.Inbound", "UPDATE InboundMessages SET TicketID=? WHERE TicketID=?"},
    {"TicketMerge.Outbound", "UPDATE OutboundMessages SET TicketID=? WHERE TicketID=?"},
    {"TicketMerge.Notes", "UPDATE TicketNotes SET TicketID=? WHERE TicketID=?"},
    // A contact already linked to the destination, or a field it already has a value for, would
    // be there twice; the destination keeps its own.
    {"TicketMerge.TwinContacts",
     "DELETE FROM TicketContacts WHERE ContactID IN (SELECT ContactID FROM TicketContacts WHERE "
     "TicketID=?) AND TicketID=?"},
    {"TicketMerge.Contacts", "UPDATE TicketContacts SET TicketID=? WHERE TicketID=?"},
    {"TicketMerge.History", "UPDATE TicketHistory SET TicketID=? WHERE TicketID=?"},
    {"TicketMerge.TwinFields",
     "DELETE FROM TicketFieldsTicket WHERE TicketFieldID IN (SELECT TicketFieldID FROM "
     "TicketFieldsTicket WHERE TicketID=?) AND TicketID=?"},
    {"TicketMerge.Fields", "UPDATE TicketFieldsTicket SET TicketID=? WHERE TicketID=?"},
    {"TicketMerge.Alerts", "UPDATE AlertMsgs SET TicketID=? WHERE TicketID=?"},
};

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

void MarkTrashed(TTickets& ticket, const TIMESTAMP_STRUCT& now, int agent) {
    ticket.m_DeletedTime = now;
    ticket.m_DeletedTimeLen = sizeof(now);
    ticket.m_IsDeleted = kTicketInTrash;
    ticket.m_DeletedBy = agent;
    ticket.m_LockedBy = 0;
}

}  // namespace

void CTicket::MoveToTrash(const char* failText, bool byId,
                          const std::function<void(int32_t agent, TIMESTAMP_STRUCT& now)>& move) {
    const int32_t agent = SessionAgentID();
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
    MarkTrashed(*this, now, agent);
}

bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    if (destinationTicketId <= 0)
        TICKET_FAIL(kTicketFailure, CORVString("Destination TicketID not defined!"), 0);
    if (!kExists.One(Db(), destinationTicketId))
        TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", destinationTicketId);

    MoveToTrash("Unable to merge ticket (%s):\n\nError: %s", true,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (requireEdit) RequireEdit(true);
                    TTickets row;
                    if (!ReadRow(row))
                        TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
                    GetTimeStamp(&now);
                    Lock(false);

                    for (const auto& move : kMergeMoves)
                        move.Run(Db(), destinationTicketId, m_TicketID);
                    kTrashMerged.Run(Db(), now, agent, m_TicketID);
                    CODBCQuery& q = Db().StatementQuery();
                    AddTicketHistoryDeleted(q, m_TicketID, agent, row.m_TicketStateID,
                                            row.m_TicketBoxID, row.m_OwnerID, row.m_PriorityID,
                                            row.m_TicketCategoryID);
                    AddTicketHistoryMerged(q, destinationTicketId, agent, m_TicketID);
                    if (IsActivityEnabled(kActivityMergedTicket))
                        LogAgentActivity(agent, kActivityMergedTicket, m_TicketID, 0, 0);
                });
    return true;
}

void CTicket::Delete(bool checkRights) {
    MoveToTrash("Unable to delete ticket (%s):\n\nError: %s", false,
                [&](int32_t agent, TIMESTAMP_STRUCT& now) {
                    if (checkRights && !SessionIsAdmin()) {
                        int box = 0, owner = 0;
                        QueryBoxAndOwner(box, owner);
                        RequireAccess(kObjectTicketBox, box, kAccessDelete);
                    }
                    TTickets row;
                    if (!ReadRow(row))
                        TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
                    Lock(false);
                    GetTimeStamp(&now);

                    for (const auto& trash : kTrashMessages)
                        trash.Run(Db(), now, agent, m_TicketID);
                    for (const auto& forget : kForgetOutgoing) forget.Run(Db(), m_TicketID);
                    kTrashTicket.Run(Db(), now, agent, m_TicketID);
                    AddTicketHistoryDeleted(Db().StatementQuery(), m_TicketID, agent,
                                            row.m_TicketStateID, row.m_TicketBoxID, row.m_OwnerID,
                                            row.m_PriorityID, row.m_TicketCategoryID);
                    if (IsActivityEnabled(kActivityDeletedTicket))
                        LogAgentActivity(agent, kActivityDeletedTicket, m_TicketID, 0, 0);
                });
    m_TicketStateID = kTicketDeleted;
}

int CTicket::Insert() {
    m_LockedBy = SessionAgentID();
    m_OwnerID = SessionAgentID();
    m_IsDeleted = kTicketUnsaved;
    m_TicketCategoryID = 1;
    TTickets::Insert(Db().StatementQuery());
    // The row is already ours: this only counts the lock.
    Lock(false);
    return m_TicketID;
}
