// Each change is one statement over the tickets the box or the folders hold.
#include "domain/TicketBulkFns.h"

#include "db/Statement.h"
#include "domain/TicketBulkFns.sql.h"

void MoveBoxTicketsToDefault(CODBCConn& db, int ticketBoxId, bool trash) {
    (trash ? kDeleteToDefault : kMoveToDefault).Run(db, ticketBoxId);
}

void MarkBoxTicketsAutoReplied(CODBCConn& db, int ticketBoxId) {
    kMarkAutoReplied.Run(db, ticketBoxId);
}

void TakeTicketsOutOfFolders(CODBCConn& db, int ownerId, std::span<const int32_t> folderIds) {
    CSqlBuilder slots;
    slots.Placeholders("ids", folderIds.size());
    kOutOfFolders.Run(db, slots, ownerId, folderIds);
}
