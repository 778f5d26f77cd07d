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
#include "domain/ArchivedMessage.sql.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {

InboundMessageRow RowOf(const InboundMessagesRow& a) {
    return {.m_InboundMessageID = a.InboundMessageID,
            .m_TicketID = a.TicketID,
            .m_EmailFrom = a.EmailFrom,
            .m_EmailFromName = a.EmailFromName,
            .m_EmailPrimaryTo = a.EmailPrimaryTo,
            .m_EmailDateTime = a.EmailDateTime,
            .m_DateReceived = a.DateReceived,
            .m_Subject = a.Subject,
            .m_MediaSubType = a.MediaSubType,
            .m_IsDeleted = a.IsDeleted,
            .m_VirusScanStateID = a.VirusScanStateID,
            .m_VirusName = a.VirusName,
            .m_Body = a.Body,
            .m_PopHeaders = a.PopHeaders,
            .m_EmailTo = a.EmailTo,
            .m_EmailCc = a.EmailCc,
            .m_EmailReplyTo = a.EmailReplyTo,
            .m_ContactID = a.ContactID,
            .m_PriorityID = a.PriorityID,
            .m_ArchiveID = a.ArchiveID};
}

OutboundMessageRow RowOf(const OutboundMessagesRow& a) {
    return {.m_OutboundMessageID = a.OutboundMessageID,
            .m_TicketID = a.TicketID,
            .m_TicketCategoryID = a.TicketCategoryID,
            .m_EmailFrom = a.EmailFrom,
            .m_EmailPrimaryTo = a.EmailPrimaryTo,
            .m_EmailDateTime = a.EmailDateTime,
            .m_Subject = a.Subject,
            .m_MediaType = a.MediaType,
            .m_MediaSubType = a.MediaSubType,
            .m_IsDeleted = a.IsDeleted,
            .m_AgentID = a.AgentID,
            .m_ReplyToMsgID = a.ReplyToMsgID,
            .m_ReplyToIDIsInbound = a.ReplyToIDIsInbound,
            .m_OutboundMessageTypeID = a.OutboundMessageTypeID,
            .m_OutboundMessageStateID = a.OutboundMessageStateID,
            .m_Body = a.Body,
            .m_EmailTo = a.EmailTo,
            .m_EmailCc = a.EmailCc,
            .m_EmailBcc = a.EmailBcc,
            .m_EmailReplyTo = a.EmailReplyTo,
            .m_TicketBoxHeaderID = a.TicketBoxHeaderID,
            .m_TicketBoxFooterID = a.TicketBoxFooterID,
            .m_FooterLocation = a.FooterLocation,
            .m_PriorityID = a.PriorityID,
            .m_ArchiveID = a.ArchiveID,
            .m_SignatureID = a.SignatureID,
            .m_OriginalTicketBoxID = a.OriginalTicketBoxID,
            .m_DraftCloseTicket = a.DraftCloseTicket,
            .m_DraftRouteToMe = a.DraftRouteToMe,
            .m_ReadReceipt = a.ReadReceipt,
            .m_DeliveryConfirmation = a.DeliveryConfirmation};
}

}  // namespace

namespace domain {

ArchivedMessage ReadArchivedMessage(CODBCConn& db, int archiveId, bool inbound, int messageId,
                                    CTicket& ticket) {
    // The archive reader works on a statement of its own.
    CODBCQuery q(db);
    std::list<AttachmentsRow> rows;
    std::string archivePath;
    InboundMessagesRow inboundRow;
    OutboundMessagesRow outboundRow;
    TicketsRow ticketRow;
    inboundRow.InboundMessageID = outboundRow.OutboundMessageID = messageId;
    const int rc = inbound ? LoadArchivedInboundMessage(q, archiveId, &inboundRow, &ticketRow,
                                                        &rows, &archivePath)
                           : LoadArchivedOutboundMessage(q, archiveId, &outboundRow, &ticketRow,
                                                         &rows, &archivePath);
    if (rc != 0) {
        CORVString text;
        text.Format("Error %d reading archive: %s", rc, archivePath.c_str());
        ORV_THROW(kErrArchive, text, 0, "");
    }
    ticket.SetFromArchive(ticketRow);
    ArchivedMessage found;
    if (inbound)
        found.inbound = RowOf(inboundRow);
    else
        found.outbound = RowOf(outboundRow);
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
        mark.Run(db, CSqlBuilder().Placeholders("ids", batch.size()), archiveId, batch);
    });
    transaction.Commit();
}

void ClearArchivedMessages(CODBCConn& db, int archiveId) {
    CDbTransaction transaction(db);
    for (const auto& statement : kClearArchived) statement.Run(db, archiveId);
    DeleteTicketHistoryMessagesArchived(db, archiveId);
    transaction.Commit();
}

}  // namespace domain
