// The release of an agent's unsaved work and locks, and his deletion's hand-over of tickets and
// contacts.
#include "domain/AgentTickets.h"

#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AgentTickets.sql.h"
#include "domain/AttachmentLinks.h"

namespace domain {

namespace {

// Makes one placeholder per id, three for three ids, so the same span must be bound when the
// statement runs.
CSqlBuilder IdSlots(std::span<const int32_t> ids) {
    CSqlBuilder slots;
    slots.Placeholders("ids", ids.size());
    return slots;
}

}  // namespace

void ReleaseAgentsTickets(CODBCConn& db, std::span<const int32_t> agentIds) {
    if (agentIds.empty()) return;
    const IdSpan ids = agentIds;
    CDbTransaction transaction(db);
    for (const auto& statement : kUnsavedTickets) statement.Execute(db, IdSlots(ids), ids);

    // The attachment ids are read before their links are removed, since DeleteIfUnlinked needs
    // them afterwards, when the unsaved work no longer counts as a link.
    const std::vector<int32_t> attachments = kUnsavedAttachments.All(db, IdSlots(ids), ids);
    kUnlinkUnsaved.Execute(db, IdSlots(ids), ids);
    for (int32_t attachmentId : attachments) DeleteIfUnlinked(db, attachmentId, false);
    kUnsavedOutbound.Execute(db, IdSlots(ids), ids);

    kUnlockTickets.Execute(db, IdSlots(ids), ids);
    // An exception in any step above skips this commit, so the release is not committed in part.
    transaction.Commit();
}

void DetachAgentTickets(CODBCConn& db, int32_t agentId) {
    CDbTransaction transaction(db);
    // The statements run in the order of their array, all inside one transaction.
    for (const auto& statement : kDetach) statement.Execute(db, agentId);
    transaction.Commit();
}

}  // namespace domain
