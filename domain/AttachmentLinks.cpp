// Attachment rows and their links: reference counts over the link tables and the linking of
// inline ("cid:") images to a new outbound message.
#include "domain/AttachmentLinks.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/ArchivedMessage.h"
#include "domain/Attachment.h"
#include "domain/AttachmentLinks.sql.h"
#include "foundation/Exceptions.h"

namespace domain {

namespace {

// Content ids longer than the column never match a row, so they are not looked up.
constexpr size_t kContentIDMax = 255;

// Calls handle(contentID) for each "src=" value of the body that begins with "cid:".
template <typename Handler>
void ForEachCid(const char* html, Handler handle) {
    // A null body counts as one without images, so both callers may pass it on unchecked.
    if (!html) return;
    const size_t n = std::strlen(html);
    // The fixed 4 is the length of both words looked for, "src=" and "cid:". Case is ignored, and
    // the bound keeps the comparison inside the body.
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
        // Nothing more is skipped when the value is not a cid, so the scan resumes at the value
        // itself. It still moves forward, because "src=" has already been passed.
        if (!matchesAt(i, "cid:")) continue;
        i += 4;
        // In <img src="cid:a1"> the "src=" is found at 5, the quote at 9 and "cid:" at 10, so
        // start is 14; the loop stops at the closing quote at 16 and the id is "a1".
        const size_t start = i;
        // An unquoted value also ends where its tag does, or "<img src=cid:a>" would name "a>".
        while (i < n &&
               (quoted ? html[i] != '"'
                       : !(std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '>')))
            ++i;
        std::string contentID(html + start, i - start);
        if (!contentID.empty() && contentID.size() <= kContentIDMax) handle(contentID);
        // Steps over the closing character, unless the value ran to the end of the body.
        if (i < n) ++i;
    }
}

}  // namespace

void LinkToOutbound(CODBCConn& db, int attachmentID, int outboundMessageID) {
    kLinkToOutbound.Execute(db, attachmentID, outboundMessageID);
}

bool UnlinkFromOutbound(CODBCConn& db, int attachmentID, int outboundMessageID) {
    // The unlink statements bind the owner first and the attachment last, the reverse of the link
    // statements. Both are plain integers, so a swap would compile unnoticed.
    return kUnlinkFromOutbound.Execute(db, outboundMessageID, attachmentID) > 0;
}

void LinkToNote(CODBCConn& db, int attachmentID, int noteID, int noteTypeID) {
    kLinkToNote.Execute(db, attachmentID, noteID, noteTypeID);
}

bool UnlinkFromNote(CODBCConn& db, int attachmentID, int noteID, int noteTypeID) {
    return kUnlinkFromNote.Execute(db, noteID, noteTypeID, attachmentID) > 0;
}

int GetAttachmentRefCount(CODBCConn& db, int attachmentID) {
    const int32_t id = attachmentID;
    // The id is bound four times, once for each kind of link.
    return kRefCount.One(db, id, id, id, id).value_or(0);
}

void DeleteIfUnlinked(CODBCConn& db, int attachmentID, bool noteFolder) {
    // Callers remove their own link first, or the count would still include it. With two messages
    // sharing an image, the first unlink leaves 1 and the row stays; the second leaves 0 and it
    // goes.
    if (GetAttachmentRefCount(db, attachmentID) == 0)
        DeleteAttachment(db, attachmentID, noteFolder);
}

int InsertOwnedAttachment(CODBCConn& db, const AttachmentsRow& file, const AttachmentOwner& owner) {
    CDbTransaction transaction(db);
    const int attachmentID = InsertAttachment(db, file);
    // An outbound message wins when both ids are set; noteTypeID counts only along with a noteID.
    if (owner.outboundMessageID > 0)
        LinkToOutbound(db, attachmentID, owner.outboundMessageID);
    else if (owner.noteID > 0)
        LinkToNote(db, attachmentID, owner.noteID, owner.noteTypeID);
    transaction.Commit();
    return attachmentID;
}

void RemoveOwnedAttachment(CODBCConn& db, int attachmentID, const AttachmentOwner& owner,
                           bool noteFolder, bool evenUnlinked) {
    CDbTransaction transaction(db);
    bool unlinked = false;
    if (owner.outboundMessageID > 0)
        unlinked = UnlinkFromOutbound(db, attachmentID, owner.outboundMessageID);
    else if (owner.noteID > 0)
        unlinked = UnlinkFromNote(db, attachmentID, owner.noteID, owner.noteTypeID);
    // evenUnlinked lets an upload without an owner, such as a signature image, be removed. The
    // count in DeleteIfUnlinked still protects it while something else links it.
    if (unlinked || evenUnlinked) DeleteIfUnlinked(db, attachmentID, noteFolder);
    transaction.Commit();
}

void UnlinkNoteAttachments(CODBCConn& db, int noteID, int noteTypeID) {
    // The list has to be read before the links are deleted, as they alone tell which attachments
    // the note had.
    const std::vector<int32_t> attachments = kNoteAttachments.All(db, noteID, noteTypeID);
    CDbTransaction transaction(db);
    kUnlinkNote.Execute(db, noteID, noteTypeID);
    for (int32_t attachment : attachments) DeleteIfUnlinked(db, attachment, true);
    transaction.Commit();
}

void LinkCidAttachments(CODBCConn& db, const char* html, int sourceMessageID, bool sourceIsInbound,
                        int outboundMessageID, int archiveID) {
    CDbTransaction transaction(db);
    ForEachCid(html, [&](const std::string& contentID) {
        // A body may show one image several times; the message gets it once.
        if (kOutboundCid.One(db, outboundMessageID, contentID)) return;
        int attachmentID = 0;
        if (archiveID == 0) {
            // kOutboundCid does two jobs: with the new message's id it tells whether the image is
            // already there, with the source's id it finds the attachment to link.
            attachmentID = (sourceIsInbound ? kInboundCid : kOutboundCid)
                               .One(db, sourceMessageID, contentID)
                               .value_or(0);
        } else {
            // Mode 1 searches the archive by content id; sourceMessageID plays no part here. The
            // new live row's id comes back in attachmentID.
            if (domain::RestoreArchivedAttachment(db, archiveID, 1, &attachmentID, &contentID) != 0)
                attachmentID = 0;  // the image stays unlinked; the archive's reason is not needed
        }
        // Linking at once is what lets the check above catch a second use of the same image.
        if (attachmentID != 0) kLinkToOutbound.Execute(db, attachmentID, outboundMessageID);
    });
    transaction.Commit();
}

void LinkCidAttachmentsByContentID(CODBCConn& db, const char* html, int outboundMessageID) {
    CDbTransaction transaction(db);
    std::optional<Composition> composition;
    ForEachCid(html, [&](const std::string& contentID) {
        if (kOutboundCid.One(db, outboundMessageID, contentID)) return;
        if (!composition) {
            // Read only when a missing image turns up, then kept for the rest of the body.
            // CSave::PrepareMessage calls this function before WriteMessage, so the row read is
            // the one stored before that save.
            composition = kComposition.One(db, outboundMessageID);
            if (!composition) return;
        }
        const Composition& c = *composition;
        // -1 stands for a part that is absent, so it should match no link. A message of ticket 12
        // answering inbound message 40 binds 12, 12, 40, -1; without a reply it binds 12, 12, -1,
        // -1.
        const int32_t ticketID = c.ticketID > 0 ? c.ticketID : -1;
        const int32_t inbound = c.replyToID > 0 && c.replyToInbound ? c.replyToID : -1;
        const int32_t outbound = c.replyToID > 0 && !c.replyToInbound ? c.replyToID : -1;
        const int32_t attachmentID =
            kVisibleCid.One(db, contentID, ticketID, ticketID, inbound, outbound).value_or(0);
        if (attachmentID != 0) kLinkToOutbound.Execute(db, attachmentID, outboundMessageID);
    });
    transaction.Commit();
}

}  // namespace domain
