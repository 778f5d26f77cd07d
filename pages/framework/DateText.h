// The date texts of DateFns.h for a column read as std::optional (db/Statement.h): a column that
// is NULL gives the same "no date" text as a NULL indicator did.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

#include "foundation/DateFns.h"
#include "foundation/ORVString.h"

// Numbered text of a date that is not set.
constexpr unsigned kNoDateText = 9;

inline int GetDateTimeString(const std::optional<TIMESTAMP_STRUCT>& in, CORVString* out, bool date,
                             bool time) {
    if (!in) {
        out->LoadString(kNoDateText);
        return 1;
    }
    return GetDateTimeString(&*in, sizeof *in, out, date, time);
}

inline int GetFixedDateTimeString(const std::optional<TIMESTAMP_STRUCT>& in, CORVString* out) {
    if (!in) {
        out->LoadString(kNoDateText);
        return 1;
    }
    return GetFixedDateTimeString(&*in, sizeof *in, out);
}

// Date and time as GetDateTimeString writes them, the "no date" text for NULL.
inline std::string DateAndTimeText(const std::optional<TIMESTAMP_STRUCT>& at) {
    CORVString text;
    GetDateTimeString(at, &text, true, true);
    return text.str();
}
