// A SQLite file layer over the system's own: every call goes to it unchanged, except that the
// pages of a database file are handed out of one map per file and process (see the header).
#include "db/SqliteSharedMap.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The map of one database file, shared by every connection of the process that has it open.
// It holds a descriptor of its own: closing one would drop the process's locks on the file
// (POSIX locks belong to the process), so it stays open while any connection has the file open.
class FileMap {
public:
    explicit FileMap(int fd) : m_fd(fd) {}
    ~FileMap() {
        if (m_base) munmap(m_base, static_cast<size_t>(m_reserved));
        close(m_fd);
    }
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    // The address of `amount` bytes at `offset`, or null when they lie beyond the file or beyond
    // `limit` (SQLite then reads them into its page cache). The first call maps `limit` bytes of
    // address space, more than the file may hold yet, so that the map never moves while readers
    // hold pages of it; pages the file grows into are readable in it from then on.
    unsigned char* Fetch(sqlite3_int64 offset, int amount, sqlite3_int64 limit) {
        const sqlite3_int64 end = offset + amount;
        if (end > limit) return nullptr;
        if (end > m_known.load(std::memory_order_acquire) && !Refresh(end, limit)) return nullptr;
        if (end > m_reserved) return nullptr;
        return m_base + offset;
    }

    // The file was cut to `size`: pages past it are no longer handed out.
    void Truncated(sqlite3_int64 size) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (size < m_known.load(std::memory_order_relaxed))
            m_known.store(size, std::memory_order_release);
    }

    int m_users = 0;  // open files of it, under the registry's lock

private:
    // Maps the file when it is not yet, and learns its size again; true when `end` lies within.
    bool Refresh(sqlite3_int64 end, sqlite3_int64 limit) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_base) {
            if (m_unmappable) return false;
            void* base = mmap(nullptr, static_cast<size_t>(limit), PROT_READ, MAP_SHARED, m_fd, 0);
            if (base == MAP_FAILED) {
                m_unmappable = true;  // no address space that large: read unmapped, not retry
                return false;
            }
            m_base = static_cast<unsigned char*>(base);
            m_reserved = limit;
        }
        struct stat info {};
        if (fstat(m_fd, &info) != 0) return false;
        m_known.store(info.st_size, std::memory_order_release);
        return end <= info.st_size;
    }

    const int m_fd;
    std::mutex m_lock;
    unsigned char* m_base = nullptr;  // set once, under m_lock, before m_known covers any page
    sqlite3_int64 m_reserved = 0;
    bool m_unmappable = false;
    std::atomic<sqlite3_int64> m_known{0};  // bytes of the file known to exist
};

// The maps by device and inode.
std::mutex g_mapsLock;
std::map<std::pair<dev_t, ino_t>, std::unique_ptr<FileMap>> g_maps;
std::vector<int> g_strayDescriptors;

// The map of the file at `path`, which `system` has just opened. Its descriptor is opened only
// for a file not mapped yet: closing a second one would drop the locks.
FileMap* AttachMap(const char* path, sqlite3_file* system) {
    std::lock_guard<std::mutex> guard(g_mapsLock);
    struct stat info {};
    if (stat(path, &info) != 0) return nullptr;
    auto& slot = g_maps[{info.st_dev, info.st_ino}];
    if (!slot) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat opened {};
        int moved = 1;
        if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_dev != info.st_dev ||
            opened.st_ino != info.st_ino ||
            system->pMethods->xFileControl(system, SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
            moved) {
            // Another file took the name meanwhile: this one is read as SQLite reads it unmapped.
            // A descriptor of that other file is kept: it may be one this process has locked.
            if (fd >= 0) g_strayDescriptors.push_back(fd);
            g_maps.erase({info.st_dev, info.st_ino});
            return nullptr;
        }
        slot = std::make_unique<FileMap>(fd);
    }
    ++slot->m_users;
    return slot.get();
}

void DetachMap(FileMap* map) {
    std::lock_guard<std::mutex> guard(g_mapsLock);
    if (--map->m_users > 0) return;
    for (auto it = g_maps.begin(); it != g_maps.end(); ++it)
        if (it->second.get() == map) {
            g_maps.erase(it);  // the last connection has closed the file: no lock left to lose
            return;
        }
}

sqlite3_vfs* g_system = nullptr;  // the layer below, SQLite's own

// An open database file: ours first, the system layer's file after it in the same allocation.
struct MappedFile {
    sqlite3_file base;
    sqlite3_file* system;
    FileMap* map;
    sqlite3_int64 limit;  // the connection's "PRAGMA mmap_size"
};
constexpr int kHeadSize = (sizeof(MappedFile) + 7) & ~7;

MappedFile* Mapped(sqlite3_file* file) {
    return reinterpret_cast<MappedFile*>(file);
}
sqlite3_file* System(sqlite3_file* file) {
    return Mapped(file)->system;
}

int Close(sqlite3_file* file) {
    const int rc = System(file)->pMethods->xClose(System(file));
    if (FileMap* map = Mapped(file)->map) DetachMap(map);
    return rc;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    const int rc = System(file)->pMethods->xTruncate(System(file), size);
    if (FileMap* map = Mapped(file)->map) map->Truncated(size);
    return rc;
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    if (op == SQLITE_FCNTL_MMAP_SIZE) {
        // The size is ours to keep: the system layer must not map the file for itself.
        auto* size = static_cast<sqlite3_int64*>(arg);
        const sqlite3_int64 asked = *size;
        *size = Mapped(file)->limit;
        if (asked >= 0) Mapped(file)->limit = Mapped(file)->map ? asked : 0;
        return SQLITE_OK;
    }
    return System(file)->pMethods->xFileControl(System(file), op, arg);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    MappedFile* mapped = Mapped(file);
    *page = mapped->map && mapped->limit > 0 ? mapped->map->Fetch(offset, amount, mapped->limit)
                                             : nullptr;
    return SQLITE_OK;
}

// SQLite gives back a page, or with no page asks to drop the whole map because another
// connection committed: the map stays, as the pages it shows are the file's own.
int Unfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,
    Close,
    [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        return System(f)->pMethods->xRead(System(f), buffer, amount, offset);
    },
    [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        return System(f)->pMethods->xWrite(System(f), buffer, amount, offset);
    },
    Truncate,
    [](sqlite3_file* f, int flags) { return System(f)->pMethods->xSync(System(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return System(f)->pMethods->xFileSize(System(f), size);
    },
    [](sqlite3_file* f, int level) { return System(f)->pMethods->xLock(System(f), level); },
    [](sqlite3_file* f, int level) { return System(f)->pMethods->xUnlock(System(f), level); },
    [](sqlite3_file* f, int* out) {
        return System(f)->pMethods->xCheckReservedLock(System(f), out);
    },
    FileControl,
    [](sqlite3_file* f) { return System(f)->pMethods->xSectorSize(System(f)); },
    [](sqlite3_file* f) { return System(f)->pMethods->xDeviceCharacteristics(System(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return System(f)->pMethods->xShmMap(System(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return System(f)->pMethods->xShmLock(System(f), offset, n, flags);
    },
    [](sqlite3_file* f) { System(f)->pMethods->xShmBarrier(System(f)); },
    [](sqlite3_file* f, int deleteFlag) {
        return System(f)->pMethods->xShmUnmap(System(f), deleteFlag);
    },
    Fetch,
    Unfetch,
};

// Only main database files are ours; the logs, journals and temporary files are the system
// layer's as they are, in the same allocation.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name)
        return g_system->xOpen(g_system, name, file, flags, outFlags);
    MappedFile* mapped = Mapped(file);
    mapped->base.pMethods = nullptr;
    mapped->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kHeadSize);
    mapped->system->pMethods = nullptr;
    mapped->map = nullptr;
    mapped->limit = 0;
    const int rc = g_system->xOpen(g_system, name, mapped->system, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (mapped->system->pMethods) mapped->system->pMethods->xClose(mapped->system);
        return rc;
    }
    mapped->map = AttachMap(name, mapped->system);  // none: read as SQLite reads it unmapped
    mapped->base.pMethods = &kMethods;
    return SQLITE_OK;
}

sqlite3_vfs g_vfs;

bool Register() {
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system || g_system->iVersion < 3) return false;
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 3;
    g_vfs.szOsFile = kHeadSize + g_system->szOsFile;
    g_vfs.mxPathname = g_system->mxPathname;
    g_vfs.zName = "orv-shared-map";
    g_vfs.xOpen = Open;
    // The rest is the system layer's, called with itself as it expects.
    g_vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
        return g_system->xDelete(g_system, name, sync);
    };
    g_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return g_system->xAccess(g_system, name, flags, out);
    };
    g_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return g_system->xFullPathname(g_system, name, size, out);
    };
    g_vfs.xDlOpen = [](sqlite3_vfs*, const char* name) {
        return g_system->xDlOpen(g_system, name);
    };
    g_vfs.xDlError = [](sqlite3_vfs*, int size, char* out) {
        g_system->xDlError(g_system, size, out);
    };
    g_vfs.xDlSym = [](sqlite3_vfs*, void* library, const char* symbol) {
        return g_system->xDlSym(g_system, library, symbol);
    };
    g_vfs.xDlClose = [](sqlite3_vfs*, void* library) { g_system->xDlClose(g_system, library); };
    g_vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) {
        return g_system->xRandomness(g_system, size, out);
    };
    g_vfs.xSleep = [](sqlite3_vfs*, int micro) { return g_system->xSleep(g_system, micro); };
    g_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) {
        return g_system->xCurrentTime(g_system, out);
    };
    g_vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
        return g_system->xGetLastError(g_system, size, out);
    };
    g_vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
        return g_system->xCurrentTimeInt64(g_system, out);
    };
    g_vfs.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
        return g_system->xSetSystemCall(g_system, name, call);
    };
    g_vfs.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
        return g_system->xGetSystemCall(g_system, name);
    };
    g_vfs.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
        return g_system->xNextSystemCall(g_system, name);
    };
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

}  // namespace

bool InstallSqliteSharedMap() {
    static const bool installed = Register();
    return installed;
}
