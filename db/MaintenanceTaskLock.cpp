// The maintenance operations' lock and its lending to a task thread.
#include "db/MaintenanceTaskLock.h"

namespace {
thread_local const CMaintenanceTaskLock* t_lentLock = nullptr;
}  // namespace

CMaintenanceTaskLock::CMaintenanceTaskLock() {
    m_mutex.Lock(0);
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
