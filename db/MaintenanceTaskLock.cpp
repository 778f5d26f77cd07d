// The maintenance operations' lock and its lending to a task thread.
#include "db/MaintenanceTaskLock.h"

#include <atomic>

namespace {
thread_local const CMaintenanceTaskLock* t_lentLock = nullptr;
// The locks this process holds: a probe of the database cannot tell this process's hold from
// another front end's.
std::atomic<int> g_heldHere{0};
}  // namespace

CMaintenanceTaskLock::CMaintenanceTaskLock() {
    if (m_mutex.Lock(0)) ++g_heldHere;
}

CMaintenanceTaskLock::~CMaintenanceTaskLock() {
    if (!Held()) return;
    m_mutex.Unlock();
    --g_heldHere;
}

CMaintenanceTaskLock::Lend::Lend(const CMaintenanceTaskLock& lock) : m_previous(t_lentLock) {
    t_lentLock = &lock;
}

CMaintenanceTaskLock::Lend::~Lend() {
    t_lentLock = m_previous;
}

bool CMaintenanceTaskLock::LentToThisThread() {
    return t_lentLock && t_lentLock->Held();
}

bool CMaintenanceTaskLock::RunsElsewhere() {
    if (g_heldHere > 0) return false;
    CMaintenanceTaskMutex probe;
    return probe.IsLocked();
}
