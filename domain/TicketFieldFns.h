// Custom field values of tickets: the one rule by which the composer, the new-ticket and
// properties pages and the ticket boxes' defaults store what a ticket holds for a field.
#pragma once

#include <cstdint>
#include <string>

class CODBCConn;

namespace domain {

// Stores text as the ticket's value of the field, an empty text as well: a field the agent
// cleared stays cleared, where a missing value would show the box's default again the next time
// the ticket's fields are shown. Duplicates left by earlier writers are replaced by one row. The
// caller has checked the rights on the ticket. Any failure throws kErrInvalid "Unable to
// update Custom Ticket Field(s)" (flagged for the event log), with nothing changed.
void SetTicketFieldValue(CODBCConn& db, int32_t ticketId, int32_t fieldId, const std::string& text);
// Every ticket's value of the field, as the field itself goes.
void DropTicketFieldValues(CODBCConn& db, int32_t fieldId);

}  // namespace domain
