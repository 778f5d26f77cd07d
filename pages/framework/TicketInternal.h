// Helpers shared by the source files of CTicket: failures that name the ticket object as their
// source, and the formatting of their texts.
#pragma once

#include <sql.h>

#include <cstdarg>
#include <optional>

#include "foundation/Exceptions.h"
#include "pages/framework/Ticket.h"

namespace ticket_detail {

// Failures of the ticket object carry "Ticket" as their source file, whichever file raised them.
[[noreturn]] inline void Fail(int line, int code, const CORVString& text, int logFlag = 1) {
    throw CORVException("pages/tickets/Ticket", line, code, text, logFlag, "");
}

[[noreturn]] inline void Fail(int line, int code, const char* format, int id, int logFlag = 1) {
    CORVString text;
    text.Format(format, id);
    Fail(line, code, text, logFlag);
}

}  // namespace ticket_detail

// The ticket's record keeps a value and its NULL indicator apart; typed statements take and give
// one optional.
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

#define TICKET_FAIL(...) ::ticket_detail::Fail(__LINE__, __VA_ARGS__)
