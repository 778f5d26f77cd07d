// Permanent deletion: per batch of ids the dependent rows go first, then the attachments that
// have lost their last link (row and file), then the items themselves.
#include "domain/PurgeFns.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "db/records/Attachments.h"
#include "domain/AttachmentLinks.h"
#include "foundation/AttachFns.h"
#include "foundation/ORVString.h"

namespace {

constexpr int kBatchSize = 25;
constexpr int kQuarantined = 4;

struct Collected {
    int id;
    bool fromNote;
};

void Run(CODBCQuery& query, const std::string& sql) {
    query.Initialize(1, 0);
    query.Execute(sql.c_str());
}

// Appends the ids the statement selects, once each; a note link marks an id collected before.
void Collect(CODBCQuery& query, const std::string& sql, bool fromNote,
             std::vector<Collected>& out) {
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindCol(id);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        bool known = false;
        for (Collected& c : out) {
            if (c.id != id) continue;
            c.fromNote = c.fromNote || fromNote;
            known = true;
        }
        if (!known) out.push_back({id, fromNote});
    }
}

// Deletes the collected attachments that no link row names any more, file first.
void Release(CODBCQuery& query, const std::vector<Collected>& collected) {
    for (const Collected& c : collected) {
        if (GetAttachmentRefCount(query, c.id) != 0) continue;
        TAttachments row;
        row.m_AttachmentID = c.id;
        if (row.Query(query) != 0) continue;
        const AttachKind kind = row.m_VirusScanStateID == kQuarantined
                                    ? AttachKind::Quarantine
                                    : AttachKindOf(row.m_IsInbound != 0, c.fromNote);
        std::string path;
        if (JoinAttachLocation(GetAttachFolder(kind), row.m_AttachmentLocation, &path))
            ::unlink(path.c_str());
        row.Delete(query);
    }
}

}  // namespace

bool NextIdBatch(CORVString& ids, std::vector<int>& batch) {
    batch.clear();
    std::string items;
    if (!ids.GetNextItems(kBatchSize, items) || items.empty()) return false;
    size_t begin = 0;
    while (begin <= items.size()) {
        size_t end = items.find(',', begin);
        if (end == std::string::npos) end = items.size();
        const std::string item = items.substr(begin, end - begin);
        char* stop = nullptr;
        const long value = std::strtol(item.c_str(), &stop, 10);
        const bool number =
            !item.empty() && *stop == '\0' && value >= -0x7FFFFFFF && value <= 0x7FFFFFFF;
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

void PurgeInboundMessages(CORVString& ids, CODBCQuery& query) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        const std::string in = "(" + JoinIds(batch) + ")";
        std::vector<Collected> collected;
        Collect(
            query,
            "SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID IN " + in,
            false, collected);
        Run(query, "DELETE FROM InboundMessageAttachments WHERE InboundMessageID IN " + in);
        Release(query, collected);
        Run(query, "DELETE FROM InboundMessageRead WHERE InboundMessageID IN " + in);
        Run(query, "DELETE FROM SRKeywordResults WHERE InboundMessageID IN " + in);
        Run(query, "DELETE FROM InboundMessages WHERE InboundMessageID IN " + in);
    }
}

void PurgeOutboundMessages(CORVString& ids, CODBCQuery& query) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        const std::string in = "(" + JoinIds(batch) + ")";
        Run(query, "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN " + in);
        Run(query, "DELETE FROM OutboundMessageContacts WHERE OutboundMessageID IN " + in);
        std::vector<Collected> collected;
        Collect(
            query,
            "SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN " + in,
            false, collected);
        Run(query, "DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN " + in);
        Release(query, collected);
        Run(query, "DELETE FROM OutboundMessages WHERE OutboundMessageID IN " + in);
    }
}

void PurgeStandardResponses(CORVString& ids, CODBCQuery& query) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        const std::string in = "(" + JoinIds(batch) + ")";
        Run(query, "DELETE FROM StandardResponseUsage WHERE StandardResponseID IN " + in);
        Run(query, "DELETE FROM StdResponseFavorites WHERE StandardResponseID IN " + in);
        std::vector<Collected> collected;
        Collect(query,
                "SELECT AttachmentID FROM StdResponseAttachments WHERE StandardResponseID IN " + in,
                false, collected);
        Run(query, "DELETE FROM StdResponseAttachments WHERE StandardResponseID IN " + in);
        Release(query, collected);
        Run(query, "DELETE FROM StandardResponses WHERE StandardResponseID IN " + in);
    }
}

void PurgeContacts(CORVString& ids, CODBCQuery& query) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        const std::string in = "(" + JoinIds(batch) + ")";
        CDbTransaction transaction(query);
        Run(query, "DELETE FROM OutboundMessageContacts WHERE ContactID IN " + in);
        Run(query, "DELETE FROM TicketContacts WHERE ContactID IN " + in);
        Run(query, "DELETE FROM ContactNotes WHERE ContactID IN " + in);
        Run(query, "DELETE FROM PersonalData WHERE ContactID IN " + in);
        Run(query, "DELETE FROM Contacts WHERE ContactID IN " + in);
        transaction.Commit();
    }
}

void PurgeTickets(CORVString& ids, CODBCQuery& query) {
    ids.ResetListPos();
    std::vector<int> batch;
    while (NextIdBatch(ids, batch)) {
        const std::string in = "(" + JoinIds(batch) + ")";
        const std::string inbound =
            "(SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN " + in + ")";
        const std::string outbound =
            "(SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN " + in + ")";
        const std::string notes =
            "(SELECT TicketNoteID FROM TicketNotes WHERE TicketID IN " + in + ")";

        std::vector<Collected> collected;
        Collect(query,
                "SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID IN " +
                    inbound,
                false, collected);
        Collect(query,
                "SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID IN " +
                    outbound,
                false, collected);
        Collect(
            query,
            "SELECT AttachmentID FROM NoteAttachments WHERE NoteTypeID=1 AND NoteID IN " + notes,
            true, collected);

        Run(query, "DELETE FROM OutboundMessageAttachments WHERE OutboundMessageID IN " + outbound);
        Run(query, "DELETE FROM InboundMessageAttachments WHERE InboundMessageID IN " + inbound);
        Run(query, "DELETE FROM NoteAttachments WHERE NoteTypeID=1 AND NoteID IN " + notes);
        Release(query, collected);

        Run(query, "DELETE FROM InboundMessageRead WHERE InboundMessageID IN " + inbound);
        Run(query, "DELETE FROM SRKeywordResults WHERE InboundMessageID IN " + inbound);
        Run(query, "DELETE FROM TicketNotesRead WHERE TicketNoteID IN " + notes);
        Run(query, "DELETE FROM InboundMessages WHERE TicketID IN " + in);
        Run(query, "DELETE FROM OutboundMessageContacts WHERE OutboundMessageID IN " + outbound);
        Run(query, "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID IN " + outbound);
        Run(query, "DELETE FROM OutboundMessages WHERE TicketID IN " + in);
        Run(query, "DELETE FROM TicketNotes WHERE TicketID IN " + in);
        Run(query, "DELETE FROM TicketFieldsTicket WHERE TicketID IN " + in);
        Run(query, "DELETE FROM TicketContacts WHERE TicketID IN " + in);
        Run(query, "DELETE FROM TicketHistory WHERE TicketID IN " + in);
        Run(query, "DELETE FROM Tickets WHERE TicketID IN " + in);
    }
}
