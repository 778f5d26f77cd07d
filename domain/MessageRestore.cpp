// Trashed messages back out of the trash, their trashed tickets through the ticket's restore.
#include "domain/MessageRestore.h"

#include <algorithm>
#include <cstdint>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/ContactFns.h"
#include "domain/MessageRestore.sql.h"
#include "domain/Ticket.h"

namespace domain {

void RestoreMessages(CActor& actor, bool inbound, const std::vector<int>& ids) {
    if (ids.empty()) return;
    CODBCConn& db = actor.Db();
    // Index 0 of kTrashed and kRestore serves inbound messages, index 1 outbound ones. The flag
    // handed to kDropRemovals below runs the other way, 1 for inbound, so the two must not be
    // swapped.
    const int kind = inbound ? 0 : 1;
    const std::vector<int32_t> wanted(ids.begin(), ids.end());
    std::vector<int32_t> trashed, tickets, trashedTickets;
    for (const TrashedMessage& row :
         kTrashed[kind].All(db, CSqlBuilder().Placeholders("ids", wanted.size()), wanted)) {
        trashed.push_back(row.id);
        // Several messages may share a ticket: rows 5 and 6 of ticket 9 put 9 in the lists once,
        // so its restore and its contact rebuild run once.
        if (std::find(tickets.begin(), tickets.end(), row.ticket) != tickets.end()) continue;
        tickets.push_back(row.ticket);
        if (row.ticketTrashed) trashedTickets.push_back(row.ticket);
    }
    if (trashed.empty()) return;

    // Ticket restores, message updates and history clean-up stand or fall together; a refusal
    // thrown by a ticket's Restore leaves before the commit.
    CDbTransaction transaction(db);
    // The ticket's restore takes its trashed messages along, these among them.
    for (int32_t ticket : trashedTickets) CTicket(actor, ticket).Restore();
    kRestore[kind].Execute(db, CSqlBuilder().Placeholders("ids", trashed.size()), trashed);
    CSqlBuilder slots;
    slots.Placeholders("ids", trashed.size()).Placeholders("tickets", tickets.size());
    kDropRemovals.Execute(db, slots, inbound ? 1 : 0, trashed, tickets);
    // Contacts are rebuilt last, when the messages are live again, and for every ticket touched,
    // not just the trashed ones.
    for (int32_t ticket : tickets) SyncTicketContacts(db, ticket);
    transaction.Commit();
}

}  // namespace domain
