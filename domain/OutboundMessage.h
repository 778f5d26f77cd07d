// The outbound message's row and the states this system gives it, for the composer and the
// pages that show, quote and decide on messages.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <optional>
#include <string>

// OutboundMessages.OutboundMessageStateID as this system sets and tests it.
enum : int {
    kOutboundNotQueued = 1,
    kOutboundApproved = 3,
    kOutboundAwaitingApproval = 7,
};

// The columns of OutboundMessages that the pages show, quote and write. Each field is named after
// its column: the statements read and write it by that name (OutboundMessage.sql).
struct OutboundMessageRow {
    int32_t m_OutboundMessageID = 0, m_TicketID = 0, m_TicketCategoryID = 0;
    std::string m_EmailFrom, m_EmailPrimaryTo;
    std::optional<TIMESTAMP_STRUCT> m_EmailDateTime;
    std::string m_Subject, m_MediaType, m_MediaSubType;
    unsigned char m_IsDeleted = 0;
    int32_t m_AgentID = 0, m_ReplyToMsgID = 0;
    bool m_ReplyToIDIsInbound = false;
    int32_t m_OutboundMessageTypeID = 0, m_OutboundMessageStateID = 0;
    std::string m_Body, m_EmailTo, m_EmailCc, m_EmailBcc, m_EmailReplyTo;
    int32_t m_TicketBoxHeaderID = 0, m_TicketBoxFooterID = 0;
    unsigned char m_FooterLocation = 0;
    int32_t m_PriorityID = 3, m_ArchiveID = 0, m_SignatureID = 0, m_OriginalTicketBoxID = 0;
    unsigned char m_DraftCloseTicket = 0, m_DraftRouteToMe = 0, m_ReadReceipt = 0,
                  m_DeliveryConfirmation = 0;
};
