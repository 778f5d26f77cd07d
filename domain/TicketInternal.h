// Helpers shared by the source files of CTicket: the texts of their failures.
#pragma once

#include <cstdarg>

#include "domain/Ticket.h"
#include "foundation/Exceptions.h"

namespace domain {

// A failure text that names the ticket by its id: format holds one %d.
inline CORVString IdText(const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    return text;
}

}  // namespace domain
