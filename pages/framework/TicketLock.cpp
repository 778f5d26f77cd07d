// The ticket edit lock: a claim by one agent stored in the ticket's own row, so that it holds
// across workers, requests and other front ends on the same database. One conditional UPDATE
// both tests and takes it.
#include <optional>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "foundation/DateFns.h"
#include "pages/framework/Ticket.h"
#include "pages/framework/TicketInternal.h"
#include "pages/framework/TicketLock.sql.h"
#include "runtime/ISAPIData.h"

void CTicket::Lock(bool requireEdit) {
    GetTimeStamp(&m_LockedTime);
    m_LockedTimeLen = sizeof(TIMESTAMP_STRUCT);
    if (m_lockCount > 0) {
        ++m_lockCount;
        return;
    }
    if (requireEdit) RequireEdit(true);

    const int agent = SessionAgentID();
    if (kTake.Run(Db(), m_LockedTime, agent, m_TicketID, agent) == 1) {
        m_LockedBy = agent;
        ++m_lockCount;
        return;
    }

    const std::optional<HolderRow> held = kHolder.One(Db(), m_TicketID);
    if (!held) TICKET_FAIL(kTicketFailure, CORVString("The ticket no longer exists"));
    std::string holderName;
    if (!GetAgentName(held->holder, holderName)) holderName = "Unknown";
    CORVString text;
    text.Format(
        "An agent [%s] is currently modifying ticket [%s]. To prevent potential data loss, you are "
        "being prevented from modifying this ticket until the agent is finished.",
        holderName.c_str(), held->subject.c_str());
    // An expected conflict between agents, not a fault: it is not logged.
    TICKET_FAIL(kTicketLocked, text, 0);
}

void CTicket::Unlock(bool force) {
    if (!((m_lockCount == 1 && !m_keepLock) || force)) {
        if (m_lockCount > 1) --m_lockCount;
        return;
    }
    // A composer still holds an unsaved message of the ticket: its lock must outlive us.
    if (kUnsaved.One(Db(), m_TicketID).value_or(0) > 0) return;

    if (kRelease.Run(Db(), m_TicketID, SessionAgentID()) == 1) {
        m_lockCount = 0;
        m_LockedBy = 0;
    }
}

int CTicket::ForceUnlock() {
    if (kForceRelease.Run(Db(), m_TicketID) != 1) return 1;
    m_lockCount = 0;
    m_LockedBy = 0;
    return 0;
}
