// The ticket edit lock: a claim by one agent stored in the ticket's own row, so that it holds
// across workers, requests and other front ends on the same database. One conditional UPDATE
// both tests and takes it.
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketInternal.h"
#include "runtime/ISAPIData.h"

void CTicket::Lock(bool requireEdit) {
    GetTimeStamp(&m_LockedTime);
    m_LockedTimeLen = sizeof(TIMESTAMP_STRUCT);
    if (m_lockCount > 0) {
        ++m_lockCount;
        return;
    }
    if (requireEdit) RequireEdit(true);

    int32_t id = m_TicketID, agent = SessionAgentID();
    SQLLEN timeLen = sizeof(TIMESTAMP_STRUCT);
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindParam(m_LockedTime, &timeLen);
    q.BindParam(agent);
    q.BindParam(id);
    q.BindParam(agent);
    q.Execute("UPDATE Tickets SET LockedTime=?,LockedBy=? WHERE TicketID=? AND LockedBy IN (0,?)");
    if (q.GetRowCount() == 1) {
        m_LockedBy = agent;
        ++m_lockCount;
        return;
    }

    char subject[256] = {};
    int32_t holder = 0;
    SQLLEN subjectLen = 0, holderLen = 0;
    q.Initialize(1, 0);
    q.BindCol(subject, sizeof(subject), &subjectLen);
    q.BindCol(holder, &holderLen);
    q.BindParam(id);
    q.Execute("SELECT Subject, LockedBy FROM Tickets WHERE TicketID=?");
    if (q.Fetch() != 0) TICKET_FAIL(kTicketFailure, CORVString("The ticket no longer exists"));
    std::string holderName;
    if (!GetAgentName(holder, holderName)) holderName = "Unknown";
    CORVString text;
    text.Format(
        "An agent [%s] is currently modifying ticket [%s]. To prevent potential data loss, you are "
        "being prevented from modifying this ticket until the agent is finished.",
        holderName.c_str(), subjectLen == SQL_NULL_DATA ? "" : subject);
    // An expected conflict between agents, not a fault: it is not logged.
    TICKET_FAIL(kTicketLocked, text, 0);
}

void CTicket::Unlock(bool force) {
    if (!((m_lockCount == 1 && !m_keepLock) || force)) {
        if (m_lockCount > 1) --m_lockCount;
        return;
    }
    int32_t id = m_TicketID, agent = SessionAgentID(), unsaved = 0;
    SQLLEN len = 0;
    CODBCQuery& q = *m_request->m_statement;
    // A composer still holds an unsaved message of the ticket: its lock must outlive us.
    q.Initialize(1, 0);
    q.BindCol(unsaved, &len);
    q.BindParam(id);
    q.Execute("SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=3 AND TicketID=?");
    q.Fetch();
    if (unsaved > 0) return;

    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(agent);
    q.Execute("UPDATE Tickets SET LockedBy=0 WHERE TicketID=? AND LockedBy IN (0,?)");
    if (q.GetRowCount() == 1) {
        m_lockCount = 0;
        m_LockedBy = 0;
    }
}

int CTicket::ForceUnlock() {
    int32_t id = m_TicketID;
    CODBCQuery& q = *m_request->m_statement;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.Execute("UPDATE Tickets SET LockedBy=0 WHERE TicketID=?");
    if (q.GetRowCount() != 1) return 1;
    m_lockCount = 0;
    m_LockedBy = 0;
    return 0;
}
