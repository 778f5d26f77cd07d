// Helpers shared by the source files of CTicket: failures that name the ticket object as their
// source, and the formatting of their texts.
#pragma once

#include <cstdarg>

#include "db/RecordValue.h"
#include "domain/Ticket.h"
#include "foundation/Exceptions.h"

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

#define TICKET_FAIL(...) ::ticket_detail::Fail(__LINE__, __VA_ARGS__)
