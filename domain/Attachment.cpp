// Removal of an attachment's row and file.
#include "domain/Attachment.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "db/Statement.h"
#include "domain/Attachment.sql.h"
#include "foundation/AttachFns.h"

bool DeleteAttachment(CODBCConn& db, int attachmentId, bool noteFolder) {
    const std::optional<StoredFileRow> row = kStoredFile.One(db, attachmentId);
    if (!row) return false;
    kDeleteRow.Run(db, attachmentId);
    const AttachKind kind = row->scanState == kScanStateQuarantined
                                ? AttachKind::Quarantine
                                : AttachKindOf(row->inbound, noteFolder);
    std::string path;
    if (JoinAttachLocation(GetAttachFolder(kind), row->location, &path)) ::unlink(path.c_str());
    return true;
}
