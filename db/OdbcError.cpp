// Filling ODBCError_t from the driver's first diagnostic record or from a fixed text.
#include <cstring>

#include "db/ODBCConn.h"
#include "foundation/Utf8.h"

void FillODBCError(ODBCError_t& error, int code, SQLSMALLINT handleType, SQLHANDLE handle) {
    error = ODBCError_t();
    if (handle) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, 1, state, &native, message, sizeof(message), &length);
        if (SQL_SUCCEEDED(rc)) {
            std::memcpy(error.m_sqlState, state, 5);
            error.m_nativeError = native;
            CopyUtf8(error.m_message, sizeof error.m_message, reinterpret_cast<char*>(message));
        }
    }
    error.m_code = code;
}

ODBCError_t MakeODBCError(int code, const char* message) {
    ODBCError_t error;
    error.m_code = code;
    if (message) {
        // Cut at 511 bytes without splitting a UTF-8 character.
        CopyUtf8(error.m_message, sizeof error.m_message, message);
    }
    return error;
}
