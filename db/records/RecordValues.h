// A record's values as the typed statements hold them: a date whose indicator says NULL as no
// date, a long text as a std::string. For code that receives records from elsewhere (the
// archive reader) and keeps typed rows itself.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

#include "db/records/RecordIO.h"

inline std::optional<TIMESTAMP_STRUCT> RecDate(const TIMESTAMP_STRUCT& value, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return value;
}

// "" for NULL or empty.
inline std::string RecText(const LongText_t& text) {
    return text.m_nLen > 0 && text.m_pBuf ? std::string(text.m_pBuf) : std::string();
}
