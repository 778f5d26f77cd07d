// Filling ODBCError_t from the driver's first diagnostic record or from a fixed text.
#include <algorithm>
#include <cstring>

#include "db/ODBCConn.h"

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
            const size_t length = std::min<size_t>(
                std::strlen(reinterpret_cast<const char*>(message)), sizeof(error.m_message) - 1);
            std::memcpy(error.m_message, message, length);
        }
    }
    error.m_code = code;
}

ODBCError_t MakeODBCError(int code, const char* message) {
    ODBCError_t error;
    error.m_code = code;
    if (message) {
        // Cut at 511 bytes without splitting a UTF-8 character.
        size_t length = std::strlen(message);
        if (length > sizeof(error.m_message) - 1) {
            length = sizeof(error.m_message) - 1;
            while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80)
                --length;
        }
        std::memcpy(error.m_message, message, length);
    }
    return error;
}
