// CMessageList: paged lists of outbound messages of an agent's message views and of the
// administrators' queues, and the actions on the messages ticked in them.
#include "pages/messages/MessageList.h"

#include <sql.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>

#include "db/Statement.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "domain/TicketBoxViewFns.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/messages/MessageList.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers one page of outbound or queued messages after running the action posted with it. Run
// takes one of two paths: a queue number leads to the administrators' queues, otherwise a ticket
// box view is loaded into m_tbv, checked and listed. On both paths the action runs before the
// listing, so the rows show its effect, and it can steer the listing by changing the queue number
// or the sort in m_tbv. Both listings end in WriteRows, which takes one common row type.
long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Log(const char* format, long long a, long long b) {
    CORVString text;
    text.Format(format, a, b);
    TheDebugLog().Write(text.c_str());
}

[[noreturn]] void Fail(int code, unsigned int textId) {
    CORVString text(textId);
    ORV_THROW(code, text.c_str(), 0, "MessageList");
}

using Row = CMessageList::Row;
using QueueRow = CMessageList::QueueRow;

// The statements of queue 0 outbound, 1 inbound, 3 unassigned outbound, any other unassigned
// inbound.
size_t QueueIndex(int queue) {
    // Queue 2 falls to index 3. ListQueue uses the same index for kQueueCounts and kQueueRows, so
    // both tables must keep this order.
    return queue == 0 ? 0 : queue == 1 ? 1 : queue == 3 ? 2 : 3;
}

// The columns a view may be sorted by. Each name NormaliseSort can return is listed here; a new
// one has to be added in both places.
const CColumnList kSortColumns{"Subject",        "PriorityID",  "OutboundMessageStateID",
                               "EmailPrimaryTo", "AttachCount", "EmailDateTime"};

// Copies rows of another type into Row, so each source row type must convert to Row.
template <class From>
std::vector<Row> AsRows(const std::vector<From>& rows) {
    return {rows.begin(), rows.end()};
}

}  // namespace

int CMessageList::Run(PageEntry_t&) {
    const std::string action = ReadAction();
    // The presence of the number selects the queue path, not its value, since 0 is itself a queue.
    // The administrator check comes before the action is run.
    if (const std::optional<int> queue = kQueueSwitch.Read(*m_request).queue) {
        RequireAdmin();
        ListQueue(RunQueueAction(*queue, action));
        return 0;
    }

    // A view id already set on the object wins over the one in the form, which is then not read.
    if (m_handedView != 0)
        m_tbv.m_TicketBoxViewID = m_handedView;
    else
        m_tbv.m_TicketBoxViewID = kViewForm.Read(*m_request).viewId;
    // Loads the view's type, owner and sort; the type check, the personal view check and the
    // listing below all depend on them.
    m_tbv.Query(Db(), SessionAgentID());
    switch (m_tbv.m_TicketBoxViewTypeID) {
        case kViewOutbox:
        case kViewSentItems:
        case kViewDrafts:
        case kViewApprovals:
            break;
        default:
            Fail(kErrInvalid, 5);
    }
    // Has to stay ahead of RunViewAction, so that a refusal comes before any message or the stored
    // sort is changed.
    RequirePersonalViews(m_tbv.m_AgentID);
    RunViewAction(action);
    ListView();
    return 0;
}

std::string CMessageList::ReadAction() {
    return (m_request->IsXMLRequest() ? kXmlActionForm : kActionForm).Read(*m_request).action;
}

std::vector<int> CMessageList::SelectedIds() {
    return kSelectionForm.Read(*m_request).ids;
}

void CMessageList::AddRefresh() {
    CXMLChild(PageDoc(), "Refresh");
}

int CMessageList::RunQueueAction(int queue, const std::string& action) {
    // Each action is given the queue shown and leaves in it the queue to list next.
    static const CActionMap<CMessageList, int&> kActions{
        {"remove", &CMessageList::RemoveFromQueue},    {"revoke", &CMessageList::RevokeQueued},
        {"queueit", &CMessageList::QueueInbound},      {"delete", &CMessageList::DeleteQueued},
        {"deleteAll", &CMessageList::DeleteAllQueued},
    };
    kActions.Dispatch(*this, action, queue);
    // The action had queue by reference, so this may differ from the number posted: "delete" on
    // queue 0 returns 3, while on queue 2 it returns 2.
    return queue;
}

void CMessageList::RemoveFromQueue(int& queue) {
    for (int id : SelectedIds())
        (queue != 0 ? domain::RemoveFromInboundQueue : domain::RemoveFromOutboundQueue)(Db(), id);
}

void CMessageList::RevokeQueued(int& queue) {
    ForEachOutbound(SelectedIds(), &domain::COutboundMessage::Revoke);
    queue = 0;
}

void CMessageList::QueueInbound(int& queue) {
    for (int id : SelectedIds()) domain::QueueInboundMessage(Db(), id);
    queue = 1;
}

void CMessageList::DeleteQueued(int& queue) {
    if (queue != 2) {
        // ForEachOutbound adds the "Refresh" element itself; the inbound branch below has to do so
        // on its own, under the same condition that something was selected.
        ForEachOutbound(SelectedIds(), &domain::COutboundMessage::DeleteFromList);
        queue = 3;
        return;
    }
    const std::vector<int> ids = SelectedIds();
    for (int id : ids) domain::CInboundMessage(Actor(), id).Delete();
    if (!ids.empty()) AddRefresh();
}

void CMessageList::DeleteAllQueued(int& queue) {
    if (queue == 2) {
        // No ids come back from this call, so "Refresh" is written even when there was nothing to
        // delete.
        domain::CInboundMessage::DeleteUnassigned(Actor());
        AddRefresh();
        return;
    }
    // The ids are read in full before the first delete, so the deletes cannot disturb the reading.
    ForEachOutbound(kUnassignedOutboundIds.All(Db()), &domain::COutboundMessage::DeleteFromList);
    queue = 3;
}

void CMessageList::RunViewAction(const std::string& action) {
    static const CActionMap<CMessageList> kActions{
        {"sort", &CMessageList::SortView},         {"delete", &CMessageList::DeleteSelected},
        {"revoke", &CMessageList::RevokeSelected}, {"release", &CMessageList::ReleaseSelected},
        {"return", &CMessageList::ReturnSelected},
    };
    kActions.Dispatch(*this, action);
}

void CMessageList::SortView() {
    const SortForm sort = (m_request->IsXMLRequest() ? kXmlSortForm : kSortForm).Read(*m_request);
    // Stored in m_tbv as well as in the database, because ListView sorts by m_tbv later in the
    // same request.
    m_tbv.m_SortField = domain::GetSortColumnIndex(sort.sortBy);
    m_tbv.m_SortAscending = sort.ascending ? 1 : 0;
    // Saves the field as chosen; NormaliseSort runs later and changes only the copy in memory. A
    // view sorted by contact thus stays stored as contact though it is listed by recipient.
    kSaveSort.Execute(Db(), m_tbv.m_SortField, m_tbv.m_SortAscending != 0, m_tbv.m_TicketBoxViewID);
}

void CMessageList::DeleteSelected() {
    ForEachOutbound(SelectedIds(), &domain::COutboundMessage::Delete);
}

void CMessageList::RevokeSelected() {
    ForEachOutbound(SelectedIds(), &domain::COutboundMessage::Revoke);
}

void CMessageList::ReleaseSelected() {
    // The note is read once and given to each selected message. The lambda may hold it by
    // reference because ForEachOutbound calls it before returning.
    const std::string note = kNoteForm.Read(*m_request).note;
    ForEachOutbound(SelectedIds(),
                    [&note](domain::COutboundMessage& message) { message.Release(note); });
}

void CMessageList::ReturnSelected() {
    const std::string note = kNoteForm.Read(*m_request).note;
    ForEachOutbound(SelectedIds(),
                    [&note](domain::COutboundMessage& message) { message.Return(note); });
}

void CMessageList::ForEachOutbound(
    const std::vector<int>& ids, const std::function<void(domain::COutboundMessage&)>& operation) {
    // The messages are handled one by one in the order given. If an operation throws, the
    // remaining ids are not touched and no "Refresh" is written; an empty selection writes none
    // either.
    for (int id : ids) {
        domain::COutboundMessage message(Actor(), id);
        operation(message);
    }
    if (!ids.empty()) AddRefresh();
}

// Works in two steps: the first settles field and direction in the caller's variables, the second
// picks the column. An unknown field becomes date, newest first, whatever direction was asked.
// Contact becomes kSortTo and keeps its direction, giving EmailPrimaryTo. Ticket box, agent and
// from pass the first step unchanged and are ordered by EmailDateTime.
const char* CMessageList::NormaliseSort(int& sortField, unsigned char& ascending) {
    switch (sortField) {
        case kSortContact:  // a message's contact is whom it went to
            sortField = kSortTo;
            break;
        case kSortSubject:
        case kSortDate:
        case kSortPriority:
        case kSortState:
        case kSortTo:
        case kSortAttachCount:
        case kSortTicketBox:
        case kSortAgent:
        case kSortFrom:
            break;
        default:
            sortField = kSortDate;
            ascending = 0;
    }
    switch (sortField) {
        case kSortSubject:
            return "Subject";
        case kSortPriority:
            return "PriorityID";
        case kSortState:
            return "OutboundMessageStateID";
        case kSortTo:
            return "EmailPrimaryTo";
        case kSortAttachCount:
            return "AttachCount";
        default:
            return "EmailDateTime";
    }
}

void CMessageList::ListView() {
    const auto start = Clock::now();
    // The count is set before WritePageInfo and before FirstRow is used below, as both concern the
    // page within the whole list.
    SetItemCount(m_tbv.GetCount(Db(), 0, SessionReader()));
    WritePageInfo();

    int field = m_tbv.m_SortField;
    unsigned char ascending = m_tbv.m_SortAscending;
    const char* column = NormaliseSort(field, ascending);
    m_tbv.m_SortField = field;
    m_tbv.m_SortAscending = ascending;

    CXMLDocument& doc = PageDoc();
    {
        CXMLScope list(doc, "TicketBoxItemList");
        list.Attr("TicketBoxView", m_tbv.m_TicketBoxViewID)
            .Attr("SortBy", domain::GetSortColumnName(field))
            .Attr("SortAscending", ascending ? 1 : 0);
        AddAgentNameAttrib("Agent", m_tbv.m_AgentID, "");
        list.Attr("TypeID", m_tbv.m_TicketBoxViewTypeID);
        AddTicketBoxViewTypeAttrib("TicketBoxName", m_tbv.m_TicketBoxViewTypeID);

        const int type = m_tbv.m_TicketBoxViewTypeID;
        const bool approvals = type == kViewApprovals;
        const int32_t agent = m_tbv.m_AgentID;
        CSqlFragment mine;
        // kAwaitingApproval is given the agent twice and the other conditions once; the number of
        // values must match the placeholders of the chosen text.
        if (approvals)
            mine.Add(kAwaitingApproval, agent, agent);
        else
            mine.Add(type == kViewOutbox      ? kOwnOutbox
                     : type == kViewSentItems ? kOwnSent
                                              : kOwnDrafts,
                     agent);
        // Restricts the rows by the same reader that GetCount was given above, so a change to one
        // has to be matched in the other or the paging drifts from the rows.
        const CSqlFragment readable =
            domain::ReadableOfTicket(SessionReader(), "OutboundMessages.TicketID");
        CSqlBuilder slots;
        // The slot takes the number of rows to skip: a first row of 26 gives 25.
        slots.Integer("first", FirstRow() - 1)
            .Integer("count", SessionRowsPerPage())
            .Column("sort", kSortColumns, column)
            .Text("dir", ascending ? SqlText("ASC") : SqlText("DESC"))
            .Fragment("mine", mine)
            .Fragment("readable", readable);
        // The values are bound by position, so those of mine must come before those of readable,
        // in the order the two fragments have in the statement.
        WriteRows(AsRows(kView.All(Db(), slots, mine.Values(), readable.Values())), approvals);
    }
    Log("CMessageList::ListView TicketBoxViewID: %lld - Elapsed: %lld", m_tbv.m_TicketBoxViewID,
        MillisSince(start));
}

void CMessageList::ListQueue(int queue) {
    const auto start = Clock::now();
    const size_t index = QueueIndex(queue);
    // Fetched before the page information is written, as in ListView, where the count also comes
    // first.
    const std::vector<QueueRow> rows = FetchPage(kQueueCounts[index], kQueueRows[index], {});
    WritePageInfo();
    {
        CXMLScope list(PageDoc(), "TicketBoxItemList");
        list.Attr("QueueID", queue);
        WriteRows(AsRows(rows), false);
    }
    Log("CMessageList::ListQueue Queue: %lld - Elapsed: %lld", queue, MillisSince(start));
}

void CMessageList::WriteRows(const std::vector<Row>& rows, bool approvals) {
    CXMLDocument& doc = PageDoc();
    for (const Row& row : rows) {
        CXMLScope item(doc, "Item");
        const std::string subject = row.subject.empty() ? "[No Subject]" : row.subject;
        // Stays empty for a message without a date, so "Date" is still written, with no text.
        CORVString date;
        if (row.date) GetDateTimeString(&*row.date, sizeof *row.date, &date, true, true);
        item.Attr("ID", row.id)
            .Attr("TicketID", row.ticketId)
            .Attr("Subject", subject)
            .Attr("Date", date.c_str())
            .Attr("To", row.to)
            .Attr("State", row.state);
        // This helper and the similar ones below are given no element, so they must be called
        // while item is the open one.
        AddOutboundMsgStateAttrib("StateName", row.state);
        item.Attr("Prority", row.priority);
        AddTicketPriorityAttrib("PriorityName", row.priority);
        item.Attr("AttachCount", row.attachCount).Attr("From", row.from);
        // Only the approvals list names an agent on each row; in the other views the agent is
        // already on the list element.
        if (approvals) AddAgentNameAttrib("AgentName", row.agentId, "");
        AddTicketBoxNameAttrib("TBName", row.ticketBoxId);
        item.Attr("NoteCount", row.noteCount);
    }
}
