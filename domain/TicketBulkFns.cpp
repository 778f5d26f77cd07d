// Each change is one statement over the tickets the box or the folders hold.
#include "domain/TicketBulkFns.h"

#include "db/Statement.h"
#include "domain/TicketBulkFns.sql.h"

namespace domain {

void MoveBoxTicketsToDefault(CODBCConn& db, int ticketBoxId, bool trash) {
    (trash ? kDeleteToDefault : kMoveToDefault).Execute(db, ticketBoxId);
}

void MarkBoxTicketsAutoReplied(CODBCConn& db, int ticketBoxId) {
    kMarkAutoReplied.Execute(db, ticketBoxId);
}

void TakeTicketsOutOfFolders(CODBCConn& db, int ownerId, std::span<const int32_t> folderIds) {
    CSqlBuilder slots;
    slots.Placeholders("ids", folderIds.size());
    kOutOfFolders.Execute(db, slots, ownerId, folderIds);
}

}  // namespace domain
