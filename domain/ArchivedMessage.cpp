// Archived messages: the archive's whole records taken over into the rows the rules use.
#include "domain/ArchivedMessage.h"

#include <list>
#include <string>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "db/RecordValue.h"
#include "db/records/Records.h"
#include "domain/Ticket.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {

InboundMessageRow RowOf(const TInboundMessages& a) {
    return {.m_InboundMessageID = a.m_InboundMessageID,
            .m_TicketID = a.m_TicketID,
            .m_EmailFrom = a.m_EmailFrom,
            .m_EmailFromName = a.m_EmailFromName,
            .m_EmailPrimaryTo = a.m_EmailPrimaryTo,
            .m_EmailDateTime = Nullable(a.m_EmailDateTime, a.m_EmailDateTimeLen),
            .m_DateReceived = Nullable(a.m_DateReceived, a.m_DateReceivedLen),
            .m_Subject = a.m_Subject,
            .m_MediaSubType = a.m_MediaSubType,
            .m_IsDeleted = a.m_IsDeleted,
            .m_VirusScanStateID = a.m_VirusScanStateID,
            .m_VirusName = a.m_VirusName,
            .m_Body = RecText(a.m_Body),
            .m_PopHeaders = RecText(a.m_PopHeaders),
            .m_EmailTo = RecText(a.m_EmailTo),
            .m_EmailCc = RecText(a.m_EmailCc),
            .m_EmailReplyTo = RecText(a.m_EmailReplyTo),
            .m_ContactID = a.m_ContactID,
            .m_PriorityID = a.m_PriorityID,
            .m_ArchiveID = a.m_ArchiveID};
}

OutboundMessageRow RowOf(const TOutboundMessages& a) {
    return {.m_OutboundMessageID = a.m_OutboundMessageID,
            .m_TicketID = a.m_TicketID,
            .m_TicketCategoryID = a.m_TicketCategoryID,
            .m_EmailFrom = a.m_EmailFrom,
            .m_EmailPrimaryTo = a.m_EmailPrimaryTo,
            .m_EmailDateTime = Nullable(a.m_EmailDateTime, a.m_EmailDateTimeLen),
            .m_Subject = a.m_Subject,
            .m_MediaType = a.m_MediaType,
            .m_MediaSubType = a.m_MediaSubType,
            .m_IsDeleted = a.m_IsDeleted,
            .m_AgentID = a.m_AgentID,
            .m_ReplyToMsgID = a.m_ReplyToMsgID,
            .m_ReplyToIDIsInbound = a.m_ReplyToIDIsInbound != 0,
            .m_OutboundMessageTypeID = a.m_OutboundMessageTypeID,
            .m_OutboundMessageStateID = a.m_OutboundMessageStateID,
            .m_Body = RecText(a.m_Body),
            .m_EmailTo = RecText(a.m_EmailTo),
            .m_EmailCc = RecText(a.m_EmailCc),
            .m_EmailBcc = RecText(a.m_EmailBcc),
            .m_EmailReplyTo = RecText(a.m_EmailReplyTo),
            .m_TicketBoxHeaderID = a.m_TicketBoxHeaderID,
            .m_TicketBoxFooterID = a.m_TicketBoxFooterID,
            .m_FooterLocation = a.m_FooterLocation,
            .m_PriorityID = a.m_PriorityID,
            .m_ArchiveID = a.m_ArchiveID,
            .m_SignatureID = a.m_SignatureID,
            .m_OriginalTicketBoxID = a.m_OriginalTicketBoxID,
            .m_DraftCloseTicket = a.m_DraftCloseTicket,
            .m_DraftRouteToMe = a.m_DraftRouteToMe,
            .m_ReadReceipt = a.m_ReadReceipt,
            .m_DeliveryConfirmation = a.m_DeliveryConfirmation};
}

domain::AttachmentRow RowOf(const TAttachments& a) {
    domain::AttachmentRow row;
    row.AttachmentID = a.m_AttachmentID;
    row.AttachmentLocation = a.m_AttachmentLocation;
    row.MediaType = a.m_MediaType;
    row.MediaSubType = a.m_MediaSubType;
    row.ContentDisposition = a.m_ContentDisposition;
    row.FileName = a.m_FileName;
    row.FileSize = a.m_FileSize;
    row.VirusScanStateID = a.m_VirusScanStateID;
    row.VirusName = a.m_VirusName;
    row.ContentID = a.m_ContentID;
    row.IsInbound = a.m_IsInbound != 0;
    return row;
}

}  // namespace

namespace domain {

ArchivedMessage ReadArchivedMessage(CODBCConn& db, int archiveId, bool inbound, int messageId,
                                    CTicket& ticket) {
    // The archive reader works on a statement of its own.
    CODBCQuery q(db);
    std::list<TAttachments> rows;
    std::string archivePath;
    TInboundMessages inboundRow;
    TOutboundMessages outboundRow;
    TTickets ticketRow;
    inboundRow.m_InboundMessageID = outboundRow.m_OutboundMessageID = messageId;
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
    for (const TAttachments& row : rows) found.attachments.emplace_back(RowOf(row));
    return found;
}

}  // namespace domain
