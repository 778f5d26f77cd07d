// Whole column values through SQLGetData: fixed-size values in one call, texts piece by piece.
#include "db/ColumnValue.h"

#include <sql.h>
#include <sqlext.h>

#include "db/ODBCConn.h"
#include "foundation/ErrorCodes.h"

namespace {

// Wraps SQLGetData so that a caller gets one column of the current row as a plain value, false for
// NULL, or a thrown ODBCError_t. The fixed-size overloads go through ReadFixed with the C type
// that matches their variable; the string overload loops over pieces, and both paths report driver
// errors through Fail.
[[noreturn]] void Fail(SQLHSTMT handle) {
    ODBCError_t error;
    FillODBCError(error, kErrDbLongData, SQL_HANDLE_STMT, handle);
    throw error;
}

template <class T>
bool ReadFixed(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT cType, T& out) {
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(handle, column, cType, &out, sizeof out, &indicator)))
        Fail(handle);
    if (indicator != SQL_NULL_DATA) return true;
    // A driver need not write to out for NULL, so the zero is set here.
    out = T{};
    return false;
}

}  // namespace

bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, int32_t& out) {
    return ReadFixed(handle, column, SQL_C_LONG, out);
}

bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, int64_t& out) {
    return ReadFixed(handle, column, SQL_C_SBIGINT, out);
}

bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, bool& out) {
    unsigned char bit = 0;
    const bool present = ReadFixed(handle, column, SQL_C_BIT, bit);
    out = bit != 0;
    return present;
}

bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, unsigned char& out) {
    return ReadFixed(handle, column, SQL_C_UTINYINT, out);
}

bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, TIMESTAMP_STRUCT& out) {
    return ReadFixed(handle, column, SQL_C_TYPE_TIMESTAMP, out);
}

// Texts come in pieces of a stack buffer: the driver reports what is left after each piece.
bool ReadColumn(SQLHSTMT handle, SQLUSMALLINT column, std::string& out) {
    char piece[512];
    out.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(handle, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) Fail(handle);
        if (indicator == SQL_NULL_DATA) return false;
        // A cut piece fills the buffer and ends in a terminator, so 511 of its bytes count: for
        // 1200 bytes the indicators are 1200, 689 and 178, and the last, below 512, ends the loop.
        const bool whole = indicator != SQL_NO_TOTAL && indicator < SQLLEN{sizeof piece};
        out.append(piece, whole ? static_cast<size_t>(indicator) : sizeof piece - 1);
        if (whole) break;
    }
    return true;
}
