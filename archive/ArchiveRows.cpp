// The archive column orders of Attachments, InboundMessages, OutboundMessages and Tickets as
// tables of fields, and the one loop that reads them.
#include "archive/ArchiveRows.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "archive/ArchiveFile.h"
#include "db/records/Attachments.h"
#include "db/records/InboundMessages.h"
#include "db/records/OutboundMessages.h"
#include "db/records/Tickets.h"

namespace {
enum class Enc : unsigned char { Byte, Long, LongInByte, Stamp, Char, Text };

struct ArcField_t {
    Enc encoding;
    size_t value;      // offset of the field in the record
    size_t indicator;  // timestamps: offset of the indicator
    int size;          // char fields: bytes
    int map;           // table whose ID map translates the value, or -1
};

#define ARC_BYTE(T, c) \
    { Enc::Byte, offsetof(T, m_##c), 0, 0, -1 }
#define ARC_LONG(T, c) \
    { Enc::Long, offsetof(T, m_##c), 0, 0, -1 }
#define ARC_MAPPED(T, c, table) \
    { Enc::Long, offsetof(T, m_##c), 0, 0, table }
#define ARC_STAMP(T, c) \
    { Enc::Stamp, offsetof(T, m_##c), offsetof(T, m_##c##Len), 0, -1 }
#define ARC_CHAR(T, c) \
    { Enc::Char, offsetof(T, m_##c), 0, int(sizeof(T::m_##c)), -1 }
#define ARC_TEXT(T, c) \
    { Enc::Text, offsetof(T, m_##c), 0, 0, -1 }

const ArcField_t kAttachmentFields[] = {
    ARC_CHAR(TAttachments, AttachmentLocation), ARC_LONG(TAttachments, FileSize),
    ARC_LONG(TAttachments, VirusScanStateID),   ARC_CHAR(TAttachments, VirusName),
    ARC_CHAR(TAttachments, MediaType),          ARC_CHAR(TAttachments, MediaSubType),
    ARC_CHAR(TAttachments, ContentDisposition), ARC_CHAR(TAttachments, FileName),
    ARC_CHAR(TAttachments, ContentID),          ARC_BYTE(TAttachments, IsInbound),
};

const ArcField_t kInboundFields[] = {
    ARC_MAPPED(TInboundMessages, TicketID, ARC_TABLE_TICKETS),
    ARC_CHAR(TInboundMessages, EmailFrom),
    ARC_CHAR(TInboundMessages, EmailFromName),
    ARC_CHAR(TInboundMessages, EmailPrimaryTo),
    ARC_STAMP(TInboundMessages, EmailDateTime),
    ARC_CHAR(TInboundMessages, Subject),
    ARC_CHAR(TInboundMessages, MediaType),
    ARC_CHAR(TInboundMessages, MediaSubType),
    ARC_BYTE(TInboundMessages, IsDeleted),
    ARC_MAPPED(TInboundMessages, DeletedBy, ARC_TABLE_AGENTS),
    ARC_STAMP(TInboundMessages, DeletedTime),
    ARC_MAPPED(TInboundMessages, RoutingRuleID, ARC_TABLE_ROUTINGRULES),
    ARC_MAPPED(TInboundMessages, MessageSourceID, ARC_TABLE_MESSAGESOURCES),
    ARC_LONG(TInboundMessages, VirusScanStateID),
    ARC_LONG(TInboundMessages, ReplyToMsgID),
    ARC_BYTE(TInboundMessages, ReplyToIDIsInbound),
    ARC_CHAR(TInboundMessages, VirusName),
    ARC_TEXT(TInboundMessages, Body),
    ARC_TEXT(TInboundMessages, PopHeaders),
    ARC_TEXT(TInboundMessages, EmailTo),
    ARC_TEXT(TInboundMessages, EmailCc),
    ARC_TEXT(TInboundMessages, EmailReplyTo),
    ARC_MAPPED(TInboundMessages, ContactID, ARC_TABLE_CONTACTS),
    ARC_LONG(TInboundMessages, PriorityID),
    ARC_LONG(TInboundMessages, ArchiveID),
    ARC_STAMP(TInboundMessages, DateReceived),
    ARC_MAPPED(TInboundMessages, OriginalTicketBoxID, ARC_TABLE_TICKETBOXES),
    ARC_MAPPED(TInboundMessages, OriginalOwnerID, ARC_TABLE_AGENTS),
    ARC_LONG(TInboundMessages, OriginalTicketCategoryID),
    ARC_BYTE(TInboundMessages, ReadReceipt),
    ARC_CHAR(TInboundMessages, ReadReceiptTo),
};

const ArcField_t kOutboundFields[] = {
    ARC_MAPPED(TOutboundMessages, TicketID, ARC_TABLE_TICKETS),
    ARC_CHAR(TOutboundMessages, EmailFrom),
    ARC_CHAR(TOutboundMessages, EmailPrimaryTo),
    ARC_STAMP(TOutboundMessages, EmailDateTime),
    ARC_CHAR(TOutboundMessages, Subject),
    ARC_CHAR(TOutboundMessages, MediaType),
    ARC_CHAR(TOutboundMessages, MediaSubType),
    ARC_MAPPED(TOutboundMessages, DeletedBy, ARC_TABLE_AGENTS),
    ARC_STAMP(TOutboundMessages, DeletedTime),
    ARC_BYTE(TOutboundMessages, IsDeleted),
    ARC_MAPPED(TOutboundMessages, AgentID, ARC_TABLE_AGENTS),
    ARC_LONG(TOutboundMessages, ReplyToMsgID),
    ARC_BYTE(TOutboundMessages, ReplyToIDIsInbound),
    ARC_LONG(TOutboundMessages, OutboundMessageTypeID),
    ARC_LONG(TOutboundMessages, OutboundMessageStateID),
    ARC_TEXT(TOutboundMessages, Body),
    ARC_TEXT(TOutboundMessages, EmailTo),
    ARC_TEXT(TOutboundMessages, EmailCc),
    ARC_TEXT(TOutboundMessages, EmailBcc),
    ARC_TEXT(TOutboundMessages, EmailReplyTo),
    ARC_MAPPED(TOutboundMessages, TicketBoxHeaderID, ARC_TABLE_TICKETBOXHEADERS),
    ARC_MAPPED(TOutboundMessages, TicketBoxFooterID, ARC_TABLE_TICKETBOXFOOTERS),
    ARC_LONG(TOutboundMessages, PriorityID),
    ARC_LONG(TOutboundMessages, ArchiveID),
    ARC_MAPPED(TOutboundMessages, SignatureID, ARC_TABLE_SIGNATURES),
    ARC_MAPPED(TOutboundMessages, OriginalTicketBoxID, ARC_TABLE_TICKETBOXES),
    // Only in files of version 0x02000007 and later:
    ARC_BYTE(TOutboundMessages, DraftCloseTicket),
    ARC_BYTE(TOutboundMessages, DraftRouteToMe),
    ARC_LONG(TOutboundMessages, TicketCategoryID),
    ARC_BYTE(TOutboundMessages, FooterLocation),
    ARC_BYTE(TOutboundMessages, ReadReceipt),
    ARC_BYTE(TOutboundMessages, DeliveryConfirmation),
};
constexpr size_t kOldOutboundFieldCount = 26;
constexpr int32_t kFirstFullOutboundVersion = 0x02000007;

const ArcField_t kTicketFields[] = {
    ARC_LONG(TTickets, TicketStateID),
    ARC_MAPPED(TTickets, TicketBoxID, ARC_TABLE_TICKETBOXES),
    ARC_MAPPED(TTickets, OwnerID, ARC_TABLE_AGENTS),
    ARC_CHAR(TTickets, Subject),
    ARC_CHAR(TTickets, Contacts),
    ARC_LONG(TTickets, PriorityID),
    ARC_STAMP(TTickets, DateCreated),
    ARC_STAMP(TTickets, OpenTimestamp),
    ARC_LONG(TTickets, OpenMins),
    ARC_BYTE(TTickets, AutoReplied),
    ARC_BYTE(TTickets, AgeAlerted),
    ARC_BYTE(TTickets, IsDeleted),
    ARC_STAMP(TTickets, DeletedTime),
    ARC_MAPPED(TTickets, DeletedBy, ARC_TABLE_AGENTS),
    ARC_MAPPED(TTickets, LockedBy, ARC_TABLE_AGENTS),
    {Enc::LongInByte, offsetof(TTickets, m_UseTickler), 0, 0, -1},
    ARC_STAMP(TTickets, TicklerDateToReopen),
    ARC_LONG(TTickets, FolderID),
    ARC_LONG(TTickets, TicketCategoryID),
    ARC_STAMP(TTickets, LockedTime),
};

int ReadFields(CArchiveFile* archive, void* row, const ArcField_t* fields, size_t count) {
    auto* base = static_cast<unsigned char*>(row);
    for (size_t i = 0; i < count; ++i) {
        const ArcField_t& f = fields[i];
        void* value = base + f.value;
        int rc = ARC_OK;
        switch (f.encoding) {
            case Enc::Byte:
                rc = archive->ReadByte(static_cast<char*>(value));
                break;
            case Enc::Long:
                rc = archive->ReadLong(static_cast<int*>(value));
                if (rc == ARC_OK && f.map >= 0)
                    archive->TranslateID(f.map, static_cast<int*>(value));
                break;
            case Enc::LongInByte: {
                int wide = 0;
                rc = archive->ReadLong(&wide);
                if (rc == ARC_OK) *static_cast<unsigned char*>(value) = wide != 0;
                break;
            }
            case Enc::Stamp:
                rc = archive->ReadTimeStamp(static_cast<TIMESTAMP_STRUCT*>(value),
                                            reinterpret_cast<SQLLEN*>(base + f.indicator));
                break;
            case Enc::Char:
                rc = archive->ReadString(static_cast<char*>(value), f.size);
                break;
            case Enc::Text: {
                auto* text = static_cast<LongText_t*>(value);
                rc = archive->ReadText(&text->m_pBuf, &text->m_nAlloc, &text->m_nLen);
                break;
            }
        }
        if (rc != ARC_OK) return rc;
    }
    return ARC_OK;
}
}  // namespace

int ReadAttachmentRow(CArchiveFile* archive, TAttachments* row) {
    return ReadFields(archive, row, kAttachmentFields, std::size(kAttachmentFields));
}

int ReadInboundMessageRow(CArchiveFile* archive, TInboundMessages* row) {
    return ReadFields(archive, row, kInboundFields, std::size(kInboundFields));
}

int ReadOutboundMessageRow(CArchiveFile* archive, TOutboundMessages* row) {
    size_t count = archive->Version() >= kFirstFullOutboundVersion ? std::size(kOutboundFields)
                                                                   : kOldOutboundFieldCount;
    return ReadFields(archive, row, kOutboundFields, count);
}

int ReadTicketRow(CArchiveFile* archive, TTickets* row) {
    return ReadFields(archive, row, kTicketFields, std::size(kTicketFields));
}
