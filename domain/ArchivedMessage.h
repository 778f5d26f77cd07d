// A message read back from the archive it was moved to, with its ticket and its attachments'
// rows, for the message view and the composer quoting it; its attachments made live again for a
// new message; and the live messages' rows that archiving marks and importing an archive replaces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/Attachment.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"

class CODBCConn;

namespace domain {

class CActor;

class CTicket;

struct ArchivedMessage {
    // The one asked for; the other stays as constructed.
    InboundMessagesRow inbound;
    OutboundMessagesRow outbound;
    // Their files are in the archive, not looked for on disk.
    std::vector<CAttachment> attachments;
};

// One message of an archive.
struct ArchivedMessageRef {
    bool inbound = true;
    int messageId = 0;
};

// The read rule for what an archive holds, asked before the archive is opened: a refusal then
// tells an agent who may not read it nothing of the archive (its file, whether it opens, whether
// it holds the message). Only the live database can say whose it is: the live ticket of the
// message (of any message of the archive, without one) that archiving left in place. An
// administrator reads every archive; another agent needs that ticket to be one he may read, and
// is refused (access denied) where nothing live names one.
void RequireArchiveRead(CActor& actor, int archiveId, std::optional<ArchivedMessageRef> message);

// Reads the inbound (or outbound) message messageId out of archive archiveId, its ticket into
// ticket (which then holds the archived row), once the read rule let the ticket's actor read it;
// kErrArchive when the archive cannot be read.
ArchivedMessage ReadArchivedMessage(CODBCConn& db, int archiveId, bool inbound, int messageId,
                                    CTicket& ticket);

// An archived attachment becomes a live one again: its file is extracted under the attachment
// folder and gets an Attachments row; mode 0 by *attachmentId, 1 by contentId. *attachmentId
// becomes the new row's id. Answers the archive's ArcResult code (archive/ArchiveFile.h); no row
// is made for an attachment whose file the archive does not hold.
int RestoreArchivedAttachment(CODBCConn& db, int archiveId, int mode, int* attachmentId,
                              const std::string* contentId);

// Moving messages into an archive and importing them back are the system's doing: no rights are
// asked and no history is written here.
// The messages (inbound or outbound ids) are held by the archive now and take its id.
void MarkMessagesArchived(CODBCConn& db, int archiveId, bool inbound, std::span<const int32_t> ids);
// The messages archiving left marked with the archive's id make way for their archived copies:
// they go with their attachment links, and so do the history rows that told of their archiving.
void ClearArchivedMessages(CODBCConn& db, int archiveId);

}  // namespace domain
