// CDatabaseMutex: a mutex that every front end on the database sees, whatever its run folder. On
// PostgreSQL it is a session lock keyed by the installation's schema, held on a connection of the
// object's own; on
// SQLite, whose front ends share the database file and so its machine, a lock on a file beside
// that file; on other databases a lock file in the run folder, which only the front ends of one
// machine and run folder share. Either goes when the process holding it ends, however it ends.
// The connection is made at the first Lock or IsLocked, from the configuration store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

class CODBCConn;
namespace NamedObjects {
class LockFile;
}

class CDatabaseMutex {
public:
    virtual ~CDatabaseMutex();
    CDatabaseMutex(const CDatabaseMutex&) = delete;
    CDatabaseMutex& operator=(const CDatabaseMutex&) = delete;

    // Waits up to timeoutMs (0: one try); true when this object now holds the mutex. Throws
    // ODBCError_t when the database cannot be reached to take it.
    bool Lock(DWORD timeoutMs);
    void Unlock();
    // True when another object (thread, process or front end) holds the mutex; false when this
    // one does, and when the database cannot be reached.
    bool IsLocked();
    bool IsOwned() const { return m_owned; }

protected:
    // name: the mutex's own part of the lock file's name and its number among the database's
    // session locks.
    CDatabaseMutex(const char* name, int32_t number);

private:
    bool TryLock();
    // Connects and opens the lock file where the database needs one; throws ODBCError_t.
    void Open();
    void Close();

    const char* m_name;
    int32_t m_number;
    std::unique_ptr<CODBCConn> m_conn;  // PostgreSQL: the session that holds the lock
    std::unique_ptr<NamedObjects::LockFile> m_file;
    bool m_owned = false;
};

// Held while maintenance changes the database (a purge, archive, restore or import): every
// front end shows its maintenance notice meanwhile.
class CDBMaintenanceMutex : public CDatabaseMutex {
public:
    CDBMaintenanceMutex() : CDatabaseMutex("maintenance-hold", 1) {}
};

// Held by the one maintenance operation that runs (CMaintenanceTaskLock).
class CMaintenanceTaskMutex : public CDatabaseMutex {
public:
    CMaintenanceTaskMutex() : CDatabaseMutex("maintenance-task", 2) {}
};
