// Changes of a ticket as a whole: merging it into another ticket and moving it to the trash,
// each in one transaction, and inserting the unsaved row of a ticket still being written.
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"
#include "services/TicketHistoryFns.h"

namespace {

// What belongs to a ticket and follows it into the ticket it is merged into, in this order.
const char* const kMergeMoves[] = {
    "UPDATE InboundMessages SET TicketID=? WHERE TicketID=?",
    "UPDATE OutboundMessages SET TicketID=? WHERE TicketID=?",
    "UPDATE TicketNotes SET TicketID=? WHERE TicketID=?",
    // A contact already linked to the destination, or a field it already has a value for, would
    // be there twice; the destination keeps its own.
    "DELETE FROM TicketContacts WHERE TicketID=? AND ContactID IN (SELECT ContactID FROM "
    "TicketContacts WHERE TicketID=?)",
    "UPDATE TicketContacts SET TicketID=? WHERE TicketID=?",
    "UPDATE TicketHistory SET TicketID=? WHERE TicketID=?",
    "DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID IN (SELECT TicketFieldID "
    "FROM TicketFieldsTicket WHERE TicketID=?)",
    "UPDATE TicketFieldsTicket SET TicketID=? WHERE TicketID=?",
    "UPDATE AlertMsgs SET TicketID=? WHERE TicketID=?",
};

}  // namespace

bool CTicket::Merge(int destinationTicketId, bool requireEdit) {
    if (destinationTicketId <= 0)
        TICKET_FAIL(kTicketFailure, CORVString("Destination TicketID not defined!"), 0);
    TTickets destination;
    destination.m_TicketID = destinationTicketId;
    if (destination.TTickets::Query(*m_request->m_statement) != 0)
        TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", destinationTicketId);

    CODBCQuery& q = *m_request->m_statement;
    const int lockCountBefore = m_lockCount;
    const int32_t agent = SessionAgentID();
    TIMESTAMP_STRUCT now;
    SQLLEN nowLen = sizeof(now);
    try {
        CDbTransaction transaction(q);
        if (requireEdit) RequireEdit(true);
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        GetTimeStamp(&now);
        Lock(false);

        int32_t id = m_TicketID, into = destinationTicketId;
        for (const char* sql : kMergeMoves) {
            q.Initialize(1, 0);
            const bool removesDuplicates = sql[0] == 'D';
            q.BindParam(removesDuplicates ? id : into);
            q.BindParam(removesDuplicates ? into : id);
            q.Execute(sql);
        }
        q.Initialize(1, 0);
        q.BindParam(now, &nowLen);
        q.BindParam(agent);
        q.BindParam(id);
        q.Execute(
            "UPDATE Tickets SET IsDeleted=1,LockedBy=0,DeletedTime=?,DeletedBy=? WHERE "
            "TicketID=?");
        AddTicketHistoryDeleted(q, m_TicketID, agent, row.m_TicketStateID, row.m_TicketBoxID,
                                row.m_OwnerID, row.m_PriorityID, row.m_TicketCategoryID);
        AddTicketHistoryMerged(q, destinationTicketId, agent, m_TicketID);
        if (IsActivityEnabled(kActivityMergedTicket))
            LogAgentActivity(agent, kActivityMergedTicket, m_TicketID, 0, 0);
        transaction.Commit();
    } catch (const CORVException& e) {
        // The transaction rolled back, and with it any lock taken inside it.
        m_lockCount = lockCountBefore;
        Rethrow(e, "Unable to merge ticket (%s):\n\nError: %s", true);
    } catch (...) {
        m_lockCount = lockCountBefore;
        throw;
    }
    m_DeletedTime = now;
    m_DeletedTimeLen = nowLen;
    m_IsDeleted = kTicketInTrash;
    m_DeletedBy = agent;
    m_LockedBy = 0;
    m_lockCount = 0;
    return true;
}

void CTicket::Delete(bool checkRights) {
    CODBCQuery& q = *m_request->m_statement;
    const int lockCountBefore = m_lockCount;
    const int32_t agent = SessionAgentID();
    TIMESTAMP_STRUCT now;
    SQLLEN nowLen = sizeof(now);
    try {
        CDbTransaction transaction(q);
        if (checkRights && !SessionIsAdmin()) {
            int box = 0, owner = 0;
            QueryBoxAndOwner(box, owner);
            RequireAccess(kObjectTicketBox, box, kAccessDelete);
        }
        TTickets row;
        if (!ReadRow(row)) TICKET_FAIL(kTicketFailure, "Unable to query ticket (%d)", m_TicketID);
        Lock(false);
        GetTimeStamp(&now);

        int32_t id = m_TicketID;
        // Every message goes to the trash with its ticket, already deleted and unsaved ones too.
        for (const char* sql :
             {"UPDATE InboundMessages SET IsDeleted=1,DeletedTime=?,DeletedBy=? WHERE TicketID=?",
              "UPDATE OutboundMessages SET IsDeleted=1,DeletedTime=?,DeletedBy=? WHERE "
              "TicketID=?"}) {
            q.Initialize(1, 0);
            q.BindParam(now, &nowLen);
            q.BindParam(agent);
            q.BindParam(id);
            q.Execute(sql);
        }
        // Nothing of a deleted ticket is sent or waits for approval any more.
        for (const char* sql :
             {"DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN (SELECT "
              "OutboundMessageID FROM OutboundMessages WHERE TicketID = ?)",
              "DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID IN (SELECT "
              "OutboundMessageID FROM OutboundMessages WHERE TicketID = ?)"}) {
            q.Initialize(1, 0);
            q.BindParam(id);
            q.Execute(sql);
        }
        q.Initialize(1, 0);
        q.BindParam(now, &nowLen);
        q.BindParam(agent);
        q.BindParam(id);
        q.Execute(
            "UPDATE Tickets SET TicketStateID=5,IsDeleted=1,LockedBy=0,DeletedTime=?,DeletedBy=? "
            "WHERE TicketID=?");
        AddTicketHistoryDeleted(q, m_TicketID, agent, row.m_TicketStateID, row.m_TicketBoxID,
                                row.m_OwnerID, row.m_PriorityID, row.m_TicketCategoryID);
        if (IsActivityEnabled(kActivityDeletedTicket))
            LogAgentActivity(agent, kActivityDeletedTicket, m_TicketID, 0, 0);
        transaction.Commit();
    } catch (const CORVException& e) {
        m_lockCount = lockCountBefore;
        Rethrow(e, "Unable to delete ticket (%s):\n\nError: %s", false);
    } catch (...) {
        m_lockCount = lockCountBefore;
        throw;
    }
    m_TicketStateID = kTicketDeleted;
    m_DeletedTime = now;
    m_DeletedTimeLen = nowLen;
    m_IsDeleted = kTicketInTrash;
    m_DeletedBy = agent;
    m_LockedBy = 0;
    m_lockCount = 0;
}

int CTicket::Insert() {
    m_LockedBy = SessionAgentID();
    m_OwnerID = SessionAgentID();
    m_IsDeleted = kTicketUnsaved;
    m_TicketCategoryID = 1;
    TTickets::Insert(*m_request->m_statement);
    // The row is already ours: this only counts the lock.
    Lock(false);
    return m_TicketID;
}
