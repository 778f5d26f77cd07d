// The left pane's tree of views and ticket boxes. It changes nothing except creating the
// agent's own approvals and notes views when they are missing.
#include "pages/tickets/TicketBoxView.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DebugLog.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/tickets/UnreadCounts.h"
#include "runtime/ISAPIData.h"
#include "services/TBVInfo.h"
#include "services/TicketBoxViewFns.h"

namespace {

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

}  // namespace

int CTicketBoxView::Run(PageEntry_t&) {
    std::string value;
    GetServerParameter(43, value, "0");
    m_myTickets = std::atoi(value.c_str()) != 0;
    GetServerParameter(44, value, "0");
    m_publicBoxes = std::atoi(value.c_str()) != 0;
    GetServerParameter(45, value, "0");
    m_agentViews = std::atoi(value.c_str()) != 0;
    WriteTicketBoxList();
    return 0;
}

void CTicketBoxView::WriteTicketBoxList() {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxList", nullptr, false, true);
    doc.EnterElement();
    CORVString url;
    url.Format("%sticketboxlist.orv?OutputXML=1", m_request->m_urlSubDir.c_str());
    doc.SetAttribute(doc.GetCurrent(), "URL", url.c_str());
    ListPrivateViews();
    ListPublicViews();
    doc.LeaveElement();
}

void CTicketBoxView::QueryAgentViews(std::vector<AgentViewRow>& rows, bool& ownApprovals,
                                     bool& ownNotes) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t agent = SessionAgentID();
    AgentViewRow row;
    rows.clear();
    ownApprovals = ownNotes = false;
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(row.TicketBoxViewID);
    query.BindCol(row.AgentBoxID);
    query.BindCol(row.TicketBoxViewTypeID);
    query.BindColBit(row.ShowClosedItems);
    query.Execute(
        "SELECT TicketBoxViewID, AgentBoxID, TicketBoxViewTypeID, ShowClosedItems FROM "
        "TicketBoxViews INNER JOIN Agents ON TicketBoxViews.AgentBoxID = Agents.AgentID WHERE "
        "TicketBoxViews.AgentID = ? ORDER BY Agents.Name, Agents.AgentID, "
        "TicketBoxViews.TicketBoxViewTypeID");
    while (query.Fetch() == 0) {
        const bool own = row.AgentBoxID == agent;
        if (row.TicketBoxViewTypeID == kViewApprovals) {
            if (!own) continue;
            ownApprovals = true;
        }
        if (own && row.TicketBoxViewTypeID == kViewNotes) ownNotes = true;
        rows.push_back(row);
    }
    query.Close();
}

void CTicketBoxView::ListPrivateViews() {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    const int32_t agent = SessionAgentID();

    std::vector<AgentViewRow> rows;
    bool ownApprovals = false, ownNotes = false;
    QueryAgentViews(rows, ownApprovals, ownNotes);
    for (auto [seen, type] : {std::pair{ownApprovals, 10}, std::pair{ownNotes, 11}}) {
        if (seen) continue;
        CORVString sql;
        sql.Format(
            "INSERT INTO TicketBoxViews (AgentID,AgentBoxID,TicketBoxViewTypeID,SortField,"
            "SortAscending) VALUES (?,?,%d,2,1)",
            type);
        query.Initialize(1, 0);
        query.BindParam(agent);
        query.BindParam(agent);
        query.Execute(sql.c_str());
        QueryAgentViews(rows, ownApprovals, ownNotes);
    }

    int currentBox = -1;
    bool inAgent = false;
    for (const AgentViewRow& row : rows) {
        const bool own = row.AgentBoxID == agent;
        if (row.AgentBoxID != currentBox) {
            if (inAgent) doc.LeaveElement();
            currentBox = row.AgentBoxID;
            doc.AddElement("Agent", nullptr, false, true);
            doc.EnterElement();
            inAgent = true;
            const int element = doc.GetCurrent();
            std::string name;
            GetAgentName(row.AgentBoxID, name);
            doc.SetAttribute(element, "Name", name);
            doc.SetAttribute(element, "ID", row.AgentBoxID);
            doc.SetAttribute(element, "LoggedOnAgent", own ? "1" : "0");
            doc.SetAttribute(element, "Status",
                             GetAccessLevel(kObjectAgent, row.AgentBoxID) > 1 ? 0 : 1);
        }
        doc.AddElement("TicketBox", nullptr, false, true);
        doc.EnterElement();
        const int box = doc.GetCurrent();
        doc.SetAttribute(box, "ViewID", row.TicketBoxViewID);
        if (row.TicketBoxViewTypeID == kViewMyTickets) {
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            doc.SetAttribute(box, "TypeID", row.TicketBoxViewTypeID);
            const bool unreadOn = own ? m_myTickets : m_agentViews;
            doc.SetAttribute(
                box, "unread_count",
                unreadOn ? GetFolderUnreadCount(row.AgentBoxID, row.ShowClosedItems != 0, 0) : -1);
            doc.SetAttribute(box, "Count",
                             CountTicketsInView(query, kViewMyTickets, 0, row.AgentBoxID, false,
                                                row.ShowClosedItems != 0, 0));
            ListMyFolders(row.AgentBoxID);
        } else if (row.TicketBoxViewTypeID == kViewAlerts) {
            const int32_t boxAgent = row.AgentBoxID;
            int32_t viewed = 0, count = 0, unviewed = 0;
            query.Initialize(1, 0);
            query.BindParam(boxAgent);
            query.BindParam(boxAgent);
            query.BindCol(viewed);
            query.BindCol(count);
            query.BindCol(unviewed);
            query.Execute(
                "SELECT Viewed,COUNT(*),(SELECT Count(*) FROM AlertMsgs WHERE AgentID=? AND "
                "Viewed=0) FROM AlertMsgs WHERE AgentID=? GROUP BY Viewed");
            int total = 0, unviewedCount = 0;
            bool bold = false;
            while (query.Fetch() == 0) {
                total += count;
                unviewedCount = unviewed;
                if (viewed == 0) bold = true;
            }
            query.Close();
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            doc.SetAttribute(box, "Count", total);
            if (own) {
                doc.SetAttribute(box, "Bold", bold ? 1 : 0);
                doc.SetAttribute(box, "unread_count", m_myTickets ? unviewedCount : -1);
            }
            doc.SetAttribute(box, "TypeID", row.TicketBoxViewTypeID);
        } else {
            AddTicketBoxViewTypeAttrib("Name", row.TicketBoxViewTypeID);
            doc.SetAttribute(box, "Count",
                             CountItemsInView(query, row.TicketBoxViewTypeID, row.AgentBoxID));
            doc.SetAttribute(box, "TypeID", row.TicketBoxViewTypeID);
        }
        doc.LeaveElement();
    }
    if (inAgent) doc.LeaveElement();
    Log("CTicketBoxView::ListPrivateViews AgentID: %d - Elapsed: %lld", agent, MillisSince(start));
}

void CTicketBoxView::ListMyFolders(int agentID) {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    struct Folder {
        int32_t id = 0, type = 0, agentBox = 0;
        unsigned char showClosed = 0;
        char name[56] = {};
        SQLLEN nameLen = 0;
    };
    const int32_t owner = agentID;
    Folder row;
    std::vector<Folder> folders;
    query.Initialize(1, 0);
    query.BindParam(owner);
    query.BindCol(row.id);
    query.BindCol(row.name, sizeof row.name, &row.nameLen);
    query.BindCol(row.type);
    query.BindCol(row.agentBox);
    query.BindColBit(row.showClosed);
    query.Execute(
        "SELECT Folders.FolderID, Folders.Name, TicketBoxViews.TicketBoxViewTypeID, "
        "TicketBoxViews.AgentBoxID, TicketBoxViews.ShowClosedItems FROM Folders INNER JOIN "
        "TicketBoxViews ON Folders.ParentID = TicketBoxViews.TicketBoxViewID WHERE "
        "(Folders.AgentID = ?)");
    while (query.Fetch() == 0) {
        if (row.nameLen == SQL_NULL_DATA) row.name[0] = '\0';
        folders.push_back(row);
        row = Folder();
    }
    query.Close();

    const bool own = agentID == SessionAgentID();
    const bool unreadOn = own ? m_myTickets : m_agentViews;
    doc.AddElement("myfolders", nullptr, false, true);
    doc.EnterElement();
    for (const Folder& f : folders) {
        doc.AddElement("folder", nullptr, false, true);
        doc.EnterElement();
        doc.SetAttribute(doc.GetCurrent(), "id", f.id);
        doc.AddElement("ticketcount", CountTicketsInView(query, f.type, 0, f.agentBox, false,
                                                         f.showClosed != 0, f.id));
        doc.AddElement("unreadticketcount",
                       unreadOn ? GetFolderUnreadCount(agentID, f.showClosed != 0, f.id) : -1);
        doc.AddElement("ownerid", agentID);
        doc.AddElement("name", f.name, false, true);
        doc.LeaveElement();
    }
    doc.LeaveElement();
    Log("CTicketBoxView::ListMyFolders AgentID: %d - Elapsed: %lld", agentID, MillisSince(start));
}

void CTicketBoxView::ListPublicViews() {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    CXMLDocument& doc = PageDoc();
    const int32_t agent = SessionAgentID();
    struct Row {
        int32_t viewId = 0, boxId = 0, count = 0, unreadMode = 0;
        unsigned char watermark = 0, showOwned = 0, showClosed = 0;
        SQLLEN watermarkLen = 0, modeLen = 0;
    };
    Row row;
    std::vector<Row> rows;
    const char* count =
        SessionIsAdmin()
            ? "(SELECT COUNT(*) FROM Tickets WHERE TicketBoxID=TBV.TicketBoxID AND IsDeleted=0 AND "
              "TicketStateID>(1-ShowClosedItems) AND (ShowOwnedItems=1 OR OwnerID=0))"
            : "(SELECT COUNT(*) FROM Tickets INNER JOIN AgentTicketCategories ATC ON "
              "Tickets.TicketCategoryID=ATC.TicketCategoryID WHERE ATC.AgentID=TBV.AgentID AND "
              "TicketBoxID=TBV.TicketBoxID AND IsDeleted=0 AND TicketStateID>(1-ShowClosedItems) "
              "AND (ShowOwnedItems=1 OR OwnerID=0))";
    CORVString sql;
    sql.Format(
        "SELECT TicketBoxViewID, TBV.TicketBoxID, WaterMarkStatus, ShowOwnedItems, "
        "ShowClosedItems, UnreadMode, %s FROM TicketBoxViews TBV INNER JOIN TicketBoxes TB ON "
        "TBV.TicketBoxID = TB.TicketBoxID WHERE TBV.AgentID=? ORDER BY TB.Name",
        count);
    query.Initialize(1, 0);
    query.BindParam(agent);
    query.BindCol(row.viewId);
    query.BindCol(row.boxId);
    query.BindColTinyInt(row.watermark, &row.watermarkLen);
    query.BindColBit(row.showOwned);
    query.BindColBit(row.showClosed);
    query.BindCol(row.unreadMode, &row.modeLen);
    query.BindCol(row.count);
    query.Execute(sql.c_str());
    while (query.Fetch() == 0) {
        if (row.watermarkLen == SQL_NULL_DATA) row.watermark = 0;
        if (row.modeLen == SQL_NULL_DATA) row.unreadMode = 0;
        rows.push_back(row);
        row = Row();
    }
    query.Close();

    for (const Row& r : rows) {
        doc.AddElement("TicketBox", nullptr, false, true);
        doc.EnterElement();
        const int box = doc.GetCurrent();
        doc.SetAttribute(box, "ViewID", r.viewId);
        AddTicketBoxNameAttrib("Name", r.boxId);
        doc.SetAttribute(box, "TypeID", kViewTicketBox);
        if (GetAccessLevel(kObjectTicketBox, r.boxId) > 1) {
            doc.SetAttribute(box, "Count", r.count);
            doc.SetAttribute(box, "Status", r.watermark == 1 ? 2 : r.watermark == 2 ? 3 : 0);
        } else {
            doc.SetAttribute(box, "Count", 0);
            doc.SetAttribute(box, "Status", 1);
        }
        doc.SetAttribute(box, "unread_count",
                         m_publicBoxes ? GetBoxUnreadCount(r.boxId, r.showClosed != 0,
                                                           r.showOwned != 0, r.unreadMode)
                                       : -1);
        doc.LeaveElement();
    }
    Log("CTicketBoxView::ListPublicViews AgentID: %d - Elapsed: %lld", agent, MillisSince(start));
}

void CTicketBoxView::CutoffOnce() {
    if (m_cutoffRead) return;
    m_useCutoff = GetUnreadCutoffDate(m_cutoff);
    m_cutoffRead = true;
}

int CTicketBoxView::GetFolderUnreadCount(int ownerID, bool showClosed, int folderID) {
    CutoffOnce();
    UnreadRule rule;
    rule.agentID = ownerID;
    rule.useCutoff = m_useCutoff;
    rule.cutoff = m_cutoff;
    const int32_t owner = ownerID, folder = folderID;
    int32_t count = 0;
    CODBCQuery& query = *m_request->m_statement;
    const std::string sql =
        std::string(
            "SELECT COUNT(*) FROM Tickets WHERE OwnerID=? AND FolderID=? AND IsDeleted=0 "
            "AND TicketStateID > ") +
        (showClosed ? "0" : "1") + " AND " + UnreadTicketCondition(rule);
    query.Initialize(1, 0);
    query.BindParam(owner);
    query.BindParam(folder);
    BindUnreadCondition(query, rule);
    query.BindCol(count);
    query.Execute(sql.c_str());
    query.Fetch();
    query.Close();
    return count;
}

int CTicketBoxView::GetBoxUnreadCount(int ticketBoxID, bool showClosed, bool showOwned,
                                      int unreadMode) {
    CutoffOnce();
    UnreadRule rule;
    rule.shared = unreadMode != 0;
    rule.agentID = SessionAgentID();
    rule.useCutoff = m_useCutoff;
    rule.cutoff = m_cutoff;
    const bool restricted = !SessionIsAdmin();
    std::string sql = "SELECT COUNT(*) FROM Tickets ";
    if (restricted)
        sql +=
            "INNER JOIN AgentTicketCategories ATC ON "
            "Tickets.TicketCategoryID=ATC.TicketCategoryID AND ATC.AgentID=? ";
    sql += "WHERE Tickets.TicketBoxID=? AND Tickets.IsDeleted=0 AND Tickets.TicketStateID > ";
    sql += showClosed ? "0" : "1";
    if (!showOwned) sql += " AND Tickets.OwnerID=0";
    sql += " AND " + UnreadTicketCondition(rule);
    const int32_t agent = SessionAgentID(), box = ticketBoxID;
    int32_t count = 0;
    CODBCQuery& query = *m_request->m_statement;
    query.Initialize(1, 0);
    if (restricted) query.BindParam(agent);
    query.BindParam(box);
    BindUnreadCondition(query, rule);
    query.BindCol(count);
    query.Execute(sql.c_str());
    query.Fetch();
    query.Close();
    return count;
}
