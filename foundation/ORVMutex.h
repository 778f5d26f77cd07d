// CORVMutex: a named mutex shared with other threads and processes (the engine service), and
// the fixed-name mutexes of the system. A scope-bound object never leaves the mutex held.
#pragma once

#include <memory>

#include "foundation/ORVString.h"
#include "platform/WinTypes.h"

namespace NamedObjects {
class LockFile;
}

class CORVMutex {
public:
    CORVMutex();
    virtual ~CORVMutex();
    CORVMutex(const CORVMutex&) = delete;
    CORVMutex& operator=(const CORVMutex&) = delete;

    // Creates or opens the mutex (names cut to 259 bytes); throws kErrSystem.
    void Create(const CORVString& name);
    // Waits up to timeoutMs (0xFFFFFFFF: no limit); true when this object now holds the mutex,
    // also when its last holder ended without releasing it.
    bool Lock(DWORD timeoutMs);
    void Unlock();
    // True when another object (thread or process) holds the mutex; probes for 100 ms.
    bool IsLocked();
    bool IsOwned() const { return m_owned; }

private:
    std::unique_ptr<NamedObjects::LockFile> m_lock;
    bool m_owned = false;
};

// Serialises the storing of uploaded attachments.
class COutboundAttachmentMutex : public CORVMutex {
public:
    COutboundAttachmentMutex() { Create("ORV_MUTEX_OUTBOUND_ATTACHMENT"); }
};

// Held while a contact record changes.
class CContactMutex : public CORVMutex {
public:
    CContactMutex() { Create("ORV_CONTACT_MUTEX"); }
};

// Serialises the changes of one ticket's contact links.
class CTicketContactMutex : public CORVMutex {
public:
    explicit CTicketContactMutex(int ticketID);
};
