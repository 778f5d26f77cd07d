// A message read back from the archive it was moved to, with its ticket and its attachments'
// rows, for the message view and the composer quoting it.
#pragma once

#include <vector>

#include "domain/Attachment.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"

class CODBCConn;

namespace domain {

class CTicket;

struct ArchivedMessage {
    // The one asked for; the other stays as constructed.
    InboundMessageRow inbound;
    OutboundMessageRow outbound;
    // Their files are in the archive, not looked for on disk.
    std::vector<CAttachment> attachments;
};

// Reads the inbound (or outbound) message messageId out of archive archiveId, its ticket into
// ticket (which then holds the archived row); 1797 when the archive cannot be read.
ArchivedMessage ReadArchivedMessage(CODBCConn& db, int archiveId, bool inbound, int messageId,
                                    CTicket& ticket);

}  // namespace domain
