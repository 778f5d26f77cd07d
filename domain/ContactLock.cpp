// The contact lock: the contact mutex taken with a bounded wait.
#include "domain/ContactLock.h"

#include "foundation/Exceptions.h"

namespace domain {

CContactLock::CContactLock() {
    if (!m_mutex.Lock(kWaitMs)) ORV_THROW(kErrContact, "Unable to aquire contact lock", 1, "");
}

}  // namespace domain
