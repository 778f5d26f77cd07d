// CContactLock: holds the machine-wide contact mutex for one scope, so that the check that an
// address is free and the write that takes it cannot interleave with another request's.
#pragma once

#include "foundation/ORVMutex.h"

namespace domain {

class CContactLock {
public:
    // Waits at most this long before giving up.
    static constexpr DWORD kWaitMs = 1000;

    // Takes the mutex; throws kErrContact "Unable to aquire contact lock" when another
    // holder keeps it past the wait.
    CContactLock();
    ~CContactLock() = default;
    CContactLock(const CContactLock&) = delete;
    CContactLock& operator=(const CContactLock&) = delete;

    // Gives the mutex back before the scope ends (the destructor then does nothing).
    void Release() {
        if (m_mutex.IsOwned()) m_mutex.Unlock();
    }

private:
    CContactMutex m_mutex;  // released by its destructor on every path
};

}  // namespace domain
