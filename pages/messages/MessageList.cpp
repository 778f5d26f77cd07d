// CMessageList: paged lists of outbound messages of an agent's message views and of the
// administrators' queues, and the actions on the messages ticked in them.
#include "pages/messages/MessageList.h"

#include <sql.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/messages/InboundMessage.h"
#include "pages/messages/OutboundMessage.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "services/TicketBoxViewFns.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void Log(const char* format, long long a, long long b) {
    char text[200];
    std::snprintf(text, sizeof(text), format, a, b);
    TheDebugLog().Write(text);
}

[[noreturn]] void Fail(int code, unsigned int textId) {
    CORVString text(textId);
    ORV_THROW(code, text.c_str(), 0, "MessageList");
}

struct QueueSql {
    const char* count;
    const char* rows;
};

// Every queue row yields id, subject, from, primary To, priority, date, outbound state and
// ticket. The counts test what the row queries test, so that the page count matches the rows.
QueueSql QueueStatements(int queue) {
    switch (queue) {
        case 0:
            return {
                "SELECT COUNT(*) FROM OutboundMessageQueue INNER JOIN OutboundMessages ON "
                "OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID "
                "WHERE OutboundMessages.IsDeleted=0",
                "SELECT OutboundMessages.OutboundMessageID, OutboundMessages.Subject, "
                "OutboundMessages.EmailFrom, OutboundMessages.EmailPrimaryTo, "
                "OutboundMessages.PriorityID, OutboundMessages.EmailDateTime, "
                "OutboundMessages.OutboundMessageStateID, OutboundMessages.TicketID FROM "
                "OutboundMessageQueue INNER JOIN OutboundMessages ON "
                "OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID "
                "WHERE OutboundMessages.IsDeleted=0 ORDER BY OutboundMessages.EmailDateTime, "
                "OutboundMessages.OutboundMessageID"};
        case 1:
            return {
                "SELECT COUNT(*) FROM InboundMessageQueue INNER JOIN InboundMessages ON "
                "InboundMessageQueue.InboundMessageID = InboundMessages.InboundMessageID "
                "WHERE InboundMessages.IsDeleted=0",
                "SELECT InboundMessages.InboundMessageID, InboundMessages.Subject, "
                "InboundMessages.EmailFrom, InboundMessages.EmailPrimaryTo, "
                "InboundMessages.PriorityID, InboundMessages.DateReceived, 0, "
                "InboundMessages.TicketID FROM InboundMessageQueue INNER JOIN InboundMessages "
                "ON InboundMessageQueue.InboundMessageID = InboundMessages.InboundMessageID "
                "WHERE InboundMessages.IsDeleted=0 ORDER BY InboundMessages.DateReceived, "
                "InboundMessages.InboundMessageID"};
        case 3:
            return {"SELECT COUNT(*) FROM OutboundMessages WHERE TicketID=0 AND IsDeleted=0",
                    "SELECT OutboundMessageID, Subject, EmailFrom, EmailPrimaryTo, PriorityID, "
                    "EmailDateTime, OutboundMessageStateID, TicketID FROM OutboundMessages WHERE "
                    "TicketID=0 AND IsDeleted=0 ORDER BY EmailDateTime, OutboundMessageID"};
        default:
            return {
                "SELECT COUNT(*) FROM InboundMessages WHERE TicketID=0 AND IsDeleted=0 AND "
                "InboundMessageID NOT IN (SELECT InboundMessageID FROM InboundMessageQueue)",
                "SELECT InboundMessageID, Subject, EmailFrom, EmailPrimaryTo, PriorityID, "
                "DateReceived, 0, TicketID FROM InboundMessages WHERE TicketID=0 AND "
                "IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID FROM "
                "InboundMessageQueue) ORDER BY DateReceived, InboundMessageID"};
    }
}

}  // namespace

struct CMessageList::Row {
    int32_t state = 0, id = 0, ticketId = 0, priority = 0, attachCount = 0, agentId = 0,
            ticketBoxId = 0, noteCount = 0;
    TIMESTAMP_STRUCT date = {};
    SQLLEN dateLen = SQL_NULL_DATA;
    char subject[256] = {};
    SQLLEN subjectLen = SQL_NULL_DATA;
    char to[256] = {};
    SQLLEN toLen = SQL_NULL_DATA;
    char from[256] = {};
    SQLLEN fromLen = SQL_NULL_DATA;
};

CMessageList::CMessageList(CISAPIData* request) : CPagedList(request) {}

CMessageList::~CMessageList() = default;

int CMessageList::Run(PageEntry_t&) {
    const std::string action = ReadAction();
    int queue = 0;
    if (m_request->GetURLInt("Queue", queue, true)) {
        RequireAdmin();
        ListQueue(RunQueueAction(queue, action));
        return 0;
    }

    if (m_handedView != 0)
        m_tbv.m_TicketBoxViewID = m_handedView;
    else
        m_request->GetURLInt("TicketBoxView", m_tbv.m_TicketBoxViewID, false);
    m_tbv.Query(*m_request->m_statement);
    switch (m_tbv.m_TicketBoxViewTypeID) {
        case kViewOutbox:
        case kViewSentItems:
        case kViewDrafts:
        case kViewApprovals:
            break;
        default:
            Fail(771, 5);
    }
    RequireAccess(kObjectAgent, m_tbv.m_AgentID, kAccessView);
    RunViewAction(action);
    ListView();
    return 0;
}

std::string CMessageList::ReadAction() {
    std::string action;
    if (m_request->IsXMLRequest())
        m_request->GetXMLFormString("Action", action, true);
    else
        m_request->GetFormString("Action", action, true);
    return action;
}

std::vector<int> CMessageList::SelectedIds() {
    std::string text;
    m_request->GetXMLFormString("selectId", text, false);
    return ParseFormIdList(text, "selectId");
}

void CMessageList::AddRefresh() {
    PageDoc().AddElement("Refresh", nullptr, false, true);
}

int CMessageList::RunQueueAction(int queue, const std::string& action) {
    CODBCQuery& query = *m_request->m_statement;
    if (action == "remove") {
        for (int id : SelectedIds()) {
            const int32_t value = id;
            query.Initialize(1, 0);
            query.BindParam(value);
            query.Execute(queue != 0
                              ? "DELETE FROM InboundMessageQueue WHERE InboundMessageID=?"
                              : "DELETE FROM OutboundMessageQueue WHERE OutboundMessageID=?");
        }
        return queue;
    }
    if (action == "revoke") {
        const std::vector<int> ids = SelectedIds();
        for (int id : ids) {
            COutboundMessage message(m_request);
            message.m_OutboundMessageID = id;
            message.Revoke();
        }
        if (!ids.empty()) AddRefresh();
        return 0;
    }
    if (action == "queueit") {
        for (int id : SelectedIds()) {
            const int32_t value = id;
            query.Initialize(1, 0);
            query.BindParam(value);
            query.Execute("INSERT INTO InboundMessageQueue (InboundMessageID) VALUES (?) ");
        }
        return 1;
    }
    if (action == "delete") {
        const std::vector<int> ids = SelectedIds();
        for (int id : ids) {
            if (queue == 2) {
                CInboundMessage message(m_request);
                message.m_InboundMessageID = id;
                message.Delete();
            } else {
                COutboundMessage message(m_request);
                message.m_OutboundMessageID = id;
                message.DeleteFromList();
            }
        }
        if (!ids.empty()) AddRefresh();
        return queue == 2 ? 2 : 3;
    }
    if (action == "deleteAll") {
        if (queue == 2) {
            TIMESTAMP_STRUCT now;
            GetTimeStamp(&now);
            SQLLEN nowLen = sizeof(now);
            const int32_t agent = SessionAgentID();
            query.Initialize(1, 0);
            query.BindParam(now, &nowLen);
            query.BindParam(agent);
            query.Execute(
                "UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ?, DeletedBy = ? WHERE "
                "TicketID=0 AND IsDeleted=0 AND InboundMessageID NOT IN (SELECT InboundMessageID "
                "FROM InboundMessageQueue)");
            AddRefresh();
            return 2;
        }
        std::vector<int> ids;
        int32_t id = 0;
        query.Initialize(1, 0);
        query.BindCol(id);
        query.Execute(
            "SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID=0 AND "
            "IsDeleted=0");
        while (query.Fetch() == 0) ids.push_back(id);
        query.Close();
        for (int each : ids) {
            COutboundMessage message(m_request);
            message.m_OutboundMessageID = each;
            message.DeleteFromList();
        }
        if (!ids.empty()) AddRefresh();
        return 3;
    }
    return queue;
}

void CMessageList::RunViewAction(const std::string& action) {
    if (action == "sort") {
        std::string sortBy;
        m_request->GetXMLFormString("SortBy", sortBy, false);
        unsigned char ascending = 0;
        if (m_request->IsXMLRequest())
            m_request->GetXMLFormByte("SortAscending", ascending, false);
        else
            m_request->GetFormByte("SortAscending", ascending, false);
        m_tbv.m_SortField = GetSortColumnIndex(sortBy);
        m_tbv.m_SortAscending = ascending ? 1 : 0;
        const int32_t field = m_tbv.m_SortField, view = m_tbv.m_TicketBoxViewID;
        const unsigned char stored = m_tbv.m_SortAscending;
        CODBCQuery& query = *m_request->m_statement;
        query.Initialize(1, 0);
        query.BindParam(field);
        query.BindParamBit(stored);
        query.BindParam(view);
        query.Execute(
            "UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?");
        return;
    }
    void (COutboundMessage::*operation)() = nullptr;
    if (action == "delete")
        operation = &COutboundMessage::Delete;
    else if (action == "revoke")
        operation = &COutboundMessage::Revoke;
    else if (action == "release")
        operation = &COutboundMessage::Release;
    else if (action == "return")
        operation = &COutboundMessage::Return;
    else
        return;
    const std::vector<int> ids = SelectedIds();
    for (int id : ids) {
        COutboundMessage message(m_request);
        message.m_OutboundMessageID = id;
        (message.*operation)();
    }
    if (!ids.empty()) AddRefresh();
}

const char* CMessageList::NormaliseSort(int& sortField, unsigned char& ascending) {
    switch (sortField) {
        case 1:
            sortField = 5;
            break;
        case 0:
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
        case 9:
        case 13:
        case 14:
            break;
        default:
            sortField = 2;
            ascending = 0;
    }
    switch (sortField) {
        case 0:
            return "Subject";
        case 3:
            return "PriorityID";
        case 4:
            return "OutboundMessageStateID";
        case 5:
            return "EmailPrimaryTo";
        case 8:
            return "AttachCount";
        default:
            return "EmailDateTime";
    }
}

void CMessageList::ListView() {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    SetItemCount(m_tbv.GetCount(query, 0));
    WritePageInfo();

    int field = m_tbv.m_SortField;
    unsigned char ascending = m_tbv.m_SortAscending;
    const char* column = NormaliseSort(field, ascending);
    m_tbv.m_SortField = field;
    m_tbv.m_SortAscending = ascending;

    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxItemList", nullptr, false, true);
    doc.EnterElement();
    const int list = doc.GetCurrent();
    doc.SetAttribute(list, "TicketBoxView", m_tbv.m_TicketBoxViewID);
    doc.SetAttribute(list, "SortBy", GetSortColumnName(field));
    doc.SetAttribute(list, "SortAscending", ascending ? 1 : 0);
    AddAgentNameAttrib("Agent", m_tbv.m_AgentID, "");
    doc.SetAttribute(list, "TypeID", m_tbv.m_TicketBoxViewTypeID);
    AddTicketBoxViewTypeAttrib("TicketBoxName", m_tbv.m_TicketBoxViewTypeID);

    // Every view selects the approvals columns too, so that the rows of all views carry the
    // author, box and note count.
    const bool approvals = m_tbv.m_TicketBoxViewTypeID == kViewApprovals;
    // The agent goes in as a parameter, so each kind of view runs one prepared text.
    const int32_t agent = m_tbv.m_AgentID;
    const char* where = approvals
                            ? "OutboundMessageID IN (SELECT ActualID FROM Approvals WHERE "
                              "ApprovalObjectTypeID=1 AND (ApproverAgentID=? OR ApproverGroupID IN "
                              "(SELECT GroupID FROM AgentGroupings WHERE AgentID=?))) AND "
                              "OutboundMessageStateID = 7 AND IsDeleted = 0"
                        : m_tbv.m_TicketBoxViewTypeID == kViewOutbox
                            ? "AgentID = ? AND IsDeleted = 0 AND OutboundMessageStateID > 2"
                        : m_tbv.m_TicketBoxViewTypeID == kViewSentItems
                            ? "AgentID = ? AND IsDeleted = 0 AND OutboundMessageStateID = 2"
                            : "AgentID = ? AND IsDeleted = 0 AND OutboundMessageStateID = 1";
    char sql[2000];
    std::snprintf(
        sql, sizeof(sql),
        "SELECT Subject, EmailPrimaryTo, EmailDateTime, OutboundMessageStateID, "
        "PriorityID, (SELECT COUNT(*) FROM OutboundMessageAttachments WHERE "
        "OutboundMessageAttachments.OutboundMessageID = OutboundMessages.OutboundMessageID) AS "
        "AttachCount, OutboundMessageID, TicketID, AgentID, (SELECT TicketBoxID FROM Tickets WHERE "
        "Tickets.TicketID = OutboundMessages.TicketID) AS TicketBoxID, EmailFrom, (SELECT COUNT(*) "
        "FROM TicketNotes WHERE TicketNotes.TicketID = OutboundMessages.TicketID) AS "
        "TicketNoteCount FROM OutboundMessages WHERE %s ORDER BY %s %s, OutboundMessageID "
        "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY",
        where, column, ascending ? "ASC" : "DESC");

    std::vector<Row> rows;
    try {
        rows.reserve(SessionRowsPerPage());
    } catch (const std::bad_alloc&) {
        Fail(771, 108);
    }
    Row row;
    SQLLEN boxLen = 0, priorityLen = 0;
    const int32_t offset = FirstRow() - 1, count = SessionRowsPerPage();
    query.Initialize(1, 0);
    query.BindParam(agent);
    if (approvals) query.BindParam(agent);
    query.BindParam(offset);
    query.BindParam(count);
    query.BindCol(row.subject, sizeof(row.subject), &row.subjectLen);
    query.BindCol(row.to, sizeof(row.to), &row.toLen);
    query.BindCol(row.date, &row.dateLen);
    query.BindCol(row.state);
    query.BindCol(row.priority, &priorityLen);
    query.BindCol(row.attachCount);
    query.BindCol(row.id);
    query.BindCol(row.ticketId);
    query.BindCol(row.agentId);
    query.BindCol(row.ticketBoxId, &boxLen);
    query.BindCol(row.from, sizeof(row.from), &row.fromLen);
    query.BindCol(row.noteCount);
    query.Execute(sql);
    while (query.Fetch() == 0) {
        if (boxLen == SQL_NULL_DATA) row.ticketBoxId = 0;
        if (priorityLen == SQL_NULL_DATA) row.priority = 0;
        rows.push_back(row);
    }
    query.Close();
    WriteRows(rows, approvals);
    doc.LeaveElement();
    Log("CMessageList::ListView TicketBoxViewID: %lld - Elapsed: %lld", m_tbv.m_TicketBoxViewID,
        MillisSince(start));
}

void CMessageList::ListQueue(int queue) {
    const auto start = Clock::now();
    CODBCQuery& query = *m_request->m_statement;
    const QueueSql sql = QueueStatements(queue);
    int32_t count = 0;
    query.Initialize(1, 0);
    query.BindCol(count);
    query.Execute(sql.count);
    if (query.Fetch() != 0) count = 0;
    query.Close();
    SetItemCount(count);
    WritePageInfo();

    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketBoxItemList", nullptr, false, true);
    doc.EnterElement();
    doc.SetAttribute(doc.GetCurrent(), "QueueID", queue);

    std::vector<Row> rows;
    try {
        rows.reserve(SessionRowsPerPage());
    } catch (const std::bad_alloc&) {
        Fail(771, 108);
    }
    Row row;
    SQLLEN priorityLen = 0, ticketLen = 0;
    query.Initialize(1, 0);
    query.BindCol(row.id);
    query.BindCol(row.subject, sizeof(row.subject), &row.subjectLen);
    query.BindCol(row.from, sizeof(row.from), &row.fromLen);
    query.BindCol(row.to, sizeof(row.to), &row.toLen);
    query.BindCol(row.priority, &priorityLen);
    query.BindCol(row.date, &row.dateLen);
    query.BindCol(row.state);
    query.BindCol(row.ticketId, &ticketLen);
    query.Execute(sql.rows);
    for (int n = 1; query.Fetch() == 0; ++n) {
        if (n < FirstRow()) continue;
        if (priorityLen == SQL_NULL_DATA) row.priority = 0;
        if (ticketLen == SQL_NULL_DATA) row.ticketId = 0;
        rows.push_back(row);
        if (static_cast<int>(rows.size()) >= SessionRowsPerPage()) break;
    }
    query.Close();
    WriteRows(rows, false);
    doc.LeaveElement();
    Log("CMessageList::ListQueue Queue: %lld - Elapsed: %lld", queue, MillisSince(start));
}

void CMessageList::WriteRows(const std::vector<Row>& rows, bool approvals) {
    CXMLDocument& doc = PageDoc();
    for (const Row& row : rows) {
        doc.AddElement("Item", nullptr, false, true);
        doc.EnterElement();
        const int item = doc.GetCurrent();
        CORVString subject(row.subjectLen == SQL_NULL_DATA ? "" : row.subject);
        subject.EscapeAngleBrackets();
        if (subject.str().empty()) subject = std::string("[No Subject]");
        CORVString date;
        GetDateTimeString(&row.date, row.dateLen, &date, true, true);
        doc.SetAttribute(item, "ID", row.id);
        doc.SetAttribute(item, "TicketID", row.ticketId);
        doc.SetAttribute(item, "Subject", subject.c_str());
        doc.SetAttribute(item, "Date", date.c_str());
        doc.SetAttribute(item, "To", row.toLen == SQL_NULL_DATA ? "" : row.to);
        doc.SetAttribute(item, "State", row.state);
        AddOutboundMsgStateAttrib("StateName", row.state);
        doc.SetAttribute(item, "Prority", row.priority);
        AddTicketPriorityAttrib("PriorityName", row.priority);
        doc.SetAttribute(item, "AttachCount", row.attachCount);
        doc.SetAttribute(item, "From", row.fromLen == SQL_NULL_DATA ? "" : row.from);
        if (approvals) AddAgentNameAttrib("AgentName", row.agentId, "");
        AddTicketBoxNameAttrib("TBName", row.ticketBoxId);
        doc.SetAttribute(item, "NoteCount", row.noteCount);
        doc.LeaveElement();
    }
}
