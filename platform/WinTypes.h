// The few Windows-style scalar types and constants the system's interfaces are written in.
#pragma once

#include <sqltypes.h>  // DWORD, WORD, UINT, TIMESTAMP_STRUCT as the ODBC headers define them

using HKEY = struct HKEY__*;
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(0x80000002L);

// Result codes of the configuration helpers (the values callers compare against).
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_BAD_FORMAT = 11;
constexpr long ERROR_MORE_DATA = 234;

// A broken-down date and time as the system's date functions take it (all fields 16-bit).
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
