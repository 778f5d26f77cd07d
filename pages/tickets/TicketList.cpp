// The ticket list: finds the view a request names, pages through its tickets by id first and
// reads the expensive per-ticket values (counts, list date, unread counts, custom fields) only
// for the tickets of the page.
#include "pages/tickets/TicketList.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/ODBCConn.h"
#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/Ticket.h"
#include "domain/TicketBoxViewFns.h"
#include "domain/TicketReadRule.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorCodes.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/TicketXML.h"
#include "pages/messages/MessageList.h"
#include "pages/tickets/ListedTicket.h"
#include "pages/tickets/TicketList.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/ISAPIThread.h"
#include "runtime/PageMap.h"
#include "runtime/PageVariants.h"
#include "runtime/SessionManager.h"

namespace {

// Answers a request for a ticket list: it settles which stored view, folder or single box is
// meant, then writes the page's XML. Run dispatches to ListTicketBoxView or ListTicketBox, which
// fill m_tbv, and both end in List unless the view holds something other than tickets. List
// depends on its order of steps: the sort is corrected first, then the order text is built, access
// is checked, the rows are counted, the page is chosen and only then are the tickets read.
// BuildFilter and m_orderBy serve both the search for a ticket's page and the page itself, so the
// two must keep agreeing on which tickets are listed and in what order.
constexpr unsigned kTextChangedElsewhere = 5;

using Clock = std::chrono::steady_clock;

// Being noreturn, it lets callers test an optional, call this on failure and use the value on the
// next line without another branch.
[[noreturn]] void FailChanged() {
    ORV_THROW(kErrInvalid, CORVString(kTextChangedElsewhere), 1, "");
}

// The view's switches of the URL, by their column.
const CColumnList kShowColumns{"ShowOwnedItems", "ShowClosedItems"};

// What a view's sort field orders by: the column of the list's order, and the stored column a
// ticket's position is counted over, as the view's row and as the ticket's own row. The counts
// and the ticket id alone order by no stored column (hasKey false). A field without a row orders
// by date.
struct SortOrder {
    // The field is the sort number stored in a view; SortOrderOf searches by it, so the order of
    // the rows in the table doesn't matter.
    int field;
    SqlText order;
    bool hasKey;
    SqlText key, ownKey;
};
// A new sort field needs its row here with order, key and ownKey naming the same column. If they
// differ, TicketPosition counts over another order than the list shows and opens the wrong page.
constexpr SortOrder kSortOrders[] = {
    {kSortSubject, "Tickets.Subject", true, "Tickets.Subject", "T.Subject"},
    {kSortContact, "Contacts", true, "Tickets.Contacts", "T.Contacts"},
    {kSortDate, "OpenTimeStamp", true, "Tickets.OpenTimeStamp", "T.OpenTimeStamp"},
    {kSortPriority, "Tickets.PriorityID", true, "Tickets.PriorityID", "T.PriorityID"},
    {kSortState, "TicketStateID", true, "Tickets.TicketStateID", "T.TicketStateID"},
    {kSortTo, "OpenTimeStamp", true, "Tickets.OpenTimeStamp", "T.OpenTimeStamp"},
    {kSortOwner, "OwnerID", true, "Tickets.OwnerID", "T.OwnerID"},
    {kSortMsgCount, "MsgCount", false, "", ""},
    {kSortAttachCount, "OpenTimeStamp", true, "Tickets.OpenTimeStamp", "T.OpenTimeStamp"},
    {kSortTicketBox, "TicketBoxID", true, "Tickets.TicketBoxID", "T.TicketBoxID"},
    {kSortTicketId, "Tickets.TicketID", false, "", ""},
    {kSortNoteCount, "NoteCount", false, "", ""},
    {kSortCategory, "Tickets.TicketCategoryID", true, "Tickets.TicketCategoryID",
     "T.TicketCategoryID"},
};
const SortOrder& SortOrderOf(int sortField) {
    for (const SortOrder& order : kSortOrders)
        if (order.field == sortField) return order;
    // The recursion ends after one step because kSortDate has a row in the table. Removing that
    // row would make an unknown field recurse without end.
    return SortOrderOf(kSortDate);
}

// The date a ticket is listed with, by SP_TICKET_LIST_DATE.
SqlText ListDateColumn(int mode) {
    // Mode 1 gives the reopened date and 2 the received date. Any other number, including the 0
    // that atoi makes of unreadable text, gives the opened date.
    return mode == 1 ? kReopenedDate : mode == 2 ? kReceivedDate : kOpenedDate;
}

}  // namespace

CTicketList::CTicketList(CISAPIData* request) : CPagedList(request) {}

CTicketList::~CTicketList() = default;

// Mark requests are answered first and return without a list. Otherwise a view id in the form
// takes precedence over a folder id, and the action runs before the listing, so the list is read
// after the action has had its effect.
int CTicketList::Run(PageEntry_t& entry) {
    TheDebugLog().Write("CTicketList::Run - Entering");
    // The destructor writes the closing log line on every return below, and also when an exception
    // unwinds through Run.
    struct Leaving {
        ~Leaving() { TheDebugLog().Write("CTicketList::Run - Leaving"); }
    } leaving;

    if (entry.variant.As<variants::TicketList>() == variants::TicketList::MarkRead) {
        ReadMarks(true);
        return 0;
    }
    if (kMarkSwitchForm.Read(*m_request).marks) {
        ReadMarks(false);
        return 0;
    }
    const ListForm form = kListForm.Read(*m_request);
    const std::string& action = form.action;

    if (form.viewId) {
        m_viewID = *form.viewId;
        RunAction(action, false);
        // The sign of the view id chooses the kind of list: 12 lists stored view 12, while -12
        // lists ticket box 12 without a stored view.
        if (m_viewID < 0)
            ListTicketBox(-m_viewID);
        else
            ListTicketBoxView(entry);
        return 0;
    }
    m_folderID = kFolderForm.Read(*m_request).folderId;
    RunAction(action, true);
    // A negative folder id asks for the unstored list with box 0. Zero goes to ListTicketBoxView,
    // which falls back to the agent's My Tickets view while the view id is still 0.
    if (m_folderID < 0)
        ListTicketBox(0);
    else
        ListTicketBoxView(entry);
    return 0;
}

// Finds the view a folder hangs under. The form may name the agent whose folder it is; without one
// the session's agent is used. A folder that isn't found for that agent ends the request.
int CTicketList::ResolveFolderView() {
    AgentForm agent{SessionAgentID()};
    kAgentForm.ReadInto(*m_request, agent);
    const std::optional<int32_t> parent = kFolderParent.One(Db(), m_folderID, agent.agentId);
    if (!parent) FailChanged();
    return *parent;
}

// Agents may change their own views freely; for another agent's view the change right on that
// agent is required.
void CTicketList::RequireViewChange(int ownerAgentID) {
    if (ownerAgentID != SessionAgentID()) RequireAccess(kObjectAgent, ownerAgentID, kAccessChange);
}

void CTicketList::ListTicketBoxView(PageEntry_t& entry) {
    // The folder is resolved first because it sets the view id; the My Tickets fallback below then
    // applies only when neither a view nor a folder has supplied one.
    if (m_folderID > 0) m_viewID = ResolveFolderView();
    if (m_viewID == 0) {
        const int agent = SessionAgentID();
        const std::optional<int32_t> view = kMyTicketsView.One(Db(), agent, agent, kViewMyTickets);
        if (!view) FailChanged();
        m_viewID = *view;
    }
    m_tbv.m_TicketBoxViewID = m_viewID;
    m_tbv.Query(Db(), SessionAgentID());
    // A view marked to use the defaults has its columns replaced after loading, since the query
    // would otherwise overwrite them.
    if (m_tbv.m_UseDefault) m_tbv.ApplyDefaultColumns();

    if (m_tbv.IsTicketView()) {
        SetShowFlags();
        List();
        return;
    }
    // Views of messages, alerts and notes belong to the message list.
    const auto start = Clock::now();
    // The path is changed before the message list runs, because that page receives the same entry
    // and should be seen under its own name.
    entry.path = "messagelist.orv";
    CMessageList messages(m_request);
    messages.UseView(m_viewID);
    messages.Run(entry);
    ListLog(
        "CTicketList::ListTicketBoxView - MessageList.Run AgentID: %d - TicketBoxViewID: %d - "
        "Elapsed: %lld",
        SessionAgentID(), m_viewID, MillisSince(start));
}

// Applies the show switches of the URL to the loaded view and stores those that differ. The
// members array and kShowColumns are matched by index, so both must keep the same order.
void CTicketList::SetShowFlags() {
    unsigned char* members[2] = {&m_tbv.m_ShowOwnedItems, &m_tbv.m_ShowClosedItems};
    for (int i = 0; i < 2; ++i) {
        bool value = false;
        if (!m_request->GetURLBool(kShowColumns.At(i), value, true)) continue;
        const unsigned char flag = value ? 1 : 0;
        // An unchanged switch is skipped before the access check, so an agent who may only look at
        // the view can repeat its present setting without being refused.
        if (flag == *members[i]) continue;
        RequireViewChange(m_tbv.m_AgentID);
        *members[i] = flag;
        CSqlBuilder slots;
        slots.Column("show", kShowColumns, i);
        // The update is by view id; no row changed means the view was deleted after it was loaded,
        // so the request fails instead of listing a view that is gone.
        if (kSetShow.Execute(Db(), slots, value, m_tbv.m_TicketBoxViewID) == 0)
            ORV_THROW(kErrInvalid, CORVString("The TicketBox view no longer exists"), 1, "");
    }
}

// Lists a box that has no view row behind it. m_unstored must be set before List, which uses it to
// choose where the get-oldest rule comes from and to report the sort as -1.
void CTicketList::ListTicketBox(int ticketBoxID) {
    m_unstored = true;
    m_tbv.m_TicketBoxViewID = m_viewID;
    m_tbv.SetUnstoredTicketBox(ticketBoxID, SessionAgentID());
    List();
}

// Besides returning the name it corrects the sort field in m_tbv, so it has to run before
// BuildOrderBy and TicketPosition read that field. The correction stays in memory.
const char* CTicketList::GetSortName() {
    int& field = m_tbv.m_SortField;
    if (field == kSortTo) field = kSortContact;
    // These fields can't order this list and fall back to date, oldest first. A stored field of
    // -1, for instance, becomes kSortDate with ascending set to 1, whatever direction was stored.
    // The kSortTo case above keeps its direction.
    if (field == kSortAttachCount || field < 0 || field > kSortCategory) {
        field = kSortDate;
        m_tbv.m_SortAscending = 1;
    }
    return domain::GetSortColumnName(field);
}

// The ticket id follows the sort column as tie-breaker, in the same direction, so tickets with
// equal keys keep a fixed order from page to page. Sorting by ticket id needs no second column.
CSqlFragment CTicketList::BuildOrderBy() const {
    const bool ascending = m_tbv.m_SortAscending != 0;
    const int field = m_tbv.m_SortField;
    CSqlFragment order;
    if (field == kSortTicketId) return order.Add(ascending ? kByIdAscending : kByIdDescending);
    return order.Add(SortOrderOf(field).order)
        .Add(ascending ? kThenIdAscending : kThenIdDescending);
}

CSqlFragment CTicketList::BuildFilter() {
    // The values go in as parameters: every view of one shape runs the same text, which the
    // connection keeps prepared.
    const bool oneBox = m_tbv.m_TicketBoxViewTypeID == kViewTicketBox;
    // The readable-tickets rule is the base and the view's conditions are added to it, so no view
    // setting can widen the list beyond what the session's agent may read. For a box view the rule
    // is narrowed to that box.
    CSqlFragment filter = domain::ReadableTickets(
        oneBox ? domain::WithinBox(SessionReader(), m_tbv.m_TicketBoxID) : SessionReader());
    const bool myTickets = m_tbv.m_TicketBoxViewTypeID == kViewMyTickets;
    if (myTickets) filter.Add(kInFolder, m_folderID);
    if (!m_tbv.m_ShowClosedItems) filter.Add(kOpenOnly);
    if (myTickets) filter.Add(kOwnedBy, m_tbv.m_AgentBoxID);
    if (oneBox) {
        // Hiding owned tickets applies only to a box view; in My Tickets the list is defined by
        // its owner, and the flag has no effect there.
        if (!m_tbv.m_ShowOwnedItems) filter.Add(kUnownedOnly);
        filter.Add(kInBox, m_tbv.m_TicketBoxID);
    }
    return filter;
}

// Fills the slots that the paging statements share. The count column is added only when the list
// sorts by a count, so other sorts don't pay for counting messages or notes of every ticket.
CSqlBuilder CTicketList::PagingSlots(const CSqlFragment& filter) const {
    CSqlBuilder slots;
    slots.Fragment("filter", filter)
        .Fragment("order", m_orderBy)
        .Text("count", !SortsByCount()                      ? SqlText("")
                       : m_tbv.m_SortField == kSortMsgCount ? kMessageCountColumn
                                                            : kNoteCountColumn);
    return slots;
}

// Returns the ticket's one-based place in the whole list, or 0 when the filter leaves it out.
// Except for count sorts it doesn't fetch the list: it counts the tickets that come before this
// one and adds 1.
int CTicketList::TicketPosition(int ticketID, const CSqlFragment& filter) {
    const int field = m_tbv.m_SortField;
    const bool ascending = m_tbv.m_SortAscending != 0;
    const SortOrder& sort = SortOrderOf(field);
    if (SortsByCount()) {
        // Orders by a count made per ticket: walk the list.
        const std::vector<CountedId> ids =
            kViewIdsByCount.All(Db(), PagingSlots(filter), filter.Values());
        for (size_t n = 0; n < ids.size(); ++n)
            if (ids[n].id == ticketID) return static_cast<int>(n) + 1;
        return 0;
    }

    // Listed at all, and where NULL keys sort: first ascending, last descending.
    CSqlFragment keyIsNullColumn;
    // The first query answers two things at once: no row means the ticket isn't listed, and the
    // value says whether its key is NULL. Sorts without a stored key select a constant instead.
    if (sort.hasKey)
        keyIsNullColumn.Add(kKeyIsNullStart).Add(sort.key).Add(kKeyIsNullEnd);
    else
        keyIsNullColumn.Add(kNoKey);
    CSqlBuilder listedSlots;
    listedSlots.Fragment("key", keyIsNullColumn).Fragment("filter", filter);
    const std::optional<int32_t> keyIsNull =
        kPositionListed.One(Db(), listedSlots, ticketID, filter.Values());
    if (!keyIsNull) return 0;

    // The tickets listed before it: the same conditions and the order turned into ranges, one
    // count each, so that every count reads one stretch of the view's index (an OR of them
    // would read the whole view).
    CSqlFragment counts;
    // Adds one complete count with its own copy of the filter, joined to the previous one by a
    // plus. The filter's values are added again with each copy, which is why counts.Values() is
    // passed alone at the end.
    auto range = [&](auto&& condition) {
        counts.Join(kPlus).Add(kCountBeforeStart).Add(filter).Add(kAnd);
        condition();
        counts.Add(kClose);
    };
    auto byId = [&] { counts.Add(ascending ? kIdBelow : kIdAbove, ticketID); };
    auto keyThen = [&](SqlText text) { counts.Add(sort.key).Add(text); };
    auto ownKey = [&] { counts.Add(kOwnKeyStart).Add(sort.ownKey).Add(kOwnKeyEnd, ticketID); };
    // Sorted by ticket id alone, the tickets before this one are simply those with a lower id, or
    // a higher one when descending.
    if (!sort.hasKey) {
        range(byId);
    } else if (*keyIsNull) {
        // Among tickets with a NULL key only the id decides. Descending, the tickets that have a
        // key all come first and are counted as well; ascending, nothing precedes the NULLs.
        range([&] {
            keyThen(kIsNull);
            counts.Add(kAnd);
            byId();
        });
        if (!ascending) range([&] { keyThen(kIsNotNull); });
    } else {
        // Three groups can precede a ticket with a key: keys further forward, equal keys with an
        // id further forward, and, ascending, the NULL keys. With 40 lower keys, 3 equal keys with
        // lower ids and 5 NULLs the result is 48 + 1 = 49.
        range([&] {
            keyThen(ascending ? kBelow : kAbove);
            ownKey();
        });
        range([&] {
            keyThen(kEquals);
            ownKey();
            counts.Add(kAnd);
            byId();
        });
        if (ascending) range([&] { keyThen(kIsNull); });
    }
    CSqlBuilder countSlots;
    countSlots.Fragment("counts", counts);
    const std::optional<int32_t> before = kPositionBefore.One(Db(), countSlots, counts.Values());
    return before ? *before + 1 : 0;
}

// Writes the list for the view in m_tbv, which must be loaded or set up by then. The attributes of
// the list element and the items share one scope that stays open to the end of the method.
void CTicketList::List() {
    CXMLDocument& doc = PageDoc();
    const char* sortName = GetSortName();
    m_orderBy = BuildOrderBy();

    // The right is checked before any ticket is counted or read. A box view needs the view right
    // on its box; the other types go by the agent whose items they show. The level found is also
    // written to the list.
    if (m_tbv.m_TicketBoxViewTypeID == kViewTicketBox)
        m_accessLevel = RequireAccess(kObjectTicketBox, m_tbv.m_TicketBoxID, kAccessView);
    else
        m_accessLevel = RequirePersonalViews(m_tbv.m_AgentBoxID);

    auto start = Clock::now();
    m_getOldestMode = false;
    // In get-oldest mode the agent sees the count but no tickets. The session's setting wins, then
    // the stored view's, and for an unstored list the box's own. My Tickets is exempt.
    if (m_tbv.m_TicketBoxViewTypeID != kViewMyTickets) {
        if (m_request->m_agentSession && m_request->m_agentSession->RequireGetOldest)
            m_getOldestMode = true;
        else if (!m_unstored)
            m_getOldestMode = m_tbv.m_RequireGetOldest != 0;
        else if (m_tbv.m_TicketBoxID > 0)
            m_getOldestMode = kRequireGetOldest.One(Db(), m_tbv.m_TicketBoxID).value_or(0) != 0;
    }

    // The count is made in either mode. Choosing the page has to come before WritePageInfo, or the
    // page written there would differ from the rows read below.
    SetItemCount(m_tbv.GetCount(Db(), m_folderID, SessionReader()));
    if (m_getOldestMode) {
        SetCurrentPage(1);
        m_pageCount = 1;
    } else {
        FindTicketPage();
    }
    ListLog("CTicketList::List - Set Pages TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
            MillisSince(start));
    start = Clock::now();
    WritePageInfo();
    ListLog("CTicketList::List - AddPageXML TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
            MillisSince(start));

    start = Clock::now();
    {
        CXMLScope columns(doc, "CustomColumns");
        for (const CustomColumnRow& column : kCustomColumns.All(Db(), m_tbv.m_TicketBoxViewID))
            CXMLChild(doc, "Column").Attr("TFID", column.id).Attr("Name", column.name);
    }
    ListLog("CTicketList::List - Add TicketBox Custom Fields TicketBoxViewID: %d - Elapsed: %lld",
            m_viewID, MillisSince(start));

    start = Clock::now();
    CXMLScope items(doc, "TicketBoxItemList");
    const int list = items.Element();
    doc.SetAttribute(list, "TicketBoxView", m_viewID);
    doc.SetAttribute(list, "AccessLevel", m_accessLevel);
    doc.SetAttribute(list, "TypeID", m_tbv.m_TicketBoxViewTypeID);
    AddTicketBoxViewTypeAttrib("Type", m_tbv.m_TicketBoxViewTypeID);
    doc.SetAttribute(list, "RequireGetOldest", m_getOldestMode ? 1 : 0);
    // An unstored list reports -1 for both sort values, since there is no view row whose sort they
    // could describe.
    doc.SetAttribute(list, "SortBy", m_unstored ? "-1" : sortName);
    if (m_unstored)
        doc.SetAttribute(list, "SortAscending", "-1");
    else
        doc.SetAttribute(list, "SortAscending", m_tbv.m_SortAscending ? 1 : 0);
    doc.SetAttribute(list, "ShowOwnedItems", m_tbv.m_ShowOwnedItems ? 1 : 0);
    doc.SetAttribute(list, "ShowClosedItems", m_tbv.m_ShowClosedItems ? 1 : 0);
    for (int i = 0; i < domain::CTBVInfo::kShowCount; ++i)
        doc.SetAttribute(list, domain::CTBVInfo::kShowNames[i], m_tbv.m_Show[i] ? 1 : 0);
    std::string agentName;
    // An agent box of 0 means the session's own agent, the same reading as in the test for waiting
    // tickets at the end.
    GetAgentName(m_tbv.m_AgentBoxID != 0 ? m_tbv.m_AgentBoxID : SessionAgentID(), agentName);
    doc.SetAttribute(list, "Agent", agentName);
    // A folder is shown under its own name with its id; otherwise the name comes from the box, or
    // from the view type when the view isn't tied to one box.
    if (m_folderID > 0) {
        doc.SetAttribute(list, "TicketBoxName", kFolderName.One(Db(), m_folderID).value_or(""));
        doc.SetAttribute(list, "customviewid", m_folderID);
        doc.SetAttribute(list, "customagentid", m_tbv.m_AgentBoxID);
    } else {
        if (m_tbv.m_TicketBoxID != 0)
            AddTicketBoxNameAttrib("TicketBoxName", m_tbv.m_TicketBoxID);
        else
            AddTicketBoxViewTypeAttrib("TicketBoxName", m_tbv.m_TicketBoxViewTypeID);
        doc.SetAttribute(list, "TicketBoxID", m_tbv.m_TicketBoxID);
    }
    ListLog("CTicketList::List - Add TicketBox Information TicketBoxViewID: %d - Elapsed: %lld",
            m_viewID, MillisSince(start));

    if (!m_getOldestMode) Query();
    // Only the agent's own, empty My Tickets list outside a folder gets the pointer to a box with
    // tickets. The item scope is still open, so WaitingTickets ends up inside TicketBoxItemList.
    if (ItemCount() == 0 && m_tbv.m_TicketBoxViewTypeID == kViewMyTickets && m_folderID <= 0 &&
        (m_tbv.m_AgentBoxID == 0 || m_tbv.m_AgentBoxID == SessionAgentID()))
        PointAtWaitingTickets();
}

// Names the first box, in the query's order, that has readable tickets and that the agent may
// view, then stops. If there is none, nothing is written.
void CTicketList::PointAtWaitingTickets() {
    const CSqlFragment readable = domain::ReadableTickets(SessionReader());
    CSqlBuilder slots;
    slots.Fragment("readable", readable);
    for (const WaitingBoxRow& row :
         kBoxesWithTickets.All(Db(), slots, SessionAgentID(), readable.Values())) {
        // As the left pane: a box the agent may not view shows him nothing.
        if (GetAccessLevel(kObjectTicketBox, row.boxId) < kAccessView) continue;
        CXMLScope waiting(PageDoc(), "WaitingTickets");
        waiting.Attr("ViewID", row.viewId);
        AddTicketBoxNameAttrib("TicketBoxName", row.boxId);
        return;
    }
}

// Moves to the page holding a given ticket. A page number in the request takes precedence, and a
// ticket that isn't listed leaves the current page as it is.
void CTicketList::FindTicketPage() {
    const FindForm find = kFindForm.Read(*m_request);
    if (find.page) return;
    const std::optional<std::string>& ticketText = find.ticket ? find.ticket : find.ticketId;
    if (!ticketText) return;
    const auto start = Clock::now();
    const int ticket = FirstFormId(*ticketText, "TicketID");

    const int position = TicketPosition(ticket, BuildFilter());
    if (position > 0) {
        const int rows = SessionRowsPerPage();
        // Rounds up to the page: with 25 rows per page, position 25 gives 49 / 25 = 1 and position
        // 26 gives 50 / 25 = 2.
        SetCurrentPage((position + rows - 1) / rows);
    }
    ListLog("CTicketList::FindTicketPage TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
            MillisSince(start));
}

void CTicketList::Query() {
    const auto start = Clock::now();
    GenTicketListXML(BuildFilter());
    ListLog("CTicketList::Query TicketBoxViewID: %d - Elapsed: %lld", m_viewID, MillisSince(start));
}

void CTicketList::GenTicketListXML(const CSqlFragment& filter) {
    auto start = Clock::now();
    std::string dateMode;
    GetServerParameter(SP_TICKET_LIST_DATE, dateMode, "0");
    // The database skips the rows before the page itself.
    const int agent = SessionAgentID();
    UnreadRule rule = m_cutoff.Rule(*this, agent, false);
    // One page can mix tickets of several boxes, so the unread rule goes by each ticket's box
    // here, where GetUnreadCounts is given the mode of its single ticket.
    rule.byBox = true;
    const CSqlFragment unread = UnreadCountColumns(rule);
    CSqlBuilder slots = PagingSlots(filter);
    slots.Text("date", ListDateColumn(std::atoi(dateMode.c_str())))
        .Fragment("unread", unread)
        .Integer("first", FirstRow() - 1)
        .Integer("rows", SessionRowsPerPage());
    const std::vector<ListRow> rows = kPageRows.All(Db(), slots, unread.Values(), filter.Values());
    // An empty page must stop here, because the field query below builds one placeholder per
    // ticket id and would otherwise get an empty list.
    if (rows.empty()) return;
    std::vector<int32_t> boundIds;
    boundIds.reserve(rows.size());
    for (const ListRow& r : rows) boundIds.push_back(r.id);
    ListLog(
        "CTicketList::GenTicketListXML - Got %d Tickets from DB - TicketBoxViewID: %d - "
        "Elapsed: %lld",
        static_cast<int>(rows.size()), m_viewID, MillisSince(start));

    // Custom field values of the whole page are fetched in one query and grouped by ticket, so the
    // loop below needs no field query per row.
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, std::string>>> fields;
    CSqlBuilder fieldSlots;
    fieldSlots.Placeholders("ids", boundIds.size());
    for (FieldValueRow& row : kPageFields.All(Db(), fieldSlots, boundIds))
        fields[row.ticket].emplace_back(row.field, std::move(row.value));

    start = Clock::now();
    CXMLDocument& doc = PageDoc();
    long long total = 0;
    for (const ListRow& r : rows) {
        const auto rowStart = Clock::now();
        Clock::time_point tick2;
        {
            CXMLScope scope(doc, "Item");
            const int item = scope.Element();
            doc.SetAttribute(item, "ID", r.id);
            AddListedSubject(doc, item, r.subject, r.contacts);
            doc.SetAttribute(item, "Date", ListedDate(r.listDate));
            AddListedState(*this, doc, item, r.state, r.useTickler, 0);
            AddTicketStateColorAttrib("HtmlColor", r.state);
            doc.SetAttribute(item, "TicketCategory", r.category);
            AddTicketCategoryAttrib("TicketCategoryName", r.category);
            doc.SetAttribute(item, "Priority", r.priority);
            AddTicketPriorityAttrib("PriorityName", r.priority);
            // The owner is left out in My Tickets and the box in a box view, where each would
            // repeat the same value on every row.
            if (m_tbv.m_TicketBoxViewTypeID != kViewMyTickets)
                doc.SetAttribute(item, "Owner", ListedOwner(*this, r.owner));
            if (m_tbv.m_TicketBoxViewTypeID != kViewTicketBox)
                AddTicketBoxNameAttrib("TicketBox", r.box);
            // A lock held by the session's own agent is written as 0, like no lock, so only locks
            // of others show.
            doc.SetAttribute(item, "LockedBy", r.lockedBy == agent ? 0 : r.lockedBy);
            doc.SetAttribute(item, "MsgCount", r.msgCount);
            doc.SetAttribute(item, "NoteCount", r.noteCount);
            doc.SetAttribute(item, "UnreadMode", r.unreadMode);
            tick2 = Clock::now();
            AddUnreadAttributes(doc, item, r.unreadMessages, r.unreadNotes);
            AddListedAccessLevel(*this, doc, item, r.box);
        }
        const auto tick3 = Clock::now();
        Clock::time_point tick4;
        {
            // The fields' element is written after Item has closed, as its sibling, and also when
            // the ticket has no values. Each Field therefore carries the ticket id itself.
            CXMLScope ticketFields(doc, "TicketFields");
            tick4 = Clock::now();
            if (auto it = fields.find(r.id); it != fields.end())
                for (const auto& [fieldID, value] : it->second)
                    CXMLChild(doc, "Field")
                        .Attr("TID", r.id)
                        .Attr("TFID", fieldID)
                        .Attr("DataValue", value);
        }
        const auto end = Clock::now();
        auto ms = [](Clock::time_point a, Clock::time_point b) -> long long {
            return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
        };
        // Each row's time is cut to whole milliseconds before it is added, so ten rows of 0.9 ms
        // add up to 0. The total can be well below the elapsed time logged beside it.
        total += ms(rowStart, end);
        ListLog(
            "CTicketList::GenTicketListXML for TicketID: %d - TicketBoxViewID: %d - Tick2: "
            "%lld - Tick3: %lld - Tick4: %lld - Tick5: %lld - TickTot: %lld",
            r.id, m_viewID, ms(rowStart, tick2), ms(tick2, tick3), ms(tick3, tick4), ms(tick4, end),
            ms(rowStart, end));
    }
    ListLog("CTicketList::GenTicketListXML TicketBoxViewID: %d - Elapsed: %lld - Tot: %lld",
            m_viewID, MillisSince(start), total);
}

void CTicketList::GetUnreadCounts(int ticketID, int unreadMode, int& unreadMessages,
                                  int& unreadNotes) {
    CountUnreadItems(Db(), ticketID, m_cutoff.Rule(*this, SessionAgentID(), unreadMode != 0),
                     unreadMessages, unreadNotes);
}
