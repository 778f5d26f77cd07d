// The reader slots of the cached-list lock.
#include "pages/framework/RefTable.h"

int CListLock::ThreadSlot() {
    // Threads take slots round-robin on first use, so up to kSlots threads never share one.
    static std::atomic<unsigned> next{0};
    thread_local const int slot = static_cast<int>(next.fetch_add(1) % kSlots);
    return slot;
}
