// A value of a table record (db/records) and its NULL indicator as one optional, a long text as a
// std::string, for code that moves values between records and typed statements (db/Statement.h)
// or receives records from elsewhere (the archive reader). Only this layer knows how the records
// mark NULL.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "db/records/RecordIO.h"

template <class T>
std::optional<T> Nullable(const T& value, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    return value;
}

template <class T>
void Store(const std::optional<T>& from, T& value, SQLLEN& indicator) {
    value = from.value_or(T{});
    indicator = from ? static_cast<SQLLEN>(sizeof(T)) : SQL_NULL_DATA;
}

// A bit column kept in the record's byte.
inline void Store(const std::optional<bool>& from, unsigned char& value, SQLLEN& indicator) {
    value = from.value_or(false) ? 1 : 0;
    indicator = from ? 1 : SQL_NULL_DATA;
}

// A text cut to the field's size; the indicator keeps the full length, as a fetch leaves it.
template <size_t N>
void Store(const std::optional<std::string>& from, char (&text)[N], SQLLEN& indicator) {
    const std::string value = from.value_or("");
    const size_t length = std::min(value.size(), N - 1);
    value.copy(text, length);
    text[length] = '\0';
    indicator = from ? static_cast<SQLLEN>(value.size()) : SQL_NULL_DATA;
}

inline void StoreNull(SQLLEN& indicator) {
    indicator = SQL_NULL_DATA;
}

// "" for NULL or empty.
inline std::string RecText(const LongText_t& text) {
    return text.m_nLen > 0 && text.m_pBuf ? std::string(text.m_pBuf) : std::string();
}
