// Anonymous-mapping body buffer; see FileMap.h.
#include "foundation/FileMap.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "foundation/Exceptions.h"

// Owns one private anonymous mapping and passes it from object to object. A non-null view together
// with its size is the record of ownership: a move empties the source, so that one object alone
// unmaps the pages. Create and move assignment go through Close first, because overwriting view
// would lose the only handle on the old mapping.
CFileMap::CFileMap(CFileMap&& other) noexcept
    : view(std::exchange(other.view, nullptr)), size(std::exchange(other.size, 0)) {}

CFileMap& CFileMap::operator=(CFileMap&& other) noexcept {
    if (this != &other) {
        Close();
        view = std::exchange(other.view, nullptr);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

void CFileMap::Create(uint32_t newSize, int protection) {
    Close();
    int prot = PROT_READ;
    // Only the exact value PAGE_READWRITE adds write access; any other value gives a read-only
    // mapping.
    if (protection == PAGE_READWRITE) prot |= PROT_WRITE;
    // A zero or oversized request cannot be backed; report it as the mapping call would.
    if (newSize == 0 || newSize > kMaxSize) {
        char text[64];
        std::snprintf(text, sizeof text, "Error (%d) in CreateFileMapping\n", EINVAL);
        ORV_THROW(kErrFormat, text, 1, "");
    }
    void* mapped = mmap(nullptr, newSize, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) {
        char text[64];
        std::snprintf(text, sizeof text, "Error (%d) in MapViewOfFile\n", errno);
        ORV_THROW(kErrFormat, text, 1, "");
    }
    view = static_cast<unsigned char*>(mapped);
    size = newSize;
}

void CFileMap::Close() {
    if (view) munmap(view, size);
    view = nullptr;
    size = 0;
}
