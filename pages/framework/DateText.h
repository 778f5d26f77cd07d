// The date texts of DateFns.h for a column read as std::optional (db/Statement.h): a column that
// is NULL gives the same "no date" text as a NULL indicator did.
#pragma once

#include <sql.h>

#include <optional>

#include "foundation/DateFns.h"
#include "foundation/ORVString.h"

inline int GetDateTimeString(const std::optional<TIMESTAMP_STRUCT>& in, CORVString* out, bool date,
                             bool time) {
    static const TIMESTAMP_STRUCT none{};
    return GetDateTimeString(in ? &*in : &none,
                             in ? static_cast<SQLLEN>(sizeof(TIMESTAMP_STRUCT)) : SQL_NULL_DATA,
                             out, date, time);
}

inline int GetFixedDateTimeString(const std::optional<TIMESTAMP_STRUCT>& in, CORVString* out) {
    static const TIMESTAMP_STRUCT none{};
    return GetFixedDateTimeString(
        in ? &*in : &none, in ? static_cast<SQLLEN>(sizeof(TIMESTAMP_STRUCT)) : SQL_NULL_DATA, out);
}
