// Readers of the four archived row kinds the front end uses. Each reads its record's payload
// (cursor at its start) into the table record whose key the caller set, in the archive's own
// column order, and answers ARC_OK or the code of the first field that failed.
#pragma once

#include <cstdint>

class CArchiveFile;
struct TAttachments;
struct TInboundMessages;
struct TOutboundMessages;
struct TTickets;

int ReadAttachmentRow(CArchiveFile* archive, TAttachments* row);
int ReadInboundMessageRow(CArchiveFile* archive, TInboundMessages* row);
// Files older than version 0x02000007 end an outbound record after OriginalTicketBoxID.
int ReadOutboundMessageRow(CArchiveFile* archive, TOutboundMessages* row);
int ReadTicketRow(CArchiveFile* archive, TTickets* row);

// The most a record of the table can inflate to: what its fields can hold once written, with
// room for texts written by other versions. An attachment's embedded file adds the size it
// declares (CArchiveFile::DeclareEmbeddedFile); 0 for a number that is no table.
uint64_t RecordLimit(int tableNumber);
