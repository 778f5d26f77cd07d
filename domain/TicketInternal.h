// Helpers shared by the source files of CTicket: the texts of their failures, and the
// transaction of one change.
#pragma once

#include <cstdarg>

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

}  // namespace domain
