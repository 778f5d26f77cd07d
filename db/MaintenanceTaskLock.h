// CMaintenanceTaskLock: the lock of the maintenance operations (a run, backup, restore or import):
// one runs at a time on the database, whichever front end or schedule started it. Whoever starts
// one takes it first, without waiting, and keeps it until the operation has ended: held, the
// operation is its own; not held, another one runs, and nothing may be written for this one. A
// page takes it before it answers, so a refused start is told at once and the running one's
// progress stays.
#pragma once

#include "db/DatabaseMutex.h"

class CMaintenanceTaskLock {
public:
    // Throws ODBCError_t when the database cannot be reached to take the lock.
    CMaintenanceTaskLock();
    ~CMaintenanceTaskLock();
    CMaintenanceTaskLock(const CMaintenanceTaskLock&) = delete;
    CMaintenanceTaskLock& operator=(const CMaintenanceTaskLock&) = delete;

    bool Held() const { return m_mutex.IsOwned(); }

    // While it lives, the operations called on this thread run under the given (held) lock,
    // instead of refusing themselves as busy: a page takes the lock and its task thread calls
    // the engine.
    class Lend {
    public:
        explicit Lend(const CMaintenanceTaskLock& lock);
        ~Lend();
        Lend(const Lend&) = delete;
        Lend& operator=(const Lend&) = delete;

    private:
        const CMaintenanceTaskLock* m_previous;
    };
    // The lock lent to this thread, when one is held.
    static bool LentToThisThread();
    // True while an operation runs on another front end (or another process on this machine):
    // its progress and its cancel request are that front end's. False when the database cannot
    // be reached to ask.
    static bool RunsElsewhere();

private:
    CMaintenanceTaskMutex m_mutex;
};
