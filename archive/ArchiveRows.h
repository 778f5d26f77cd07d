// Readers of the four archived row kinds the front end uses. Each reads its record's payload
// (cursor at its start) into the table row whose key the caller set, in the archive's own
// column order, and answers ARC_OK or the code of the first field that failed.
#pragma once

#include <cstdint>

class CArchiveFile;
struct AttachmentsRow;
struct InboundMessagesRow;
struct OutboundMessagesRow;
struct TicketsRow;

int ReadAttachmentRow(CArchiveFile* archive, AttachmentsRow* row);
int ReadInboundMessageRow(CArchiveFile* archive, InboundMessagesRow* row);
// Files older than version 0x02000007 end an outbound record after OriginalTicketBoxID.
int ReadOutboundMessageRow(CArchiveFile* archive, OutboundMessagesRow* row);
int ReadTicketRow(CArchiveFile* archive, TicketsRow* row);

// The most a record of the table can inflate to: what its fields can hold once written, with
// room for texts written by other versions. An attachment's embedded file adds the size it
// declares (CArchiveFile::DeclareEmbeddedFile); 0 for a number that is no table.
uint64_t RecordLimit(int tableNumber);
