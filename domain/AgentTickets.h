// What an agent leaves on the ticket tables when he goes: the end of his last session drops the
// tickets and outbound messages he created and never saved and lifts his ticket locks; his
// deletion hands his tickets and contacts to nobody. Both are the system's doing, not an agent's:
// no rights are asked and no history is written.
#pragma once

#include <cstdint>
#include <span>

class CODBCConn;

namespace domain {

// For the agents of the list: their unsaved tickets with the tickets' notes, the notes' read
// marks and the field values; their unsaved outbound messages with their attachment links and the
// attachments nothing links to any more (row and file; a file that cannot be deleted stays);
// then their ticket locks. Database failures throw ODBCError_t.
void ReleaseAgentsTickets(CODBCConn& db, std::span<const int32_t> agentIds);

// The deleted agent's tickets leave his folders, his ownership and his lock; his contacts lose
// their owner and his own list of contacts goes. One transaction.
void DetachAgentTickets(CODBCConn& db, int32_t agentId);

}  // namespace domain
