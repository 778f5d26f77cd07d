// CORVMutex over the lock files of the run folder.
#include "foundation/ORVMutex.h"

#include "foundation/Exceptions.h"
#include "platform/NamedObjects.h"

namespace {
constexpr size_t kMaxNameLength = 259;
constexpr DWORD kProbeMs = 100;
}  // namespace

CORVMutex::CORVMutex() = default;

CORVMutex::~CORVMutex() {
    if (m_owned) Unlock();
}

void CORVMutex::Create(const CORVString& name) {
    auto lock = std::make_unique<NamedObjects::LockFile>();
    if (!lock->Open(name.str().substr(0, kMaxNameLength)))
        ORV_THROW(kErrSystem, "Unable to create mutex", 1, "");
    m_lock = std::move(lock);
    m_owned = false;
}

bool CORVMutex::Lock(DWORD timeoutMs) {
    if (!m_lock || !m_lock->Lock(timeoutMs)) return false;
    m_owned = true;
    return true;
}

void CORVMutex::Unlock() {
    if (m_lock) m_lock->Unlock();
    m_owned = false;
}

bool CORVMutex::IsLocked() {
    // Our own hold is not "held by another"; probing it would release it.
    if (!m_lock || m_owned) return false;
    if (!m_lock->Lock(kProbeMs)) return true;
    m_lock->Unlock();
    return false;
}

CTicketContactMutex::CTicketContactMutex(int ticketID) {
    CORVString name;
    name.Format("ORV_ACTT_%d", ticketID);
    Create(name);
}
