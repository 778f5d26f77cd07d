// Archived messages: the archive's whole records taken over into the rows the rules use, an
// archived attachment made live again, and the live rows that archiving marks and importing
// replaces.
#include "domain/ArchivedMessage.h"

#include <unistd.h>

#include <algorithm>
#include <list>
#include <string>

#include "archive/ArchiveFile.h"
#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "db/SqlBuilder.h"
#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/Access.h"
#include "domain/Actor.h"
#include "domain/ArchivedMessage.sql.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace domain {

void RequireArchiveRead(CActor& actor, int archiveId, std::optional<ArchivedMessageRef> message) {
    if (actor.IsAdmin()) return;
    const std::vector<int32_t> tickets =
        message ? kMessageArchiveTickets[message->inbound ? 0 : 1].All(actor.Db(), archiveId,
                                                                       message->messageId)
                : kArchiveTickets.All(actor.Db(), archiveId, archiveId);
    if (tickets.empty()) actor.Refuse(kObjectTicketBox, 0, kAccessView);
    RequireAnyTicketRead(actor, tickets);
}

ArchivedMessage ReadArchivedMessage(CODBCConn& db, int archiveId, bool inbound, int messageId,
                                    CTicket& ticket) {
    RequireArchiveRead(ticket.Actor(), archiveId, ArchivedMessageRef{inbound, messageId});
    // The archive reader works on a statement of its own.
    CODBCQuery q(db);
    std::list<AttachmentsRow> rows;
    std::string archivePath;
    ArchivedMessage found;
    TicketsRow ticketRow;
    found.inbound.InboundMessageID = found.outbound.OutboundMessageID = messageId;
    const int rc = inbound ? LoadArchivedInboundMessage(q, archiveId, &found.inbound, &ticketRow,
                                                        &rows, &archivePath)
                           : LoadArchivedOutboundMessage(q, archiveId, &found.outbound, &ticketRow,
                                                         &rows, &archivePath);
    if (rc != 0) {
        // Only an agent the read rule let in reads this answer: it names the archive by its
        // number and its file's name; where the file lies on the server goes to the log only.
        const std::string name = archivePath.substr(archivePath.find_last_of("/\\") + 1);
        CORVString text;
        text.Format("Error %d reading archive %d (%s)", rc, archiveId, name.c_str());
        ORV_THROW_LOGGED(kErrArchive, text, "archive file " + archivePath);
    }
    ticket.SetFromArchive(ticketRow);
    for (const AttachmentsRow& row : rows) found.attachments.emplace_back(row);
    return found;
}

int RestoreArchivedAttachment(CODBCConn& db, int archiveId, int mode, int* attachmentId,
                              const std::string* contentId) {
    // The archive reader works on a statement of its own.
    CODBCQuery query(db);
    AttachmentsRow row;
    row.AttachmentID = *attachmentId;
    std::string path;
    const int rc = ExtractArchivedAttachmentRow(query, archiveId, mode, contentId, &row, &path);
    if (rc != ARC_OK) return rc;
    try {
        *attachmentId = AttachmentsRow::Insert(db, row);
    } catch (...) {
        // The file was extracted for this row only; without the row nobody would find it.
        ::unlink(path.c_str());
        throw;
    }
    return ARC_OK;
}

void MarkMessagesArchived(CODBCConn& db, int archiveId, bool inbound,
                          std::span<const int32_t> ids) {
    const auto& mark = inbound ? kMarkInboundArchived : kMarkOutboundArchived;
    CDbTransaction transaction(db);
    ForEachIdBatch(ids, [&](IdSpan batch) {
        mark.Execute(db, CSqlBuilder().Placeholders("ids", batch.size()), archiveId, batch);
    });
    transaction.Commit();
}

void ClearArchivedMessages(CODBCConn& db, int archiveId) {
    CDbTransaction transaction(db);
    for (const auto& statement : kClearArchived) statement.Execute(db, archiveId);
    DeleteTicketHistoryMessagesArchived(db, archiveId);
    transaction.Commit();
}

}  // namespace domain
