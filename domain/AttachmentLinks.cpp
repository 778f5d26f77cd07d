// Attachment rows and their links: reference counts over the link tables and the linking of
// inline ("cid:") images to a new outbound message.
#include "domain/AttachmentLinks.h"

#include <cstring>
#include <string>

#include "archive/ArchivedMessages.h"
#include "db/ODBCQuery.h"
#include "foundation/Exceptions.h"

namespace {

// Content ids longer than the column never match a row, so they are not looked up.
constexpr size_t kContentIDMax = 255;

// Calls handle(contentID) for each "src=" value of the body that begins with "cid:".
template <typename Handler>
void ForEachCid(const char* html, Handler handle) {
    if (!html) return;
    const size_t n = std::strlen(html);
    auto matchesAt = [&](size_t at, const char* word) {
        return at + 4 <= n && strncasecmp(html + at, word, 4) == 0;
    };
    size_t i = 0;
    while (i < n) {
        if ((html[i] != 's' && html[i] != 'S') || !matchesAt(i, "src=")) {
            ++i;
            continue;
        }
        i += 4;
        bool quoted = false;
        if (i < n && html[i] == '"') {
            quoted = true;
            ++i;
        }
        if (!matchesAt(i, "cid:")) continue;
        i += 4;
        const size_t start = i;
        // An unquoted value also ends where its tag does, or "<img src=cid:a>" would name "a>".
        while (i < n &&
               (quoted ? html[i] != '"'
                       : !(std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '>')))
            ++i;
        std::string contentID(html + start, i - start);
        if (!contentID.empty() && contentID.size() <= kContentIDMax) handle(contentID);
        if (i < n) ++i;
    }
}

// The attachment with that content id linked to the outbound message, 0 when none is.
int FindOutboundCid(CODBCQuery& query, int outboundMessageID, const std::string& contentID) {
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(outboundMessageID);
    query.BindParam(contentID.c_str());
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments INNER JOIN "
        "OutboundMessageAttachments ON Attachments.AttachmentID = "
        "OutboundMessageAttachments.AttachmentID WHERE OutboundMessageID=? AND ContentID=? ");
    return query.Fetch() == 0 ? attachmentID : 0;
}

int FindInboundCid(CODBCQuery& query, int inboundMessageID, const std::string& contentID) {
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(inboundMessageID);
    query.BindParam(contentID.c_str());
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments INNER JOIN "
        "InboundMessageAttachments ON Attachments.AttachmentID = "
        "InboundMessageAttachments.AttachmentID WHERE InboundMessageID=? AND ContentID=? ");
    return query.Fetch() == 0 ? attachmentID : 0;
}

void LinkToOutbound(CODBCQuery& query, int attachmentID, int outboundMessageID) {
    query.Initialize(1, 0);
    query.BindParam(attachmentID);
    query.BindParam(outboundMessageID);
    query.Execute(
        "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?)");
}

// The message a composition belongs to, and what its author could see there.
struct Composition {
    int32_t ticketID = 0;
    int32_t replyToID = 0;
    unsigned char replyToInbound = 0;
};

bool LoadComposition(CODBCQuery& query, int outboundMessageID, Composition* out) {
    query.Initialize(1, 0);
    query.BindParam(outboundMessageID);
    query.BindCol(out->ticketID);
    query.BindCol(out->replyToID);
    query.BindColBit(out->replyToInbound);
    query.Execute(
        "SELECT TicketID, ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages "
        "WHERE OutboundMessageID=?");
    return query.Fetch() == 0;
}

// An attachment with the content id that the composition's author may see: one of a message
// of the same ticket, of the message answered, or an upload that no message, note or standard
// response owns yet (the inline images of signatures).
int FindVisibleCid(CODBCQuery& query, const Composition& c, const std::string& contentID) {
    const int32_t ticketID = c.ticketID > 0 ? c.ticketID : -1;
    const int32_t sourceInbound = c.replyToID > 0 && c.replyToInbound ? c.replyToID : -1;
    const int32_t sourceOutbound = c.replyToID > 0 && !c.replyToInbound ? c.replyToID : -1;
    int32_t attachmentID = 0;
    query.Initialize(1, 0);
    query.BindParam(contentID.c_str());
    query.BindParam(ticketID);
    query.BindParam(ticketID);
    query.BindParam(sourceInbound);
    query.BindParam(sourceOutbound);
    query.BindCol(attachmentID);
    query.Execute(
        "SELECT TOP 1 Attachments.AttachmentID FROM Attachments WHERE ContentID=? AND ("
        "Attachments.AttachmentID IN (SELECT InboundMessageAttachments.AttachmentID FROM "
        "InboundMessageAttachments INNER JOIN InboundMessages ON "
        "InboundMessageAttachments.InboundMessageID = InboundMessages.InboundMessageID WHERE "
        "InboundMessages.TicketID=?) "
        "OR Attachments.AttachmentID IN (SELECT OutboundMessageAttachments.AttachmentID FROM "
        "OutboundMessageAttachments INNER JOIN OutboundMessages ON "
        "OutboundMessageAttachments.OutboundMessageID = OutboundMessages.OutboundMessageID WHERE "
        "OutboundMessages.TicketID=?) "
        "OR Attachments.AttachmentID IN (SELECT AttachmentID FROM InboundMessageAttachments "
        "WHERE InboundMessageID=?) "
        "OR Attachments.AttachmentID IN (SELECT AttachmentID FROM OutboundMessageAttachments "
        "WHERE OutboundMessageID=?) "
        "OR (NOT EXISTS (SELECT 1 FROM InboundMessageAttachments WHERE "
        "InboundMessageAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM OutboundMessageAttachments WHERE "
        "OutboundMessageAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM NoteAttachments WHERE "
        "NoteAttachments.AttachmentID = Attachments.AttachmentID) "
        "AND NOT EXISTS (SELECT 1 FROM StdResponseAttachments WHERE "
        "StdResponseAttachments.AttachmentID = Attachments.AttachmentID))) "
        "ORDER BY Attachments.AttachmentID");
    return query.Fetch() == 0 ? attachmentID : 0;
}
}  // namespace

int GetAttachmentRefCount(CODBCQuery& query, int attachmentID) {
    int32_t count = 0;
    query.Initialize(1, 0);
    for (int i = 0; i < 4; ++i) query.BindParam(attachmentID);
    query.BindCol(count);
    query.Execute(
        "SELECT((SELECT COUNT(*) FROM InboundMessageAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM OutboundMessageAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM NoteAttachments WHERE AttachmentID=?) + "
        "(SELECT COUNT(*) FROM StdResponseAttachments WHERE AttachmentID=?))");
    return query.Fetch() == 0 ? count : 0;
}

void LinkCidAttachments(CODBCQuery& query, const char* html, int sourceMessageID,
                        bool sourceIsInbound, int outboundMessageID, int archiveID) {
    ForEachCid(html, [&](const std::string& contentID) {
        // A body may show one image several times; the message gets it once.
        if (FindOutboundCid(query, outboundMessageID, contentID) != 0) return;
        int attachmentID = 0;
        if (archiveID == 0) {
            attachmentID = sourceIsInbound ? FindInboundCid(query, sourceMessageID, contentID)
                                           : FindOutboundCid(query, sourceMessageID, contentID);
        } else if (RestoreArchivedAttachment(query, archiveID, 1, &attachmentID, &contentID) != 0) {
            attachmentID = 0;  // the image stays unlinked; the archive's reason is not needed
        }
        if (attachmentID != 0) LinkToOutbound(query, attachmentID, outboundMessageID);
    });
}

void LinkCidAttachmentsByContentID(CODBCQuery& query, const char* html, int outboundMessageID) {
    Composition composition;
    bool loaded = false;
    ForEachCid(html, [&](const std::string& contentID) {
        if (FindOutboundCid(query, outboundMessageID, contentID) != 0) return;
        if (!loaded) {
            if (!LoadComposition(query, outboundMessageID, &composition)) return;
            loaded = true;
        }
        const int attachmentID = FindVisibleCid(query, composition, contentID);
        if (attachmentID != 0) LinkToOutbound(query, attachmentID, outboundMessageID);
    });
}
