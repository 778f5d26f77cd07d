// Read marks: the rows that say an agent has read an inbound message or a note. Every page and
// the message object set and test them here, so that marking works one way wherever it starts.
#pragma once

#include <cstdint>

class CODBCConn;

enum class ReadItem { Message, Note };

// The agent has marked the item read.
bool HasReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent);
// Marks the item read or unread for the agent; false when it was so already. Unmarking removes
// every mark of the agent on the item, a second one left by two requests at once included.
bool SetReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent, bool read);
