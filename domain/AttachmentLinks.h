// Attachment rows and their links: reference counts over the link tables and the linking of
// inline ("cid:") images to a new outbound message.
#pragma once

class CODBCConn;
struct AttachmentsRow;

namespace domain {

// Whom an upload belongs to: an outbound message, or a note (NoteAttachments.NoteTypeID). An
// upload with neither (a signature image) is linked to nothing.
struct AttachmentOwner {
    int outboundMessageID = 0;
    int noteID = 0;
    int noteTypeID = 0;
};

// Number of link rows (inbound, outbound, note and standard-response links) naming the
// attachment; 0 means the row and its file may go.
int GetAttachmentRefCount(CODBCConn& db, int attachmentID);

// Links the attachment to an outbound message, or to a note (NoteAttachments.NoteTypeID); the
// unlinks answer false when there was no such link.
void LinkToOutbound(CODBCConn& db, int attachmentID, int outboundMessageID);
bool UnlinkFromOutbound(CODBCConn& db, int attachmentID, int outboundMessageID);
void LinkToNote(CODBCConn& db, int attachmentID, int noteID, int noteTypeID);
bool UnlinkFromNote(CODBCConn& db, int attachmentID, int noteID, int noteTypeID);

// Deletes the attachment with its file (DeleteAttachment) when no link row names it any more
// (noteFolder: a note's file). The one way an attachment goes once its last owner lets it go.
void DeleteIfUnlinked(CODBCConn& db, int attachmentID, bool noteFolder);

// Stores the upload's row with its link to the owner, in one transaction; answers its id.
int InsertOwnedAttachment(CODBCConn& db, const AttachmentsRow& file, const AttachmentOwner& owner);
// Takes the attachment from the owner and deletes it when nothing else links it any more, in one
// transaction. When the owner held no link, nothing is done unless evenUnlinked.
void RemoveOwnedAttachment(CODBCConn& db, int attachmentID, const AttachmentOwner& owner,
                           bool noteFolder, bool evenUnlinked);
// Unlinks every attachment of the note; those nothing else links go with their files.
void UnlinkNoteAttachments(CODBCConn& db, int noteID, int noteTypeID);

// Links to the new outbound message the source message's attachments that the body's "cid:"
// images name; an archived source (archiveID not 0) has them restored from its archive. An image
// the new message has already is not linked twice.
void LinkCidAttachments(CODBCConn& db, const char* html, int sourceMessageID, bool sourceIsInbound,
                        int outboundMessageID, int archiveID);
// Links each "cid:" image of the body that the outbound message lacks, taken only from what
// its author may see: the messages of its own ticket, the message it answers, and uploads that
// belong to no message yet (signature images).
void LinkCidAttachmentsByContentID(CODBCConn& db, const char* html, int outboundMessageID);

}  // namespace domain
