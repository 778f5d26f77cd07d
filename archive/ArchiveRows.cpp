// The archived row readers: each reads its table's record as the backup table list lays it out.
#include "archive/ArchiveRows.h"

#include "archive/ArchiveFile.h"
#include "archive/BackupRows.h"
#include "archive/BackupTables.h"
#include "db/records/RecordCatalogue.h"
#include "db/records/RecordIO.h"

namespace {

constexpr uint64_t kRegistryRecordBytes = uint64_t(1) << 20;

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

uint64_t RecordLimit(int tableNumber) {
    if (tableNumber < 0 || tableNumber >= kBackupTableCount) return 0;
    const BackupLayout_t* layout = g_BackupTables[tableNumber].layout;
    if (!layout) return kRegistryRecordBytes;
    const RecTable_t& t = layout->record->table();
    // An attachment's file is counted apart (CArchiveFile::DeclareEmbeddedFile): here only the
    // 4 bytes of its size.
    uint64_t bytes = (layout->flags & BKF_FILE) ? 4 : 0;
    for (int i = 0; i < layout->fieldCount; ++i) {
        const BackupField_t& f = layout->fields[i];
        switch (f.encoding) {
            case BE_BYTE:
                bytes += 1;
                break;
            case BE_TIME:
                bytes += 16;
                break;
            case BE_TEXT:
                // Counted UTF-16: at most two code units (four bytes) per character.
                bytes += 4 + 4 * (uint64_t(t.columns[f.column].width) + 1);
                break;
            case BE_LONG_TEXT:
                bytes += 4 + kArcMaxLongTextBytes;
                break;
            default:
                bytes += 4;
                break;
        }
    }
    return bytes;
}
