// Permanent deletion: per batch of ids, in one transaction, the dependent rows go first, then the
// attachments that have lost their last link (row, and file once committed), then the items.
#include "domain/PurgeFns.h"

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/AttachmentLinks.h"
#include "domain/PurgeFns.sql.h"
#include "foundation/ORVString.h"

namespace domain {

namespace {

// Runs each purge as a loop over id batches: NextIdBatch parses a batch, a transaction opens, and
// Commit closes it before the next batch is read. For items with attachments the order inside the
// transaction matters. Collect has to read the link rows while they exist, the unlink statements
// then delete them, and only after that can Release find out through DeleteIfUnlinked which
// attachments are left without a link. PurgeAttached does this for messages and standard
// responses, PurgeTickets for three kinds of link at once, and PurgeContacts only runs its
// statements.
struct Collected {
    int id;
    bool fromNote;
};

// The slot count is taken from the same batch that is bound next to it, so placeholders and values
// agree: a batch of 3 ids asks for 3. A shorter last batch therefore needs no padding.
CSqlBuilder BatchSlots(const std::vector<int>& batch) {
    CSqlBuilder slots;
    slots.Placeholders("ids", batch.size());
    return slots;
}

// Adds the attachment ids the statement selects, once each; a note link marks an id collected
// before.
void Collect(const CStatement<int32_t(IdSpan)>& links, CODBCConn& db, const std::vector<int>& batch,
             bool fromNote, std::vector<Collected>& out) {
    for (const int32_t id : links.All(db, BatchSlots(batch), batch)) {
        bool known = false;
        for (Collected& c : out) {
            if (c.id != id) continue;
            // The flag only goes from false to true. Attachment 7 found through a message and then
            // through a note stays one entry, {7, true}, whatever the order of the two calls.
            c.fromNote = c.fromNote || fromNote;
            known = true;
        }
        if (!known) out.push_back({id, fromNote});
    }
}

void RunAll(std::span<const CStatement<void(IdSpan)>> statements, CODBCConn& db,
            const std::vector<int>& batch) {
    for (const auto& statement : statements) statement.Execute(db, BatchSlots(batch), batch);
}

// The collected attachments that no link row names any more go, rows and files.
void Release(CODBCConn& db, const std::vector<Collected>& collected) {
    for (const Collected& c : collected) DeleteIfUnlinked(db, c.id, c.fromNote);
}

// Items with attachment links: what depends on them, their links and the attachments left
// without one, then the items.
struct AttachedItems {
    // Runs before the links are read. It may be empty, as for inbound messages, and RunAll then
    // does nothing.
    std::span<const CStatement<void(IdSpan)>> before;
    // Borrowed, like the spans: the struct copies no statement, so the statements must outlive the
    // purge.
    const CStatement<int32_t(IdSpan)>& links;
    const CStatement<void(IdSpan)>& unlink;
    std::span<const CStatement<void(IdSpan)>> after;
};

void PurgeAttached(CORVString& ids, CODBCConn& db, const AttachedItems& items) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        CDbTransaction transaction(db);
        RunAll(items.before, db, batch);
        // Fresh for each batch, so that attachments released with an earlier batch are not tried
        // again.
        std::vector<Collected> collected;
        Collect(items.links, db, batch, false, collected);
        items.unlink.Execute(db, BatchSlots(batch), batch);
        Release(db, collected);
        RunAll(items.after, db, batch);
        transaction.Commit();
    }
}

}  // namespace

bool NextIdBatch(CORVString& ids, std::vector<int>& batch) {
    batch.clear();
    std::string items;
    if (!ids.GetNextItems(static_cast<int>(kIdBatchSize), items) || items.empty()) return false;
    size_t begin = 0;
    // The <= lets a trailing comma yield a last empty item: "5," has size 2, gives 5, then begins
    // again at 2 and adds a 0.
    while (begin <= items.size()) {
        size_t end = items.find(',', begin);
        if (end == std::string::npos) end = items.size();
        const std::string item = items.substr(begin, end - begin);
        char* stop = nullptr;
        const long value = std::strtol(item.c_str(), &stop, 10);
        // strtol must have consumed the whole item, so "12x" is no number. The empty item needs
        // its own test, because there too strtol stops at the terminator.
        const bool number =
            !item.empty() && *stop == '\0' && value >= -0x7FFFFFFF && value <= 0x7FFFFFFF;
        // A bad item keeps its place as 0, so "5,x,7" becomes 5, 0, 7 and the batch has as many
        // entries as the text has items.
        batch.push_back(number ? static_cast<int>(value) : 0);
        begin = end + 1;
    }
    return true;
}

std::string JoinIds(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

void PurgeInboundMessages(CORVString& ids, CODBCConn& db) {
    PurgeAttached(ids, db, {{}, kInboundLinks, kInboundUnlink, kInboundRest});
}

void PurgeOutboundMessages(CORVString& ids, CODBCConn& db) {
    PurgeAttached(ids, db, {kOutboundFirst, kOutboundLinks, kOutboundUnlink, kOutboundLast});
}

void PurgeStandardResponses(CORVString& ids, CODBCConn& db) {
    PurgeAttached(ids, db, {kResponseFirst, kResponseLinks, kResponseUnlink, kResponseLast});
}

void PurgeContacts(CORVString& ids, CODBCConn& db) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        CDbTransaction transaction(db);
        RunAll(kContact, db, batch);
        transaction.Commit();
    }
}

void PurgeTickets(CORVString& ids, CODBCConn& db) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        CDbTransaction transaction(db);
        std::vector<Collected> collected;
        // The three selections feed one list, so an attachment linked from both a message and a
        // note of these tickets is released once, marked as coming from a note.
        Collect(kTicketInboundLinks, db, batch, false, collected);
        Collect(kTicketOutboundLinks, db, batch, false, collected);
        Collect(kTicketNoteLinks, db, batch, true, collected);
        // Every kind of link goes before the first release; an attachment shared by a message and
        // a note would otherwise still look linked.
        RunAll(kTicketUnlink, db, batch);
        Release(db, collected);
        RunAll(kTicketRest, db, batch);
        transaction.Commit();
    }
}

}  // namespace domain
