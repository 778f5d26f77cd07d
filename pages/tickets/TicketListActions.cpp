// The ticket list's actions: delete, take ownership and escalate selected tickets, take the
// oldest waiting tickets of a box, store a view's sort, and mark a ticket read or unread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/ReadMarks.h"
#include "domain/Ticket.h"
#include "domain/TicketBoxViewFns.h"
#include "domain/TicketHistoryFns.h"
#include "domain/TicketReadRule.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/TicketXML.h"
#include "pages/tickets/ListedTicket.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketListActions.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// The items of a ticket that carry read marks of one kind (inbound messages, notes).
struct MarkedItems {
    const CStatement<int32_t(int32_t)>& items;
    const CStatement<int32_t(int32_t, TIMESTAMP_STRUCT)>& itemsSince;
    ReadItem kind;
};
const MarkedItems kMessageMarks{kMessages, kMessagesSince, ReadItem::Message};
const MarkedItems kNoteMarks{kNotes, kNotesSince, ReadItem::Note};

// Sets or clears the agent's mark on the items of the ticket (after the cut-off, when given)
// whose mark differs; changed(item) follows each change.
void Mark(CODBCConn& db, const MarkedItems& marks, int32_t ticket, int32_t agent, bool read,
          const TIMESTAMP_STRUCT* cutoff, const std::function<void(int32_t)>& changed) {
    const std::vector<int32_t> items =
        cutoff ? marks.itemsSince.All(db, ticket, *cutoff) : marks.items.All(db, ticket);
    for (int32_t item : items) {
        if (domain::SetReadMark(db, marks.kind, item, agent, read)) changed(item);
    }
}

// Sorting changes the stored view, no ticket.
const CActionMap<CTicketList> kListActions{{"sort", &CTicketList::SetSort}};
// The actions that change tickets, after which every count is read again. A folder's list
// answers only the delete.
const CActionMap<CTicketList> kSelectedActions{
    {"delete", &CTicketList::DeleteTickets},
    {"takeownership", &CTicketList::TakeOwnership},
    {"escalate", &CTicketList::EscalateTickets},
    {"getoldest", &CTicketList::GetOldest},
};
const CActionMap<CTicketList> kFolderSelectedActions{{"delete", &CTicketList::DeleteTickets}};

}  // namespace

void CTicketList::RunAction(const std::string& action, bool onFolder) {
    if (kListActions.Dispatch(*this, action)) return;
    if (!(onFolder ? kFolderSelectedActions : kSelectedActions).Dispatch(*this, action)) return;
    PageDoc().AddElement("UpdateAllCounts", nullptr, false, true);
    if (m_taken) AddTakenTickets(*this, PageDoc(), *m_taken);
}

void CTicketList::DeleteTickets() {
    ChangeSelectedTickets(m_request, Actor(), SelectedChange::Delete);
}

void CTicketList::TakeOwnership() {
    m_taken = ChangeSelectedTickets(m_request, Actor(), SelectedChange::TakeOwnership);
}

void CTicketList::EscalateTickets() {
    ChangeSelectedTickets(m_request, Actor(), SelectedChange::Escalate);
}

void CTicketList::SetSort() {
    int view = m_viewID;
    if (view <= 0 && m_folderID > 0) view = ResolveFolderView();
    if (view <= 0) return;
    const SortForm sort = kSortForm.Read(*m_request);

    domain::CTBVInfo stored;
    stored.m_TicketBoxViewID = view;
    stored.Query(Db(), SessionAgentID());
    RequireViewChange(stored.m_AgentID);

    kSetSort.Execute(Db(), domain::GetSortColumnIndex(sort.sortBy), sort.ascending, view);
}

void CTicketList::GetOldest() {
    int box = 0;
    if (m_viewID <= 0) {
        box = -m_viewID;
    } else {
        domain::CTBVInfo view;
        view.m_TicketBoxViewID = m_viewID;
        view.Query(Db(), SessionAgentID());
        box = view.m_TicketBoxID;
    }
    RequireAccess(kObjectAgent, SessionAgentID(), kAccessAssign);
    RequireAccess(kObjectTicketBox, box, kAccessChange);
    const int wanted = kOldestForm.Read(*m_request).wanted;
    m_taken.emplace();  // taking none still answers with the list of tickets taken
    if (wanted <= 0) return;

    const CSqlFragment readable = domain::ReadableTickets(domain::WithinBox(SessionReader(), box));
    CSqlBuilder slots;
    slots.Integer("top", wanted).Fragment("readable", readable);
    // The ids are read whole before the first reassignment runs.
    const std::vector<int32_t> ids = kOldest.All(Db(), slots, box, readable.Values());
    for (int ticketId : ids) domain::CTicket(Actor(), ticketId).Reassign(SessionAgentID());
    m_taken->assign(ids.begin(), ids.end());
}

void CTicketList::ReadMarks(bool logIt) {
    const ReadMarkForm form = kReadMarkForm.Read(*m_request);
    const int ticketId = form.ticketId;
    const int read = form.read;
    if (logIt)
        ListLog("CTicketList::Run TicketRead TicketID [%d] Read/Unread [%d]", ticketId, read);
    if (ticketId == 0) return;
    // Marks are written only for tickets the agent may read.
    domain::CTicket(Actor(), ticketId).Query();
    SetInboundMessagesAsRead(ticketId, read);
    SetTicketNotesAsRead(ticketId, read);
}

void CTicketList::SetInboundMessagesAsRead(int ticketID, int read) {
    ListLog("CTicketList::SetInboundMessagesAsRead TicketID [%d] Read/Unread [%d]", ticketID, read);
    const std::optional<TIMESTAMP_STRUCT> cutoff =
        read != 0 ? domain::ReadCutoff(Actor()) : std::nullopt;
    MarkMessages(ticketID, read != 0, cutoff ? &*cutoff : nullptr);
}

void CTicketList::MarkMessages(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff) {
    const int32_t agent = SessionAgentID();
    if (cutoff)
        ListLog("CTicketList::SetInboundMessagesAsRead Using CutOffDate [%0d/%0d/%0d]",
                cutoff->month, cutoff->day, cutoff->year);
    else
        ListLog("CTicketList::SetInboundMessagesAsRead Not Using CutOffDate");
    Mark(Db(), kMessageMarks, ticketID, agent, read, cutoff, [&](int32_t message) {
        ListLog(read ? "CTicketList::SetInboundMessagesAsRead Added InboundMessageRead for "
                       "InboundMessageID [%d] and AgentID [%d]"
                     : "CTicketList::SetInboundMessagesAsRead Removed InboundMessageRead for "
                       "InboundMessageID [%d] and AgentID [%d]",
                message, agent);
        if (const std::optional<int32_t> owner = kMessageTicket.One(Db(), message))
            domain::AddTicketHistoryMessageRead(Db(), agent, *owner, read ? 1 : 0, message);
    });
}

void CTicketList::SetTicketNotesAsRead(int ticketID, int read) {
    const std::optional<TIMESTAMP_STRUCT> cutoff =
        read != 0 ? domain::ReadCutoff(Actor()) : std::nullopt;
    MarkNotes(ticketID, read != 0, cutoff ? &*cutoff : nullptr);
}

void CTicketList::MarkNotes(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff) {
    Mark(Db(), kNoteMarks, ticketID, SessionAgentID(), read, cutoff, [](int32_t) {});
}
