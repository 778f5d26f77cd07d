// Read marks: the rows that say an agent has read an inbound message or a note, and the read
// cut-off before which every message and note counts as read. Every page and the message object
// set and test them here, so that marking works one way wherever it starts.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>

class CODBCConn;

enum class ReadItem { Message, Note };

namespace domain {

class CActor;

// The agent has marked the item read.
bool HasReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent);
// Marks the item read or unread for the agent; false when it was so already. Unmarking removes
// every mark of the agent on the item, a second one left by two requests at once included.
bool SetReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent, bool read);

// The read cut-off in force: when the switch (SP_USE_CUTOFF_READ_DATE) is exactly "1" and the date
// (42) is a calendar date written month/day/year, the last second of that day. Anything else,
// a malformed date included, sets none: no message or note is then taken as read by its date.
std::optional<TIMESTAMP_STRUCT> ReadCutoff(const CActor& actor);
std::optional<TIMESTAMP_STRUCT> ReadCutoff(const std::string& switchValue, const std::string& date);
// An item received or created at `when` counts as read for everybody: it is dated up to the
// cut-off. An item without a date never is.
bool IsBeforeReadCutoff(const std::optional<TIMESTAMP_STRUCT>& cutoff,
                        const std::optional<TIMESTAMP_STRUCT>& when);

}  // namespace domain
