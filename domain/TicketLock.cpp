// The ticket edit lock: a claim by one agent stored in the ticket's own row, so that it holds
// across workers, requests and other front ends on the same database. One conditional UPDATE
// both tests and takes it.
#include <optional>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/Ticket.h"
#include "domain/TicketInternal.h"
#include "domain/TicketLock.sql.h"
#include "foundation/DateFns.h"

namespace domain {

void CTicket::Lock(bool requireEdit) {
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_row.LockedTime = now;
    if (m_lockCount > 0) {
        ++m_lockCount;
        return;
    }
    if (requireEdit) RequireEdit(true);

    const int agent = AgentId();
    if (kTake.Execute(Db(), now, agent, m_id, agent) == 1) {
        m_row.LockedBy = agent;
        ++m_lockCount;
        return;
    }

    const std::optional<HolderRow> held = kHolder.One(Db(), m_id);
    if (!held) ORV_THROW(kErrInvalid, "The ticket no longer exists", 1, "");
    std::string holderName;
    if (!m_actor.AgentName(held->holder, holderName)) holderName = "Unknown";
    CORVString text;
    text.Format(
        "An agent [%s] is currently modifying ticket [%s]. To prevent potential data loss, you are "
        "being prevented from modifying this ticket until the agent is finished.",
        holderName.c_str(), held->subject.c_str());
    // An expected conflict between agents, not a fault: it is not logged.
    ORV_THROW(kErrTicketLocked, text, 0, "");
}

void CTicket::Unlock(bool force) {
    if (!((m_lockCount == 1 && !m_keepLock) || force)) {
        if (m_lockCount > 1) --m_lockCount;
        return;
    }
    // A composer still holds an unsaved message of the ticket: its lock must outlive us.
    if (kUnsaved.One(Db(), m_id).value_or(0) > 0) return;

    if (kRelease.Execute(Db(), m_id, AgentId()) == 1) {
        m_lockCount = 0;
        m_row.LockedBy = 0;
    }
}

int CTicket::ForceUnlock() {
    if (kForceRelease.Execute(Db(), m_id) != 1) return 1;
    m_lockCount = 0;
    m_row.LockedBy = 0;
    return 0;
}

}  // namespace domain
