// Finding archived rows and attachments in a container, and the functions with which the
// message, download and composer pages load archived messages and extract or restore their
// attachments. Every record is read within its table's bound, and a file passes to disk in
// pieces: an archive from elsewhere cannot make a page hold more than what it shows.
#include "archive/ArchivedMessages.h"

#include <unistd.h>

#include <cstring>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveRows.h"
#include "db/ODBCQuery.h"
#include "db/rows/Rows.h"
#include "foundation/AttachFns.h"

// Looks up archived messages, tickets and attachments by walking a table's record headers one
// after another, and gives the pages one call per task on top of that. A load opens the container
// by archive ID, finds the message, takes the ticket's key from it and then collects the linked
// attachments; an extraction finds one attachment and writes its file to disk. The finders share
// one current record and its cursor, so a record's fields must be copied out before the next one
// is read.
int CArchiveFile::FindRow(int tableNumber, int rowID) {
    for (uint32_t i = 0; i < m_tableCount; ++i) {
        const ArcIndexEntry_t& table = m_index[i];
        if (table.tableNumber != tableNumber) continue;
        for (uint32_t j = 0; j < table.recordCount; ++j) {
            ArcRecordHeader_t header;
            if (ReadRecordHeader(table, j, &header) != ARC_OK) return ARC_BEYOND_FILE;
            if (header.rowID != rowID) continue;
            // Only the matching record is inflated; the others are passed over by their headers
            // alone.
            int rc = ReadRecord(header, RecordLimit(tableNumber));
            if (rc != ARC_OK) return rc;
            // The row readers expect the cursor at the start of the payload.
            m_cursor = 0;
            return ARC_OK;
        }
    }
    return ARC_NOT_FOUND;
}

// A row shown is a row whose whole record ends within its table's bound.
int CArchiveFile::FindInboundMessage(InboundMessagesRow& message) {
    int rc = FindRow(ARC_TABLE_INBOUNDMESSAGES, message.InboundMessageID);
    if (rc == ARC_OK) rc = ReadInboundMessageRow(this, &message);
    // The row is already filled when the record's end is checked, so a caller must go by the
    // result and not by the row's content.
    return rc != ARC_OK ? rc : FinishRecord();
}

int CArchiveFile::FindOutboundMessage(OutboundMessagesRow& message) {
    int rc = FindRow(ARC_TABLE_OUTBOUNDMESSAGES, message.OutboundMessageID);
    if (rc == ARC_OK) rc = ReadOutboundMessageRow(this, &message);
    return rc != ARC_OK ? rc : FinishRecord();
}

int CArchiveFile::FindTicket(TicketsRow& ticket) {
    int rc = FindRow(ARC_TABLE_TICKETS, ticket.TicketID);
    if (rc == ARC_OK) rc = ReadTicketRow(this, &ticket);
    return rc != ARC_OK ? rc : FinishRecord();
}

// Mode 0 selects by the row's AttachmentID, mode 1 by content ID and mode 2 by file name; the
// first match is extracted. The row doubles as the read buffer: in modes 1 and 2 it is overwritten
// by each candidate, and after ARC_NOT_FOUND it may hold the fields of the last one tried.
int CArchiveFile::FindAttachment(AttachmentsRow& row, std::string* path, int mode, int /*unused*/,
                                 const std::string* contentID, const std::string* fileName) {
    if (mode < 0 || mode > 2) return ARC_NOT_FOUND;
    for (uint32_t i = 0; i < m_tableCount; ++i) {
        const ArcIndexEntry_t& table = m_index[i];
        if (table.tableNumber != ARC_TABLE_ATTACHMENTS) continue;
        for (uint32_t j = 0; j < table.recordCount; ++j) {
            ArcRecordHeader_t header;
            if (ReadRecordHeader(table, j, &header) != ARC_OK) return ARC_BEYOND_FILE;
            // The ID stands in the record header, so mode 0 inflates just the match, while the
            // other modes must read each record up to it.
            if (mode == 0 && header.rowID != row.AttachmentID) continue;
            int rc = ReadRecord(header, RecordLimit(ARC_TABLE_ATTACHMENTS));
            // Unlike the search through the link tables, one unreadable record ends this search.
            if (rc != ARC_OK) return rc;
            m_cursor = 0;
            rc = ReadAttachmentRow(this, &row);
            if (rc != ARC_OK) return rc;
            // A null search text matches nothing.
            if (mode == 1 && !(contentID && *contentID == row.ContentID)) continue;
            if (mode == 2 && !(fileName && *fileName == row.FileName)) continue;

            // Without a file there is nothing to hand out: a path would name no file, or
            // worse, a live attachment at the archived location.
            int count = 0;
            // The count is only peeked at: with the cursor at 200, ReadLong moves it to 204, and
            // it goes back to 200 because ExtractFile reads the count itself.
            const int32_t countAt = m_cursor;
            if (ReadLong(&count) != ARC_OK) return ARC_PAST_RECORD;
            m_cursor = countAt;
            if (count == 0) return ARC_NO_EMBEDDED_FILE;
            // This may change the row's AttachmentLocation when the archived one is taken, so the
            // full path can only be built afterwards.
            rc = ExtractFile(row);
            if (rc != ARC_OK) return rc;
            std::string full;
            JoinAttachLocation(GetAttachFolder(AttachKindOfRow(row)), row.AttachmentLocation,
                               &full);
            // A record that goes on past its fields and its file hands out nothing.
            rc = FinishRecord();
            // The file is already on disk here, so it is removed before the error goes back, and
            // path stays unset.
            if (rc != ARC_OK) {
                ::unlink(full.c_str());
                return rc;
            }
            if (path) *path = full;
            return ARC_OK;
        }
    }
    return ARC_NOT_FOUND;
}

// Works in two passes: the link table gives the attachment IDs, then LoadAttachments fills in the
// rows. With messageID 7, link records (7, 40), (8, 41) and (7, 42) append rows 40 and 42. New
// rows go behind whatever the list already holds.
int CArchiveFile::FindLinkedAttachments(int linkTable, int messageID,
                                        std::list<AttachmentsRow>* attachments) {
    for (uint32_t i = 0; i < m_tableCount; ++i) {
        const ArcIndexEntry_t& table = m_index[i];
        if (table.tableNumber != linkTable) continue;
        for (uint32_t j = 0; j < table.recordCount; ++j) {
            ArcRecordHeader_t header;
            if (ReadRecordHeader(table, j, &header) != ARC_OK) return ARC_BEYOND_FILE;
            // The message ID is in the payload, not in the header, so each link record has to be
            // read; one that cannot be read is skipped.
            if (ReadRecord(header, RecordLimit(linkTable)) != ARC_OK) continue;
            m_cursor = 0;
            int linkedMessage = 0, attachmentID = 0;
            if (ReadLong(&linkedMessage) != ARC_OK || ReadLong(&attachmentID) != ARC_OK) continue;
            if (linkedMessage != messageID) continue;
            AttachmentsRow& row = attachments->emplace_back();
            row.VirusScanStateID = 1;
            row.AttachmentID = attachmentID;
        }
    }
    // Loading after the loop lets one walk over the attachments table serve all the links.
    return LoadAttachments(attachments);
}

int CArchiveFile::FindInboundAttachments(int messageID, std::list<AttachmentsRow>* attachments) {
    return FindLinkedAttachments(ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, messageID, attachments);
}

int CArchiveFile::FindOutboundAttachments(int messageID, std::list<AttachmentsRow>* attachments) {
    return FindLinkedAttachments(ARC_TABLE_OUTBOUNDMESSAGEATTACHMENTS, messageID, attachments);
}

int CArchiveFile::LoadAttachments(std::list<AttachmentsRow>* attachments) {
    for (uint32_t i = 0; i < m_tableCount; ++i) {
        const ArcIndexEntry_t& table = m_index[i];
        if (table.tableNumber != ARC_TABLE_ATTACHMENTS) continue;
        for (uint32_t j = 0; j < table.recordCount; ++j) {
            ArcRecordHeader_t header;
            if (ReadRecordHeader(table, j, &header) != ARC_OK) return ARC_BEYOND_FILE;
            // The whole list is checked against each header, so an ID listed twice fills both
            // rows; the record is read anew for each, which also resets what the previous read
            // consumed.
            for (AttachmentsRow& row : *attachments) {
                if (row.AttachmentID != header.rowID) continue;
                // The row's fields only: its file stays in the archive.
                if (ReadRecord(header, RecordLimit(ARC_TABLE_ATTACHMENTS)) != ARC_OK) continue;
                m_cursor = 0;
                ReadAttachmentRow(this, &row);
            }
        }
    }
    // Says that the headers could be walked, not that each row was found: a row without a record
    // keeps just what the caller had set.
    return ARC_OK;
}

namespace {
// The inbound and outbound loads differ only in the two member functions passed in; Message needs
// a TicketID, which the find must have filled before the ticket can be looked up.
template <class Message>
int LoadArchivedMessage(CODBCQuery& query, int archiveID, Message* message, int messageID,
                        TicketsRow* ticket, std::list<AttachmentsRow>* attachments,
                        std::string* archivePath, int (CArchiveFile::*find)(Message&),
                        int (CArchiveFile::*findAttachments)(int, std::list<AttachmentsRow>*)) {
    CArchiveFile archive(&query);
    std::string path;
    // The path goes to a local string when the caller does not want it.
    int rc = archive.OpenByArchiveID(archiveID, archivePath ? archivePath : &path);
    if (rc == ARC_OK) rc = (archive.*find)(*message);
    if (rc == ARC_OK) {
        ticket->TicketID = message->TicketID;
        // The result returned is the ticket's. Attachments are collected even when the ticket is
        // missing, so ARC_NOT_FOUND can come back with the message and its attachments filled in;
        // their own result is not reported.
        rc = archive.FindTicket(*ticket);
        (archive.*findAttachments)(messageID, attachments);
    }
    return rc;
}
}  // namespace

int LoadArchivedInboundMessage(CODBCQuery& query, int archiveID, InboundMessagesRow* message,
                               TicketsRow* ticket, std::list<AttachmentsRow>* attachments,
                               std::string* archivePath) {
    // The message ID is passed by value before the find writes into the row, so the attachment
    // search uses the key the caller set.
    return LoadArchivedMessage(query, archiveID, message, message->InboundMessageID, ticket,
                               attachments, archivePath, &CArchiveFile::FindInboundMessage,
                               &CArchiveFile::FindInboundAttachments);
}

int LoadArchivedOutboundMessage(CODBCQuery& query, int archiveID, OutboundMessagesRow* message,
                                TicketsRow* ticket, std::list<AttachmentsRow>* attachments,
                                std::string* archivePath) {
    // Outbound messages have their own link table, so an inbound message with the same number does
    // not mix in its attachments.
    return LoadArchivedMessage(query, archiveID, message, message->OutboundMessageID, ticket,
                               attachments, archivePath, &CArchiveFile::FindOutboundMessage,
                               &CArchiveFile::FindOutboundAttachments);
}

// In mode 2 fileName is the name to search for; in every mode, when given, it receives the row's
// file name on success. On failure path, fileName and contentType are left as they were.
int ExtractArchivedAttachment(CODBCQuery& query, int archiveID, int mode, int attachmentID,
                              int unused, const std::string* contentID, std::string* path,
                              std::string* fileName, std::string* contentType,
                              std::string* archivePath) {
    CArchiveFile archive(&query);
    std::string archiveFile;
    int rc = archive.OpenByArchiveID(archiveID, archivePath ? archivePath : &archiveFile);
    if (rc != ARC_OK) return rc;
    AttachmentsRow row;
    row.VirusScanStateID = 1;
    row.AttachmentID = attachmentID;
    rc = archive.FindAttachment(row, path, mode, unused, contentID, fileName);
    if (rc != ARC_OK) return rc;
    if (fileName) *fileName = row.FileName;
    // For example, "image" and "png" give "image/png".
    if (contentType) *contentType = row.MediaType + "/" + row.MediaSubType;
    return ARC_OK;
}

// Works on the caller's row, which must carry the AttachmentID for mode 0 and comes back with the
// archived fields and the location the file was extracted to.
int ExtractArchivedAttachmentRow(CODBCQuery& query, int archiveID, int mode,
                                 const std::string* contentID, AttachmentsRow* row,
                                 std::string* path) {
    CArchiveFile archive(&query);
    std::string archiveFile;
    int rc = archive.OpenByArchiveID(archiveID, &archiveFile);
    if (rc != ARC_OK) return rc;
    row->VirusScanStateID = 1;
    // No file name is passed on, so only modes 0 and 1 can find a row here.
    return archive.FindAttachment(*row, path, mode, 0, contentID, nullptr);
}
