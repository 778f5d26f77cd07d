// The release of an agent's unsaved work and locks, and his deletion's hand-over of tickets and
// contacts.
#include "domain/AgentTickets.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "db/rows/Rows.h"
#include "domain/AgentTickets.sql.h"
#include "domain/AttachmentLinks.h"
#include "foundation/AttachFns.h"
#include "foundation/Exceptions.h"

namespace {

CSqlBuilder IdSlots(std::span<const int32_t> ids) {
    CSqlBuilder slots;
    slots.Placeholders("ids", ids.size());
    return slots;
}

// Deletes the attachment if nothing links to it any more, file first.
void DropIfUnlinked(CODBCConn& db, int32_t attachmentId) {
    if (GetAttachmentRefCount(db, attachmentId) != 0) return;
    const std::optional<AttachmentsRow> row = AttachmentsRow::ById(db, attachmentId);
    if (!row) return;  // already gone
    std::string path;
    bool inside = false;
    try {
        inside = row->IsInbound ? GetInboundAttachFilePath(row->AttachmentLocation.c_str(), &path)
                                : GetOutboundAttachFilePath(row->AttachmentLocation.c_str(), &path);
    } catch (const CORVException&) {
        inside = false;  // no folder configured: there is no file of ours to delete
    }
    // A file that cannot be deleted stays on disk; its row goes all the same.
    if (inside && !path.empty()) ::unlink(path.c_str());
    AttachmentsRow::Delete(db, attachmentId);
}

}  // namespace

void ReleaseAgentsTickets(CODBCConn& db, std::span<const int32_t> agentIds) {
    if (agentIds.empty()) return;
    const IdSpan ids = agentIds;
    for (const auto& statement : kUnsavedTickets) statement.Run(db, IdSlots(ids), ids);

    const std::vector<int32_t> attachments = kUnsavedAttachments.All(db, IdSlots(ids), ids);
    kUnlinkUnsaved.Run(db, IdSlots(ids), ids);
    for (int32_t attachmentId : attachments) DropIfUnlinked(db, attachmentId);
    kUnsavedOutbound.Run(db, IdSlots(ids), ids);

    kUnlockTickets.Run(db, IdSlots(ids), ids);
}

void DetachAgentTickets(CODBCConn& db, int32_t agentId) {
    for (const auto& statement : kDetach) statement.Run(db, agentId);
}
