// The deleted-items page. Restoring and destroying take only rows that are in the trash, so a
// live or unsaved row named in the posted list is never changed; destroying goes through the
// purge functions, so every kind loses its dependent rows and unlinked attachments the same way.
#include "pages/tickets/Trash.h"

#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "domain/Contact.h"
#include "domain/MessageRestore.h"
#include "domain/PurgeFns.h"
#include "domain/Ticket.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/DateText.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/ListCache.h"
#include "pages/tickets/Trash.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// Indexed by kind 1-5.
const char* const kKindNames[] = {
    "", "Tickets", "Inbound Messages", "Outbound Messages", "Contacts", "Standard Responses"};
enum { kTickets = 1, kInbound, kOutbound, kContacts, kStdResponses, kKindLast = kStdResponses };

// The purge of each kind, which takes the dependent rows and unlinked attachments along.
void (*const kPurges[])(CORVString&, CODBCConn&) = {nullptr,
                                                    domain::PurgeTickets,
                                                    domain::PurgeInboundMessages,
                                                    domain::PurgeOutboundMessages,
                                                    domain::PurgeContacts,
                                                    domain::PurgeStandardResponses};

// The table, id and text columns of kinds 1-5, in kind order.
const CColumnList kTables{"Tickets", "InboundMessages", "OutboundMessages", "Contacts",
                          "StandardResponses"};
const CColumnList kIdColumns{"TicketID", "InboundMessageID", "OutboundMessageID", "ContactID",
                             "StandardResponseID"};
const CColumnList kTextColumns{"Subject", "Subject", "Subject", "Name", "Subject"};

CSqlBuilder KindSlots(int kind) {
    CSqlBuilder slots;
    slots.Column("table", kTables, kind - 1)
        .Column("id", kIdColumns, kind - 1)
        .Column("text", kTextColumns, kind - 1);
    return slots;
}
CSqlBuilder KindSlots(int kind, IdSpan ids) {
    CSqlBuilder slots = KindSlots(kind);
    slots.Placeholders("ids", ids.size());
    return slots;
}

// Ids of the batch that are in the trash of the kind.
std::vector<int> TrashedOf(CODBCConn& db, int kind, const std::vector<int>& batch) {
    const IdSpan ids(batch);
    std::vector<int> trashed;
    for (int32_t id : kTrashedOf.All(db, KindSlots(kind, ids), ids)) trashed.push_back(id);
    return trashed;
}

void Destroy(CODBCConn& db, int kind, const std::vector<int>& trashed) {
    if (trashed.empty()) return;
    // The purge of a ticket also takes its note attachments and whatever messages it still
    // holds, so no link row, file or message is left pointing at a ticket that is gone.
    CORVString ids(domain::JoinIds(trashed).c_str());
    kPurges[kind](ids, db);
}

// What is destroyed is chosen in the transaction that destroys it, from one snapshot of the
// trash: an item taken out of the trash after the page was shown, or while its id was being read,
// stays, on any front end.
void DestroySelected(CODBCConn& db, int kind, const std::string& text) {
    CDbTransaction transaction(db, TransactionReads::Snapshot);
    CORVString ids(text.c_str());
    std::vector<int> batch, trashed;
    while (domain::NextIdBatch(ids, batch))
        for (int id : TrashedOf(db, kind, batch)) trashed.push_back(id);
    Destroy(db, kind, trashed);
    transaction.Commit();
}

void DestroyAllOf(CODBCConn& db, int kind, int agentFilter) {
    std::vector<int> trashed;
    for (int32_t id : kAllTrashed.All(db, KindSlots(kind), agentFilter, agentFilter))
        trashed.push_back(id);
    Destroy(db, kind, trashed);
}

void DestroyAll(CODBCConn& db, int kind, int agentFilter) {
    CDbTransaction transaction(db, TransactionReads::Snapshot);
    if (kind == kTickets) {
        // Messages trashed on their own go too, whatever ticket they belong to.
        DestroyAllOf(db, kInbound, agentFilter);
        DestroyAllOf(db, kOutbound, agentFilter);
    }
    DestroyAllOf(db, kind, agentFilter);
    transaction.Commit();
}

}  // namespace

int CTrash::Run(PageEntry_t&) {
    const ViewForm view = kViewForm.Read(*m_request);
    m_kind = view.kind.value_or(m_kind);
    m_agentFilter = view.agent.value_or(m_agentFilter);
    if (m_kind < 1 || m_kind > kKindLast) {
        CORVString text;
        text.Format("The ItemType (%d) is invalid", m_kind);
        ORV_THROW(kErrInvalid, text, 1, "");
    }

    static const CActionMap<CTrash> kActions{
        {"restore_selected", &CTrash::RestoreChosen},
        {"destroy_selected", &CTrash::DestroyChosen},
        {"destroy_all", &CTrash::Empty},
    };
    kActions.Dispatch(*this, kActionForm.Read(*m_request).action);

    WriteSummary();
    WriteList();
    WriteAgents();
    return 0;
}

std::string CTrash::ChosenIds() {
    const std::string ids = kSelectionForm.Read(*m_request).ids;
    // A damaged list is refused whole before anything is restored or destroyed.
    ParseFormIdList(ids, "IDCOLLECTION");
    return ids;
}

void CTrash::RestoreChosen() {
    RestoreSelected(ChosenIds());
}

void CTrash::DestroyChosen() {
    DestroySelected(Db(), m_kind, ChosenIds());
}

void CTrash::Empty() {
    DestroyAll(Db(), m_kind, m_agentFilter);
}

void CTrash::RestoreSelected(const std::string& text) {
    CORVString ids(text.c_str());
    std::vector<int> batch;
    while (domain::NextIdBatch(ids, batch)) {
        switch (m_kind) {
            case kTickets:
                // Each comes back with its trashed messages, and with its history and activity
                // rows.
                for (int id : TrashedOf(Db(), m_kind, batch))
                    domain::CTicket(Actor(), id).Restore();
                break;
            case kInbound:
            case kOutbound:
                // A trashed ticket of theirs comes back as a restored ticket does.
                domain::RestoreMessages(Actor(), m_kind == kInbound, batch);
                break;
            case kContacts:
                for (int id : batch) domain::CContact(Actor(), id).Restore();
                break;
            default: {
                const std::vector<int> trashed = TrashedOf(Db(), m_kind, batch);
                if (!trashed.empty())
                    kRestoreOfKind.Execute(Db(), KindSlots(m_kind, trashed), trashed);
            }
        }
    }
}

void CTrash::WriteSummary() {
    CXMLDocument& doc = PageDoc();
    CXMLScope summary(doc, "Summary");
    summary.Attr("View", m_kind)
        .Attr("ViewName", kKindNames[m_kind])
        .Attr("AgentFilter", m_agentFilter);
    for (int kind = 1; kind <= kKindLast; ++kind)
        CXMLChild(doc, "Item")
            .Attr("ID", kind)
            .Attr("Name", kKindNames[kind])
            .Attr("Count", kCountOfKind.One(Db(), KindSlots(kind)).value_or(0));
}

void CTrash::WriteList() {
    int total = 0;
    for (const AgentCount& row : kCountsByAgent.All(Db(), KindSlots(m_kind))) {
        m_counts[row.agent] += row.count;
        total += row.count;
    }
    m_counts[-1] = total;

    const std::vector<TrashRow> rows =
        FetchPage(kListCount, kList, KindSlots(m_kind), m_agentFilter, m_agentFilter);
    CXMLDocument& doc = PageDoc();
    WritePageInfo();
    for (const TrashRow& row : rows) {
        CXMLScope item(doc, "Item");
        item.Attr("ID", row.id);
        item.Attr("Name", row.text.empty() ? "[No Description]" : row.text);
        if (row.deletedBy <= 0)
            item.Attr("DeletedBy", "SYSTEM");
        else
            AddAgentNameAttrib("DeletedBy", row.deletedBy, "Not Avaliable");
        CORVString when;
        GetDateTimeString(row.deletedTime, &when, true, true);
        item.Attr("DeletedTime", when.c_str());
    }
}

void CTrash::WriteAgents() {
    CListCache& cache = *m_request->m_cache;
    CXMLDocument& doc = PageDoc();
    CXMLScope names(doc, "AgentNames");
    auto add = [&](int id, const char* name) {
        const auto found = m_counts.find(id);
        CXMLChild(doc, "Agent")
            .Attr("ID", id)
            .Attr("Name", name)
            .Attr("Count", found == m_counts.end() ? 0 : found->second);
    };
    add(-1, "-- All --");
    add(0, "-- System --");
    CListReadLock lock(cache.m_AgentIDs.m_Lock);
    for (int32_t id : cache.m_AgentIDs.m_IDs) {
        AgentNameRow_t row;
        if (cache.m_AgentNames.Find(id, row)) add(id, row.Name.c_str());
    }
}
