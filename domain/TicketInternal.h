// Helpers shared by the source files of CTicket: the texts of their failures, and the
// transaction of one change.
#pragma once

#include <cstdarg>
#include <optional>
#include <string>

#include "db/ODBCQuery.h"
#include "domain/Ticket.h"
#include "foundation/Exceptions.h"

namespace domain {

// One change of a ticket as one transaction (joining the caller's, when there is one): its lock,
// row, history and activity rows are written all or none. When they are not, the ticket's lock
// count goes back to what it was, as the lock taken within is undone with them.
class CTicketChange {
public:
    CTicketChange(CODBCConn& db, int& lockCount)
        : m_transaction(db), m_lockCount(lockCount), m_before(lockCount) {}
    ~CTicketChange() {
        if (!m_committed) m_lockCount = m_before;
    }
    CTicketChange(const CTicketChange&) = delete;
    CTicketChange& operator=(const CTicketChange&) = delete;
    void Commit() {
        m_transaction.Commit();
        m_committed = true;
    }

private:
    CDbTransaction m_transaction;
    int& m_lockCount;
    int m_before;
    bool m_committed = false;
};

// A failure text that names the ticket by its id: format holds one %d.
inline CORVString IdText(const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    return text;
}

// How a stored ticket stands, as far as working on it goes.
struct TicketStanding {
    int deleted = 0;  // IsDeleted
    int owner = 0;
    int state = 0;
};

// Why the agent cannot work on the ticket, in words: there is none (another agent's new ticket is
// none either), it is in the trash, or it was merged into another ticket. asDestination adds
// what to choose instead. None for a live ticket and for the agent's own new ticket.
std::optional<std::string> WhyNotLive(int ticketId, const std::optional<TicketStanding>& stored,
                                      int agentId, bool asDestination);

}  // namespace domain
