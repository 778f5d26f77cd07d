// The ticket list: finds the view a request names, pages through its tickets by id first and
// reads the expensive per-ticket values (counts, list date, unread counts, custom fields) only
// for the tickets of the page.
#include "pages/tickets/TicketList.h"

#include <strings.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/Ticket.h"
#include "pages/messages/MessageList.h"
#include "pages/tickets/UnreadCounts.h"
#include "runtime/ISAPIData.h"
#include "runtime/ISAPIThread.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"
#include "services/TicketBoxViewFns.h"

namespace {

constexpr int kListFailure = 771;
constexpr unsigned kTextChangedElsewhere = 5;
constexpr unsigned kTextNullDate = 9;
constexpr unsigned kTextUnknownAgent = 235;

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    CORVString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    TheDebugLog().Write(text.c_str());
}

// The debug log reads its switch from the configuration file on every line; the lines of each
// row are asked for only when the switch is not known to be off (a missing switch leaves the
// log's last state, so then they are written as always).
bool WebLogMayBeOn() {
    DWORD on = 0;
    return RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DebugLogWeb", on) != 0 || on != 0;
}

[[noreturn]] void FailChanged() {
    throw CORVException("TicketList", __LINE__, kListFailure, CORVString(kTextChangedElsewhere), 1,
                        "");
}

// The document escapes attribute text itself; replacing the brackets here as well would show
// the entities to the reader.
const char* ListedSubject(const CTicketListRow& row) {
    return row.SubjectLen == SQL_NULL_DATA || !row.Subject[0] ? "[No Subject]" : row.Subject;
}

}  // namespace

CTicketList::CTicketList(CISAPIData* request) : CPagedList(request) {}

CTicketList::~CTicketList() = default;

int CTicketList::Run(PageEntry_t& entry) {
    TheDebugLog().Write("CTicketList::Run - Entering");
    struct Leaving {
        ~Leaving() { TheDebugLog().Write("CTicketList::Run - Leaving"); }
    } leaving;

    if (strcasecmp(m_request->PageName().c_str(), "ticketread") == 0) {
        ReadMarks(true);
        return 0;
    }
    std::string present;
    if (m_request->GetURLString("ticketread", present, true)) {
        ReadMarks(false);
        return 0;
    }
    std::string action;
    if (!m_request->GetURLString("Action", action, true))
        m_request->GetXMLFormString("Action", action, true);

    if (m_request->GetURLInt("TicketBoxView", m_viewID, true)) {
        RunAction(action);
        if (m_viewID < 0)
            ListTicketBox(-m_viewID);
        else
            ListTicketBoxView(entry);
        return 0;
    }
    m_request->GetURLInt("CustomTicketBoxView", m_folderID, false);
    if (action == "delete" || action == "sort") RunAction(action);
    if (m_folderID < 0)
        ListTicketBox(0);
    else
        ListTicketBoxView(entry);
    return 0;
}

int CTicketList::ResolveFolderView() {
    int agent = SessionAgentID();
    m_request->GetURLInt("AgentID", agent, true);
    const int32_t folder = m_folderID, owner = agent;
    int32_t parent = 0;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    query.BindParam(folder);
    query.BindParam(owner);
    query.BindCol(parent);
    query.Execute("SELECT ParentID FROM Folders WHERE (FolderID = ?) AND (AgentID = ?)");
    if (query.Fetch() != 0) FailChanged();
    return parent;
}

void CTicketList::RequireViewChange(int ownerAgentID) {
    if (ownerAgentID != SessionAgentID()) RequireAccess(kObjectAgent, ownerAgentID, kAccessChange);
}

void CTicketList::ListTicketBoxView(PageEntry_t& entry) {
    CODBCQuery& query = *m_request->m_statement;
    if (m_folderID > 0) m_viewID = ResolveFolderView();
    if (m_viewID == 0) {
        const int32_t agent = SessionAgentID(), type = kViewMyTickets;
        int32_t view = 0;
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(agent);
        query.BindParam(type);
        query.BindCol(view);
        query.Execute(
            "SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=? AND AgentBoxID=? AND "
            "TicketBoxViewTypeID=?");
        if (query.Fetch() != 0) FailChanged();
        m_viewID = view;
    }
    m_tbv.m_TicketBoxViewID = m_viewID;
    m_tbv.Query(query);
    if (m_tbv.m_UseDefault) m_tbv.ApplyDefaultColumns(query, SessionAgentID());

    if (m_tbv.IsTicketView()) {
        SetShowFlags();
        List();
        return;
    }
    // Views of messages, alerts and notes belong to the message list.
    const auto start = Clock::now();
    entry.path = "messagelist.orv";
    CMessageList messages(m_request);
    messages.UseView(m_viewID);
    messages.Run(entry);
    Log("CTicketList::ListTicketBoxView - MessageList.Run AgentID: %d - TicketBoxViewID: %d - "
        "Elapsed: %lld",
        SessionAgentID(), m_viewID, MillisSince(start));
}

void CTicketList::SetShowFlags() {
    static const char* const kNames[2] = {"ShowOwnedItems", "ShowClosedItems"};
    unsigned char* members[2] = {&m_tbv.m_ShowOwnedItems, &m_tbv.m_ShowClosedItems};
    for (int i = 0; i < 2; ++i) {
        bool value = false;
        if (!m_request->GetURLBool(kNames[i], value, true)) continue;
        const unsigned char flag = value ? 1 : 0;
        if (flag == *members[i]) continue;
        RequireViewChange(m_tbv.m_AgentID);
        *members[i] = flag;
        const int32_t view = m_tbv.m_TicketBoxViewID;
        CODBCQuery& query = *m_request->m_statement;
        query.Initialize(1, 0);
        query.BindParamBit(flag);
        query.BindParam(view);
        CORVString sql;
        sql.Format("UPDATE TicketBoxViews SET %s=? WHERE TicketBoxViewID=?", kNames[i]);
        if (query.Execute(sql.c_str()) == 100 || query.GetRowCount() == 0)
            throw CORVException("TicketList", __LINE__, kListFailure,
                                CORVString("The TicketBox view no longer exists"), 1, "");
    }
}

void CTicketList::ListTicketBox(int ticketBoxID) {
    m_unstored = true;
    m_tbv.m_TicketBoxViewID = m_viewID;
    m_tbv.SetUnstoredTicketBox(ticketBoxID, SessionAgentID());
    List();
}

const char* CTicketList::GetSortName() {
    int& field = m_tbv.m_SortField;
    if (field == 5) field = 1;
    if (field == 8 || field < 0 || field > 12) {
        field = 2;
        m_tbv.m_SortAscending = 1;
    }
    return GetSortColumnName(field);
}

std::string CTicketList::BuildOrderBy() const {
    const char* d = m_tbv.m_SortAscending ? "ASC" : "DESC";
    const char* format = "OpenTimeStamp %s, Tickets.TicketID %s";
    switch (m_tbv.m_SortField) {
        case 0:
            format = "Tickets.Subject %s, Tickets.TicketID %s";
            break;
        case 1:
            format = "Contacts %s, Tickets.TicketID %s";
            break;
        case 3:
            format = "Tickets.PriorityID %s, Tickets.TicketID %s";
            break;
        case 4:
            format = "TicketStateID %s, Tickets.TicketID %s";
            break;
        case 6:
            format = "OwnerID %s, Tickets.TicketID %s";
            break;
        case 7:
            format = "MsgCount %s, Tickets.TicketID %s";
            break;
        case 9:
            format = "TicketBoxID %s, Tickets.TicketID %s";
            break;
        case 10:
            format = "Tickets.TicketID %s";
            break;
        case 11:
            format = "NoteCount %s, Tickets.TicketID %s";
            break;
        case 12:
            format = "Tickets.TicketCategoryID %s, Tickets.TicketID %s";
            break;
        default:
            break;
    }
    CORVString out;
    out.Format(format, d, d);
    return out.c_str();
}

CTicketList::ViewFilter CTicketList::BuildFilter() const {
    // The values go in as parameters: every view of one shape runs the same text, which the
    // connection keeps prepared.
    ViewFilter filter;
    auto add = [&filter](const char* sql, int value) {
        filter.sql += sql;
        filter.values.push_back(value);
    };
    // IN rather than a join: the tickets keep the order of the index that lists them, and a
    // category given to the agent twice cannot list a ticket twice.
    if (!SessionIsAdmin())
        add(" AND Tickets.TicketCategoryID IN (SELECT TicketCategoryID FROM "
            "AgentTicketCategories WHERE AgentID = ?)",
            SessionAgentID());
    if (m_tbv.m_TicketBoxViewTypeID == kViewMyTickets) add(" AND FolderID = ?", m_folderID);
    if (!m_tbv.m_ShowClosedItems) filter.sql += " AND TicketStateID > 1";
    if (m_tbv.m_TicketBoxViewTypeID == kViewMyTickets) add(" AND OwnerID = ?", m_tbv.m_AgentBoxID);
    if (m_tbv.m_TicketBoxViewTypeID == kViewTicketBox) {
        if (!m_tbv.m_ShowOwnedItems) filter.sql += " AND OwnerID = 0";
        add(" AND Tickets.TicketBoxID = ?", m_tbv.m_TicketBoxID);
    }
    return filter;
}

std::string CTicketList::PagingSql(const ViewFilter& filter, bool window) const {
    const char* extra = "";
    if (m_tbv.m_SortField == 7)
        extra =
            ",(SELECT COUNT(*) FROM InboundMessages WHERE Tickets.TicketID = "
            "InboundMessages.TicketID AND IsDeleted=0) + (SELECT COUNT(*) FROM OutboundMessages "
            "WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as MsgCount ";
    else if (m_tbv.m_SortField == 11)
        extra =
            ",(SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = TicketNotes.TicketID) "
            "as NoteCount ";
    std::string sql = std::string("SELECT Tickets.TicketID ") + extra +
                      " FROM Tickets WHERE IsDeleted = 0" + filter.sql + " ORDER BY " + m_orderBy;
    if (window) sql += " OFFSET ? ROWS FETCH NEXT ? ROWS ONLY";
    return sql;
}

namespace {

// The stored column a sort field orders by; null for the counts computed per ticket and for
// the ticket id alone.
const char* SortKeyColumn(int sortField) {
    switch (sortField) {
        case 0:
            return "Subject";
        case 1:
            return "Contacts";
        case 3:
            return "PriorityID";
        case 4:
            return "TicketStateID";
        case 6:
            return "OwnerID";
        case 9:
            return "TicketBoxID";
        case 12:
            return "TicketCategoryID";
        case 7:
        case 10:
        case 11:
            return nullptr;
        default:
            return "OpenTimeStamp";
    }
}

}  // namespace

int CTicketList::TicketPosition(int ticketID, const ViewFilter& filter) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t ticket = ticketID;
    const int field = m_tbv.m_SortField;
    const bool ascending = m_tbv.m_SortAscending != 0;
    const char* key = SortKeyColumn(field);
    if (!key && field != 10) {
        // Orders by a count made per ticket: walk the list.
        int32_t id = 0;
        query.Initialize(1, 0);
        for (const int32_t& value : filter.values) query.BindParam(value);
        query.BindCol(id);
        query.Execute(PagingSql(filter, false).c_str());
        int position = 0;
        for (int n = 1; query.Fetch() == 0; ++n)
            if (id == ticketID) {
                position = n;
                break;
            }
        query.Close();
        return position;
    }

    // Listed at all, and where NULL keys sort: first ascending, last descending.
    std::string column = key ? std::string("Tickets.") + key : std::string();
    int32_t keyIsNull = 0;
    query.Initialize(1, 0);
    query.BindParam(ticket);
    for (const int32_t& value : filter.values) query.BindParam(value);
    query.BindCol(keyIsNull);
    const std::string listed =
        "SELECT " +
        (key ? "CASE WHEN " + column + " IS NULL THEN 1 ELSE 0 END" : std::string("0")) +
        " FROM Tickets WHERE Tickets.TicketID = ? AND IsDeleted = 0" + filter.sql;
    query.Execute(listed.c_str());
    if (query.Fetch() != 0) return 0;

    // The tickets listed before it: the same conditions and the order turned into ranges, one
    // count each, so that every count reads one stretch of the view's index (an OR of them
    // would read the whole view).
    const char* less = ascending ? "<" : ">";
    const std::string byId = std::string("Tickets.TicketID ") + less + " ?";
    std::vector<std::pair<std::string, int>> ranges;  // condition, times it binds the ticket
    if (!key) {
        ranges = {{byId, 1}};
    } else if (keyIsNull) {
        ranges = {{column + " IS NULL AND " + byId, 1}};
        if (!ascending) ranges.push_back({column + " IS NOT NULL", 0});
    } else {
        const std::string value =
            std::string("(SELECT T.") + key + " FROM Tickets T WHERE T.TicketID = ?)";
        ranges = {{column + " " + less + " " + value, 1},
                  {column + " = " + value + " AND " + byId, 2}};
        if (ascending) ranges.push_back({column + " IS NULL", 0});
    }
    int32_t count = 0;
    std::string sql = "SELECT ";
    query.Initialize(1, 0);
    for (const auto& [condition, tickets] : ranges) {
        if (sql.size() > 7) sql += " + ";
        sql += "(SELECT COUNT(*) FROM Tickets WHERE IsDeleted = 0" + filter.sql + " AND " +
               condition + ")";
        for (const int32_t& value : filter.values) query.BindParam(value);
        for (int i = 0; i < tickets; ++i) query.BindParam(ticket);
    }
    query.BindCol(count);
    query.Execute(sql.c_str());
    if (query.Fetch() != 0) return 0;
    return count + 1;
}

void CTicketList::List() {
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    const char* sortName = GetSortName();
    m_orderBy = BuildOrderBy();

    if (m_tbv.m_TicketBoxViewTypeID == kViewTicketBox)
        m_accessLevel = RequireAccess(kObjectTicketBox, m_tbv.m_TicketBoxID, kAccessView);
    else
        m_accessLevel = RequireAccess(kObjectAgent, m_tbv.m_AgentBoxID, kAccessView);

    auto start = Clock::now();
    m_getOldestMode = false;
    if (m_tbv.m_TicketBoxViewTypeID != kViewMyTickets) {
        if (m_request->m_agentSession && m_request->m_agentSession->RequireGetOldest) {
            m_getOldestMode = true;
        } else if (m_tbv.m_TicketBoxID > 0) {
            const int32_t box = m_tbv.m_TicketBoxID;
            unsigned char required = 0;
            SQLLEN len = 0;
            query.Initialize(1, 0);
            query.BindParam(box);
            query.BindColTinyInt(required, &len);
            query.Execute("SELECT RequireGetOldest FROM TicketBoxes WHERE TicketBoxID = ?");
            m_getOldestMode = query.Fetch() == 0 && len != SQL_NULL_DATA && required != 0;
        }
    }

    SetItemCount(m_tbv.GetCount(query, m_folderID));
    if (m_getOldestMode) {
        SetCurrentPage(1);
        m_pageCount = 1;
    } else {
        FindTicketPage();
    }
    Log("CTicketList::List - Set Pages TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
        MillisSince(start));
    start = Clock::now();
    WritePageInfo();
    Log("CTicketList::List - AddPageXML TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
        MillisSince(start));

    start = Clock::now();
    doc.AddElement("CustomColumns", nullptr, false, true);
    doc.EnterElement();
    {
        const int32_t view = m_tbv.m_TicketBoxViewID;
        SQLLEN descLen = 0;
        query.Initialize(1, 0);
        query.BindParam(view);
        query.BindCol(m_fieldID);
        query.BindCol(m_fieldDescription, sizeof m_fieldDescription, &descLen);
        query.Execute(
            "SELECT TicketFields.TicketFieldID,TicketFields.Description FROM TicketFields INNER "
            "JOIN TicketFieldViews ON TicketFields.TicketFieldID=TicketFieldViews.TicketFieldID "
            "WHERE TicketFieldViews.TicketBoxViewID=? AND TicketFieldViews.ShowField=1");
        while (query.Fetch() == 0) {
            doc.AddElement("Column", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "TFID", m_fieldID);
            doc.SetAttribute(doc.GetChild(), "Name",
                             descLen == SQL_NULL_DATA ? "" : m_fieldDescription);
        }
    }
    doc.LeaveElement();
    Log("CTicketList::List - Add TicketBox Custom Fields TicketBoxViewID: %d - Elapsed: %lld",
        m_viewID, MillisSince(start));

    start = Clock::now();
    doc.AddElement("TicketBoxItemList", nullptr, false, true);
    doc.EnterElement();
    const int list = doc.GetCurrent();
    doc.SetAttribute(list, "TicketBoxView", m_viewID);
    doc.SetAttribute(list, "AccessLevel", m_accessLevel);
    doc.SetAttribute(list, "TypeID", m_tbv.m_TicketBoxViewTypeID);
    AddTicketBoxViewTypeAttrib("Type", m_tbv.m_TicketBoxViewTypeID);
    doc.SetAttribute(list, "RequireGetOldest", m_getOldestMode ? 1 : 0);
    doc.SetAttribute(list, "SortBy", m_unstored ? "-1" : sortName);
    if (m_unstored)
        doc.SetAttribute(list, "SortAscending", "-1");
    else
        doc.SetAttribute(list, "SortAscending", m_tbv.m_SortAscending ? 1 : 0);
    doc.SetAttribute(list, "ShowOwnedItems", m_tbv.m_ShowOwnedItems ? 1 : 0);
    doc.SetAttribute(list, "ShowClosedItems", m_tbv.m_ShowClosedItems ? 1 : 0);
    for (int i = 0; i < CTBVInfo::kShowCount; ++i)
        doc.SetAttribute(list, CTBVInfo::kShowNames[i], m_tbv.m_Show[i] ? 1 : 0);
    std::string agentName;
    GetAgentName(m_tbv.m_AgentBoxID != 0 ? m_tbv.m_AgentBoxID : SessionAgentID(), agentName);
    doc.SetAttribute(list, "Agent", agentName);
    if (m_folderID > 0) {
        const int32_t folder = m_folderID;
        char name[56] = {};
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(folder);
        query.BindCol(name, sizeof name, &len);
        query.Execute("SELECT Folders.Name FROM Folders WHERE Folders.FolderID = ?");
        if (query.Fetch() != 0 || len == SQL_NULL_DATA) name[0] = '\0';
        doc.SetAttribute(list, "TicketBoxName", name);
        doc.SetAttribute(list, "customviewid", m_folderID);
        doc.SetAttribute(list, "customagentid", m_tbv.m_AgentBoxID);
    } else {
        if (m_tbv.m_TicketBoxID != 0)
            AddTicketBoxNameAttrib("TicketBoxName", m_tbv.m_TicketBoxID);
        else
            AddTicketBoxViewTypeAttrib("TicketBoxName", m_tbv.m_TicketBoxViewTypeID);
        doc.SetAttribute(list, "TicketBoxID", m_tbv.m_TicketBoxID);
    }
    Log("CTicketList::List - Add TicketBox Information TicketBoxViewID: %d - Elapsed: %lld",
        m_viewID, MillisSince(start));

    if (!m_getOldestMode) Query();
    doc.LeaveElement();
}

void CTicketList::FindTicketPage() {
    std::string ticketText, page;
    if (m_request->GetURLString("CurrentPage", page, true)) return;
    if (!m_request->GetURLString("Ticket", ticketText, true) &&
        !m_request->GetURLString("TicketID", ticketText, true))
        return;
    const auto start = Clock::now();
    CORVString list(ticketText);
    list.ResetListPos();
    int ticket = 0;
    list.GetNextInt(ticket);

    const int position = TicketPosition(ticket, BuildFilter());
    if (position > 0) {
        const int rows = SessionRowsPerPage();
        SetCurrentPage((position + rows - 1) / rows);
    }
    Log("CTicketList::FindTicketPage TicketBoxViewID: %d - Elapsed: %lld", m_viewID,
        MillisSince(start));
}

void CTicketList::Query() {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    // Only the page's ids leave the database: it skips the rows before the page itself.
    const ViewFilter filter = BuildFilter();
    const int32_t offset = FirstRow() - 1, count = SessionRowsPerPage();
    int32_t id = 0;
    query.Initialize(1, 0);
    for (const int32_t& value : filter.values) query.BindParam(value);
    query.BindParam(offset);
    query.BindParam(count);
    query.BindCol(id);
    query.Execute(PagingSql(filter, true).c_str());
    m_ticketIds.clear();
    while (query.Fetch() == 0) m_ticketIds.push_back(id);
    query.Close();
    if (!m_ticketIds.empty()) GenTicketListXML(m_ticketIds);
    m_ticketIds.clear();
    Log("CTicketList::Query TicketBoxViewID: %d - Elapsed: %lld", m_viewID, MillisSince(start));
}

void CTicketList::GenTicketListXML(const std::vector<int>& ids) {
    auto start = Clock::now();
    std::string dateMode;
    GetServerParameter(67, dateMode, "0");
    const char* dateColumn = "OpenTimeStamp";
    switch (std::atoi(dateMode.c_str())) {
        case 1:
            dateColumn =
                "CASE WHEN (SELECT TOP 1 DateTime FROM TicketHistory WHERE "
                "TicketID=Tickets.TicketID AND (TicketActionID=5 OR (TicketActionID=10 AND ID1=0)) "
                "ORDER BY DateTime DESC) > OpenTimeStamp THEN (SELECT TOP 1 DateTime FROM "
                "TicketHistory WHERE TicketID=Tickets.TicketID AND (TicketActionID=5 OR "
                "(TicketActionID=10 AND ID1=0)) ORDER BY DateTime DESC) ELSE OpenTimeStamp END AS "
                "OpenTimeStamp";
            break;
        case 2:
            dateColumn =
                "CASE WHEN (SELECT COUNT(*) FROM InboundMessages WHERE TicketID=Tickets.TicketID) "
                "= 1 THEN (SELECT TOP 1 EmailDateTime FROM InboundMessages WHERE "
                "TicketID=Tickets.TicketID) ELSE OpenTimeStamp END AS OpenTimeStamp";
            break;
        default:
            break;
    }
    // One placeholder per id: a full page always runs the same text.
    std::string idList;
    const std::vector<int32_t> boundIds(ids.begin(), ids.end());
    for (size_t i = 0; i < boundIds.size(); ++i) idList += i ? ",?" : "?";
    CORVString sql;
    sql.Format(
        "SELECT TicketID, Subject, Contacts, %s, PriorityID, TicketStateID, OwnerID, LockedBy, "
        "TicketBoxID, UseTickler, TicketCategoryID, (SELECT COUNT(*) FROM InboundMessages WHERE "
        "Tickets.TicketID = InboundMessages.TicketID AND IsDeleted=0)+(SELECT COUNT(*) FROM "
        "OutboundMessages WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as "
        "MsgCount, (SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = "
        "TicketNotes.TicketID) as NoteCount, (SELECT UnreadMode FROM TicketBoxes WHERE "
        "Tickets.TicketBoxID = TicketBoxes.TicketBoxID) as UnreadMode FROM Tickets WHERE TicketID "
        "IN (%s) ORDER BY %s ",
        dateColumn, idList.c_str(), m_orderBy.c_str());

    CODBCQuery& query = *m_request->m_statement;
    CTicketListRow row;
    SQLLEN modeLen = 0, tickLen = 0;
    query.Initialize(1, 0);
    for (const int32_t& id : boundIds) query.BindParam(id);
    query.BindCol(row.TicketID);
    query.BindCol(row.Subject, sizeof row.Subject, &row.SubjectLen);
    query.BindCol(row.Contacts, sizeof row.Contacts, &row.ContactsLen);
    query.BindCol(row.ListDate, &row.ListDateLen);
    query.BindCol(row.PriorityID);
    query.BindCol(row.TicketStateID);
    query.BindCol(row.OwnerID);
    query.BindCol(row.LockedBy);
    query.BindCol(row.TicketBoxID);
    query.BindColBit(row.UseTickler, &tickLen);
    query.BindCol(row.TicketCategoryID);
    query.BindCol(row.MsgCount);
    query.BindCol(row.NoteCount);
    query.BindCol(row.UnreadMode, &modeLen);
    query.Execute(sql.c_str());
    std::vector<CTicketListRow> rows;
    while (query.Fetch() == 0) {
        if (modeLen == SQL_NULL_DATA) row.UnreadMode = 0;
        if (tickLen == SQL_NULL_DATA) row.UseTickler = 0;
        rows.push_back(row);
        row = CTicketListRow();
    }
    query.Close();
    Log("CTicketList::GenTicketListXML - Got %d Tickets from DB - TicketBoxViewID: %d - Elapsed: "
        "%lld",
        static_cast<int>(rows.size()), m_viewID, MillisSince(start));

    // The custom fields of the whole page in one statement rather than one per row; by key
    // within a ticket, the order each ticket's own look-up gave.
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, std::string>>> fields;
    {
        SQLLEN valueLen = 0;
        query.Initialize(1, 0);
        for (const int32_t& id : boundIds) query.BindParam(id);
        query.BindCol(m_fieldTicketID);
        query.BindCol(m_fieldID);
        query.BindCol(m_dataValue, sizeof m_dataValue, &valueLen);
        CORVString fieldSql;
        fieldSql.Format(
            "SELECT TicketID, TicketFieldID, DataValue FROM TicketFieldsTicket WHERE TicketID IN "
            "(%s) ORDER BY TicketID, TicketFieldsTicketID",
            idList.c_str());
        query.Execute(fieldSql.c_str());
        while (query.Fetch() == 0)
            fields[m_fieldTicketID].emplace_back(m_fieldID,
                                                 valueLen == SQL_NULL_DATA ? "" : m_dataValue);
        query.Close();
    }

    start = Clock::now();
    CXMLDocument& doc = PageDoc();
    const int agent = SessionAgentID();
    const bool rowLog = WebLogMayBeOn();
    long long total = 0;
    for (const CTicketListRow& r : rows) {
        const auto rowStart = Clock::now();
        doc.AddElement("Item", nullptr, false, true);
        doc.EnterElement();
        const int item = doc.GetCurrent();
        doc.SetAttribute(item, "ID", r.TicketID);
        doc.SetAttribute(item, "Subject", ListedSubject(r));
        doc.SetAttribute(
            item, "Contact",
            r.ContactsLen == SQL_NULL_DATA || !r.Contacts[0] ? "[No Contacts]" : r.Contacts);
        CORVString date;
        if (r.ListDateLen == SQL_NULL_DATA)
            date.LoadString(kTextNullDate);
        else
            GetDateTimeString(&r.ListDate, r.ListDateLen, &date, true, true);
        doc.SetAttribute(item, "Date", date.c_str());
        if (r.TicketStateID == kTicketClosed && r.UseTickler) {
            doc.SetAttribute(item, "State", 0);
            doc.SetAttribute(item, "StateName", "Closed - Set To Reopen");
        } else {
            doc.SetAttribute(item, "State", r.TicketStateID);
            AddTicketStateAttrib("StateName", r.TicketStateID);
        }
        AddTicketStateColorAttrib("HtmlColor", r.TicketStateID);
        doc.SetAttribute(item, "TicketCategory", r.TicketCategoryID);
        AddTicketCategoryAttrib("TicketCategoryName", r.TicketCategoryID);
        doc.SetAttribute(item, "Priority", r.PriorityID);
        AddTicketPriorityAttrib("PriorityName", r.PriorityID);
        if (m_tbv.m_TicketBoxViewTypeID != kViewMyTickets) {
            std::string owner;
            if (r.OwnerID == 0)
                owner = "-- NONE --";
            else if (!GetAgentName(r.OwnerID, owner))
                owner = CORVString(kTextUnknownAgent).c_str();
            doc.SetAttribute(item, "Owner", owner);
        }
        if (m_tbv.m_TicketBoxViewTypeID != kViewTicketBox)
            AddTicketBoxNameAttrib("TicketBox", r.TicketBoxID);
        doc.SetAttribute(item, "LockedBy", r.LockedBy == agent ? 0 : r.LockedBy);
        doc.SetAttribute(item, "MsgCount", r.MsgCount);
        doc.SetAttribute(item, "NoteCount", r.NoteCount);
        doc.SetAttribute(item, "UnreadMode", r.UnreadMode);
        const auto tick2 = Clock::now();
        int unreadMessages = 0, unreadNotes = 0;
        GetUnreadCounts(r.TicketID, r.UnreadMode, unreadMessages, unreadNotes);
        doc.SetAttribute(item, "hasunread", unreadMessages > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadcount", unreadMessages);
        doc.SetAttribute(item, "hasunreadnotes", unreadNotes > 0 ? 1 : 0);
        doc.SetAttribute(item, "unreadnotecount", unreadNotes);
        doc.LeaveElement();
        const auto tick3 = Clock::now();

        doc.AddElement("TicketFields", nullptr, false, true);
        doc.EnterElement();
        const auto tick4 = Clock::now();
        if (auto it = fields.find(r.TicketID); it != fields.end())
            for (const auto& [fieldID, value] : it->second) {
                doc.AddElement("Field", nullptr, false, true);
                const int field = doc.GetChild();
                doc.SetAttribute(field, "TID", r.TicketID);
                doc.SetAttribute(field, "TFID", fieldID);
                doc.SetAttribute(field, "DataValue", value);
            }
        doc.LeaveElement();
        const auto end = Clock::now();
        auto ms = [](Clock::time_point a, Clock::time_point b) -> long long {
            return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
        };
        total += ms(rowStart, end);
        if (rowLog)
            Log("CTicketList::GenTicketListXML for TicketID: %d - TicketBoxViewID: %d - Tick2: "
                "%lld - Tick3: %lld - Tick4: %lld - Tick5: %lld - TickTot: %lld",
                r.TicketID, m_viewID, ms(rowStart, tick2), ms(tick2, tick3), ms(tick3, tick4),
                ms(tick4, end), ms(rowStart, end));
    }
    Log("CTicketList::GenTicketListXML TicketBoxViewID: %d - Elapsed: %lld - Tot: %lld", m_viewID,
        MillisSince(start), total);
}

void CTicketList::GetUnreadCounts(int ticketID, int unreadMode, int& unreadMessages,
                                  int& unreadNotes) {
    if (!m_cutoffRead) {
        m_useCutoff = GetUnreadCutoffDate(m_cutoff);
        m_cutoffRead = true;
    }
    UnreadRule rule;
    rule.shared = unreadMode != 0;
    rule.agentID = SessionAgentID();
    rule.useCutoff = m_useCutoff;
    rule.cutoff = m_cutoff;
    CountUnreadItems(*m_request->m_statement, ticketID, rule, unreadMessages, unreadNotes);
}
