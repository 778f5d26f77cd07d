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
#include "runtime/ISAPIData.h"

namespace {

const CStatement<void(TIMESTAMP_STRUCT, int32_t, int32_t, int32_t)> kTake{
    "TicketLock.Take",
    "UPDATE Tickets SET LockedTime=?,LockedBy=? WHERE TicketID=? AND LockedBy IN (0,?)"};
struct HolderRow {
    std::string subject;
    int32_t holder = 0;
    auto Columns() { return std::tie(subject, holder); }
};
const CStatement<HolderRow(int32_t)> kHolder{
    "TicketLock.Holder", "SELECT Subject, LockedBy FROM Tickets WHERE TicketID=?"};
const CStatement<int32_t(int32_t)> kUnsaved{
    "TicketLock.Unsaved", "SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=3 AND TicketID=?"};
const CStatement<void(int32_t, int32_t)> kRelease{
    "TicketLock.Release", "UPDATE Tickets SET LockedBy=0 WHERE TicketID=? AND LockedBy IN (0,?)"};
const CStatement<void(int32_t)> kForceRelease{"TicketLock.ForceRelease",
                                              "UPDATE Tickets SET LockedBy=0 WHERE TicketID=?"};

}  // namespace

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
