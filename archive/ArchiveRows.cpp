// The archived row readers: each reads its table's record as the backup table list lays it out.
#include "archive/ArchiveRows.h"

#include "archive/ArchiveFile.h"
#include "backup/BackupRows.h"
#include "backup/BackupTables.h"

namespace {
int ReadRow(CArchiveFile* archive, int table, void* row) {
    return ReadListedFields(*archive, row, *g_BackupTables[table].layout);
}
}  // namespace

int ReadAttachmentRow(CArchiveFile* archive, AttachmentsRow* row) {
    return ReadRow(archive, ARC_TABLE_ATTACHMENTS, row);
}

int ReadInboundMessageRow(CArchiveFile* archive, InboundMessagesRow* row) {
    return ReadRow(archive, ARC_TABLE_INBOUNDMESSAGES, row);
}

int ReadOutboundMessageRow(CArchiveFile* archive, OutboundMessagesRow* row) {
    return ReadRow(archive, ARC_TABLE_OUTBOUNDMESSAGES, row);
}

int ReadTicketRow(CArchiveFile* archive, TicketsRow* row) {
    return ReadRow(archive, ARC_TABLE_TICKETS, row);
}
