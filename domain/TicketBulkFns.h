// Changes to every ticket of a ticket box or of an agent's folders at once, each one statement
// that writes no history: a deleted box's tickets, a box's auto-reply flags and the tickets of
// deleted folders.
#pragma once

#include <cstdint>
#include <span>

class CODBCConn;

namespace domain {

// The tickets of a box that is being deleted move to the default box (1); with trash they go
// to the trash there.
void MoveBoxTicketsToDefault(CODBCConn& db, int ticketBoxId, bool trash);
// Marks every ticket of the box as auto-replied, so that a box's auto-reply turned on answers
// only tickets that arrive afterwards.
void MarkBoxTicketsAutoReplied(CODBCConn& db, int ticketBoxId);
// The owner's tickets in any of the folders go back to no folder.
void TakeTicketsOutOfFolders(CODBCConn& db, int ownerId, std::span<const int32_t> folderIds);

}  // namespace domain
