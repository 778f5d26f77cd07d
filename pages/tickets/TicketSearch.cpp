// The ticket search: criteria from the URL become one statement with every value bound, limited
// to the boxes the agent may view; the found tickets can be deleted, restored, unlocked, taken
// over or escalated.
#include "pages/tickets/TicketSearch.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "db/ODBCConn.h"
#include "db/SqlFragment.h"
#include "db/Statement.h"
#include "domain/Ticket.h"
#include "domain/TicketReadRule.h"
#include "foundation/DateFns.h"
#include "foundation/ORVString.h"
#include "foundation/XMLScope.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ActionMap.h"
#include "pages/framework/ServerParameters.h"
#include "pages/framework/TicketXML.h"
#include "pages/framework/UnreadCounts.h"
#include "pages/tickets/ListedTicket.h"
#include "pages/tickets/SearchConditions.h"
#include "pages/tickets/TicketSearch.sql.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"

namespace {

// The sort choices by their number; numbers outside the list sort by date.
const CColumnList kSortColumns{
    "T.Contacts", "T.DateCreated", "T.Subject", "TicketBoxes.Name", "TicketCategories.Description",
    "T.TicketID", "T.PriorityID",  "T.Contacts"};

// The date a ticket is listed with, by SP_TICKET_LIST_DATE.
SqlText ListDateColumn(int mode) {
    return mode == 1 ? kReopenedDate : mode == 2 ? kReceivedDate : kOpenedDate;
}

const CActionMap<CTicketSearch> kSearchActions{{"search", &CTicketSearch::SearchPosted}};
// The actions on the ticked tickets, after which every count is read again.
const CActionMap<CTicketSearch> kSelectedActions{
    {"delete", &CTicketSearch::DeleteTickets},     {"restore", &CTicketSearch::RestoreTickets},
    {"unlock", &CTicketSearch::UnlockTickets},     {"takeownership", &CTicketSearch::TakeOwnership},
    {"escalate", &CTicketSearch::EscalateTickets},
};

// A date range switched on takes its whole days, from the start of the first to the end of the
// last.
void ReadDateRange(const CISAPIData& request, bool use, const CFormFields<DateTexts>& dates,
                   SearchCriteria::DateRange& range) {
    range.use = use;
    if (!range.use) return;
    const DateTexts texts = dates.Read(request);
    CORVString(texts.start).GetDate(range.start);
    CORVString(texts.end).GetDate(range.end);
    range.start.hour = range.start.minute = range.start.second = 0;
    range.start.fraction = 0;
    range.end.hour = 23;
    range.end.minute = 59;
    range.end.second = 59;
    range.end.fraction = 0;
}

}  // namespace

int CTicketSearch::Run(PageEntry_t&) {
    // The form's values win over the URL's.
    const SearchForm form = kSearchForm.Read(*m_request);
    m_msgID = form.msgId.value_or(m_msgID);
    if (m_msgID > 0) {
        m_msgType = kMessageTypeForm.Read(*m_request).type;
        m_inbound = m_msgType == "inbound";
    }
    m_hasMergeID = form.mergeId.has_value();
    if (form.mergeId) m_mergeID = *form.mergeId;
    const std::string& action = form.action;

    CXMLDocument& doc = PageDoc();
    if (!kSearchActions.Dispatch(*this, action)) {
        if (kSelectedActions.Dispatch(*this, action)) {
            doc.AddElement("UpdateAllCounts", nullptr, false, true);
            doc.AddElement("Refresh", nullptr, false, true);
            if (m_taken) AddTakenTickets(*this, doc, *m_taken);
        } else {
            ShowForm();
        }
    }

    if (m_msgID > 0)
        CXMLChild(doc, "ChangeTicket").Attr("MsgID", m_msgID).Attr("MsgType", m_msgType);
    if (m_hasMergeID) CXMLChild(doc, "MergeTicket").Attr("MergeID", m_mergeID);
    return 0;
}

void CTicketSearch::SearchPosted() {
    ReadCriteria();
    Search();
}

void CTicketSearch::ReadCriteria() {
    CISAPIData& r = *m_request;
    m_criteria = kCriteria.Read(r);
    const DateSwitches switches = kDateSwitches.Read(r);
    ReadDateRange(r, switches.created, kCreatedDates, m_criteria.created);
    ReadDateRange(r, switches.opened, kOpenedDates, m_criteria.opened);
    ReadDateRange(r, switches.emailed, kEmailedDates, m_criteria.emailed);
    m_criteria.movedMessage = m_msgID;
    m_criteria.movedInbound = m_inbound;
    const CAgentSession* session = m_request->m_agentSession;
    if (session && session->RequireGetOldest) {
        // An agent who may only take the oldest tickets finds his own alone, unless the help
        // desk lets him search every owner's.
        std::string allowed;
        GetServerParameter(SP_ENABLE_GET_OLDEST_SEARCH, allowed, "0");
        m_criteria.ownerID = std::atoi(allowed.c_str()) == 0 ? SessionAgentID() : -1;
    }
    m_maxLines = ReadMaxLines(true, m_maxLines);
    const SortForm sort = kSortForm.Read(r);
    m_sortBy = sort.sortBy.value_or(m_sortBy);
    m_sortAscending = sort.ascending.value_or(m_sortAscending);
    // The configured time-out is the longest a search may run: the URL may only shorten it, so
    // no request can hold a worker and the database on an endless LIKE scan.
    m_timeout = LoadTimeout();
    const int asked = sort.timeout;
    if (asked >= 1 && asked < m_timeout) m_timeout = asked;
}

int CTicketSearch::LoadTimeout() {
    std::string value;
    GetServerParameter(SP_DB_TIMEOUT, value, "60");
    const int seconds = std::atoi(value.c_str());
    return seconds > 0 ? seconds : 60;
}

void CTicketSearch::Search() {
    CXMLDocument& doc = PageDoc();
    std::optional<CXMLScope> list(std::in_place, doc, "TicketBoxItemList");
    list->Attr("Type", "Search")
        .Attr("SortBy", m_sortBy)
        .Attr("SortAscending", m_sortAscending)
        .Attr("RequireGetOldest", "0");

    CSearchConditions conditions(Db(), m_criteria, SessionAgentID(), m_maxLines);
    const CSqlFragment readable =
        domain::ReadableTickets(SessionReader(), {"T.TicketBoxID", "T.TicketCategoryID"});
    std::string dateMode;
    GetServerParameter(SP_TICKET_LIST_DATE, dateMode, "0");
    const int sortBy =
        m_sortBy >= 0 && m_sortBy < static_cast<int>(kSortColumns.Size()) ? m_sortBy : 1;
    // The WHERE clause of the criteria with the read rule, and the first top tickets it finds.
    auto whereOf = [&](CSearchConditions& search) {
        const CSqlFragment where = search.Where();
        CSqlFragment clause;
        if (!where.Empty()) clause.Add(kWhereClause).Add(where);
        if (!readable.Empty()) clause.Add(where.Empty() ? kWhereAll : SqlText("")).Add(readable);
        return clause;
    };
    auto find = [&](const CSqlFragment& clause, int top) {
        CSqlBuilder slots;
        slots.Integer("top", top)
            .Text("tickets",
                  Db().GetDialect() == SqlDialect::PostgreSQL ? kTicketsAlone : kTicketsJoined)
            .Text("date", ListDateColumn(std::atoi(dateMode.c_str())))
            .Text("live", m_criteria.LiveMessagesOnly() ? kLiveMessages : SqlText(""))
            .Fragment("where", clause)
            .Column("sort", kSortColumns, sortBy)
            .Text("dir", m_sortAscending == 0 ? kDescending : SqlText(""))
            .Timeout(m_timeout);
        return kSearch.All(Db(), slots, clause.Values());
    };
    // A number in the search box lists its ticket first, before the texts that hold it: the
    // ticket by its key, then the search.
    std::vector<SearchRow> numbered;
    if (const std::optional<SearchCriteria> ticket = m_criteria.QuickTicketCriteria()) {
        CSearchConditions byNumber(Db(), *ticket, SessionAgentID(), 1);
        numbered = find(whereOf(byNumber), 1);
    }
    const CSqlFragment clause = whereOf(conditions);
    std::vector<SearchRow> rows = find(clause, m_maxLines + 1);
    if (!numbered.empty()) {
        const int32_t id = numbered.front().id;
        std::erase_if(rows, [id](const SearchRow& r) { return r.id == id; });
        rows.insert(rows.begin(), numbered.front());
    }

    const bool more = static_cast<int>(rows.size()) > m_maxLines;
    if (more) rows.resize(m_maxLines);
    std::vector<int32_t> ids;
    for (const SearchRow& r : rows) ids.push_back(r.id);
    auto unread = CountUnreadItems(Db(), ids, m_cutoff.Rule(*this, SessionAgentID(), false));
    for (const SearchRow& r : rows) {
        CXMLScope scope(doc, "Item");
        const int item = scope.Element();
        doc.SetAttribute(item, "ID", r.id);
        AddTicketBoxNameAttrib("TicketBox", r.box);
        doc.SetAttribute(item, "Owner", ListedOwner(*this, r.owner));
        AddListedSubject(doc, item, r.subject, r.contacts);
        AddListedState(*this, doc, item, r.state, r.useTickler, 7);
        doc.SetAttribute(item, "Priority", r.priority);
        AddTicketPriorityAttrib("PriorityName", r.priority);
        doc.SetAttribute(item, "TicketCategory", r.category);
        AddTicketCategoryAttrib("TicketCategoryName", r.category);
        doc.SetAttribute(item, "Date", ListedDate(r.listDate));
        doc.SetAttribute(item, "DateCreated", ListedDate(r.created));
        doc.SetAttribute(item, "LockedBy", r.lockedBy);
        std::string locker;
        if (r.lockedBy == 0)
            locker = "-- NONE --";
        else
            GetAgentName(r.lockedBy, locker);
        doc.SetAttribute(item, "LockedByName", locker);
        doc.SetAttribute(item, "MsgCount", r.msgCount);
        doc.SetAttribute(item, "NoteCount", r.noteCount);
        doc.SetAttribute(item, "IsDeleted", r.isDeleted ? 1 : 0);
        const auto [unreadMessages, unreadNotes] = unread[r.id];
        AddUnreadAttributes(doc, item, unreadMessages, unreadNotes);
        AddListedAccessLevel(*this, doc, item, r.box);
    }
    list.reset();  // "More" follows the list, outside it
    if (more) {
        CORVString text;
        text.Format("Maxium search result count reached (%d).", m_maxLines);
        // How many there are, so that the page can say how many it leaves out, up to the most
        // one search may list: beyond that the page says "more than" it.
        const CSqlFragment counted = conditions.Where(true);
        CSqlFragment also;
        if (!counted.Empty()) also.Add(kAndAlso).Add(counted);
        also.Add(readable);
        const int found = CountFound(conditions.Found(), also);
        CXMLChild note(doc, "More");
        note.Attr("Description", text.c_str());
        if (found > kMaxSearchLines)
            note.Attr("MoreThan", kMaxSearchLines);
        else
            note.Attr("Count", found);
        note.Attr("Limit", kMaxSearchLines);
    }
}

int CTicketSearch::CountFound(const CSqlFragment& found, const CSqlFragment& conditions) {
    // The values of both slots, in the order of the text: {found} comes first.
    std::vector<SqlValue> values(found.Values().begin(), found.Values().end());
    values.insert(values.end(), conditions.Values().begin(), conditions.Values().end());
    // The rows stop at the bound, so the count costs what those rows cost, however many tickets
    // the help desk holds. Where a ticket came more than once the rows may run out of the bound
    // before the tickets reach it: the count goes on with a larger one.
    for (long long limit = kMaxSearchLines + 1;; limit *= 4) {
        CSqlBuilder slots;
        slots.Integer("limit", limit)
            .Fragment("found", found)
            .Fragment("where", conditions)
            .Timeout(m_timeout);
        const FoundRow row = kSearchCount.One(Db(), slots, values).value_or(FoundRow{});
        if (row.tickets > kMaxSearchLines || row.rows < limit)
            return std::min(row.tickets, kMaxSearchLines + 1);
    }
}

void CTicketSearch::GetUnreadCounts(int ticketID, int& unreadMessages, int& unreadNotes) {
    CountUnreadItems(Db(), ticketID, m_cutoff.Rule(*this, SessionAgentID(), false), unreadMessages,
                     unreadNotes);
}

void CTicketSearch::DeleteTickets() {
    ChangeSelectedTickets(m_request, Actor(), SelectedChange::Delete);
}

void CTicketSearch::TakeOwnership() {
    m_taken = ChangeSelectedTickets(m_request, Actor(), SelectedChange::TakeOwnership);
}

void CTicketSearch::EscalateTickets() {
    ChangeSelectedTickets(m_request, Actor(), SelectedChange::Escalate);
}

void CTicketSearch::UnlockTickets() {
    RequireAdmin();
    ChangeSelectedTickets(m_request, Actor(), SelectedChange::Unlock);
}

void CTicketSearch::RestoreTickets() {
    // Only the trash has anything to bring back; the others are passed over.
    for (int id : kSelectionForm.Read(*m_request).ids) domain::CTicket(Actor(), id).Restore();
}

void CTicketSearch::ShowForm() {
    CXMLDocument& doc = PageDoc();
    std::string timeout;
    GetServerParameter(SP_DB_TIMEOUT, timeout, "60");
    CXMLChild(doc, "Parameters")
        .Attr("MaxRecs", SessionRowsPerPage())
        .Attr("ODBC_TIMEOUT", timeout);

    ListAccessibleAgentNames(kAccessView, 0);
    ListAccessibleTicketBoxNames(kAccessView, doc, 0);
    ListTicketPriorities();
    ListTicketStates();

    ListAllTicketCategories(doc);

    if (m_msgID > 0) {
        std::string email;
        GetMessageContactEmail(email);
        CXMLChild(doc, "DEFAULT_DATA").Attr("CONTACT_EMAIL", email);
    }
}

void CTicketSearch::GetMessageContactEmail(std::string& out) {
    out = (m_inbound ? kInboundContactEmail : kOutboundContactEmail)
              .One(Db(), m_msgID)
              .value_or(std::nullopt)
              .value_or("");
}
