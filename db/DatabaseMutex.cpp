// CDatabaseMutex over PostgreSQL's session locks and lock files.
#include "db/DatabaseMutex.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "db/DatabaseMutex.sql.h"
#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "platform/NamedObjects.h"

namespace {

// The high bits of the help desk's session lock numbers, so that they stay apart from those of
// any other program on the same database.
constexpr int32_t kLockSpace = 0x4F525600;
constexpr auto kRetryPause = std::chrono::milliseconds(20);

// The SQLite database file the connection opened, as one name for every spelling of its path;
// empty when it has none (a database in memory).
std::string DatabaseFile(CODBCConn& conn) {
    char name[4096] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(conn.GetHandle(), SQL_DATABASE_NAME, name, sizeof name, &length)))
        return "";
    const std::string file = name;
    if (file.empty() || file == ":memory:") return "";
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
    return error ? file : canonical.string();
}

}  // namespace

CDatabaseMutex::CDatabaseMutex(const char* name, int32_t number) : m_name(name), m_number(number) {}

CDatabaseMutex::~CDatabaseMutex() {
    if (m_owned) Unlock();
}

void CDatabaseMutex::Open() {
    if (m_conn || m_file) return;
    auto conn = std::make_unique<CODBCConn>();
    conn->Connect();
    if (conn->GetDialect() == SqlDialect::PostgreSQL) {
        m_conn = std::move(conn);
        return;
    }
    const std::string database =
        conn->GetDialect() == SqlDialect::SQLite ? DatabaseFile(*conn) : "";
    auto file = std::make_unique<NamedObjects::LockFile>();
    const bool opened = database.empty() ? file->Open(std::string("ORV_MUTEX_") + m_name)
                                         : file->OpenPath(database + "." + m_name + ".lock");
    if (!opened) ORV_THROW(kErrSystem, "Unable to create mutex", 1, "");
    m_file = std::move(file);
}

void CDatabaseMutex::Close() {
    m_owned = false;
    m_conn.reset();  // the session's end gives back what it held
    m_file.reset();
}

bool CDatabaseMutex::TryLock() {
    if (m_file) return m_file->Lock(0);
    return kTryLock.One(*m_conn, kLockSpace | m_number).value_or(0) == 1;
}

bool CDatabaseMutex::Lock(DWORD timeoutMs) {
    // A session lock counts its takes: a second one would need a second give-back.
    if (m_owned) return true;
    try {
        Open();
        if (m_file) return m_owned = m_file->Lock(timeoutMs);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!TryLock()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(kRetryPause);
        }
        return m_owned = true;
    } catch (const ODBCError_t&) {
        Close();
        throw;
    }
}

void CDatabaseMutex::Unlock() {
    if (!m_owned) return;
    m_owned = false;
    if (m_file) {
        m_file->Unlock();
        return;
    }
    try {
        kUnlock.One(*m_conn, kLockSpace | m_number);
    } catch (const ODBCError_t&) {
        Close();
    }
}

bool CDatabaseMutex::IsLocked() {
    if (m_owned) return false;
    try {
        Open();
        if (m_file) return m_file->IsLockedElsewhere();
        if (kTryShared.One(*m_conn, kLockSpace | m_number).value_or(0) != 1) return true;
        kUnlockShared.One(*m_conn, kLockSpace | m_number);
        return false;
    } catch (const ODBCError_t&) {
        Close();
        return false;
    } catch (const CORVException&) {
        return false;
    }
}
