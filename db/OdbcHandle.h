// Move-only owners of ODBC environment, connection and statement handles. SQLFreeHandle and
// SQLDisconnect are called here and nowhere else.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

template <SQLSMALLINT HandleType>
class COdbcHandle {
public:
    COdbcHandle() = default;
    explicit COdbcHandle(SQLHANDLE handle) : m_handle(handle) {}
    ~COdbcHandle() { Free(); }
    COdbcHandle(const COdbcHandle&) = delete;
    COdbcHandle& operator=(const COdbcHandle&) = delete;
    COdbcHandle(COdbcHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    COdbcHandle& operator=(COdbcHandle&& other) noexcept {
        if (this != &other) {
            Free();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }

    // Allocates a new handle under `parent` (SQL_NULL_HANDLE for an environment).
    SQLRETURN Allocate(SQLHANDLE parent) {
        Free();
        SQLHANDLE h = SQL_NULL_HANDLE;
        SQLRETURN rc = SQLAllocHandle(HandleType, parent, &h);
        if (SQL_SUCCEEDED(rc)) m_handle = h;
        return rc;
    }
    void Free() {
        if (m_handle) {
            if constexpr (HandleType == SQL_HANDLE_DBC) {
                if (m_connected) SQLDisconnect(m_handle);
                m_connected = false;
            }
            SQLFreeHandle(HandleType, m_handle);
            m_handle = nullptr;
        }
    }
    // Forgets a handle the driver manager already freed (statements of a closed connection).
    void Release() {
        m_handle = nullptr;
        m_connected = false;
    }
    // Connection handles only: a connected handle is disconnected before it is freed.
    void SetConnected(bool connected) { m_connected = connected; }
    bool IsConnected() const { return m_handle && m_connected; }

    SQLHANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SQLHANDLE m_handle = nullptr;
    bool m_connected = false;
};

using COdbcEnv = COdbcHandle<SQL_HANDLE_ENV>;
using COdbcDbc = COdbcHandle<SQL_HANDLE_DBC>;
using COdbcStmt = COdbcHandle<SQL_HANDLE_STMT>;
