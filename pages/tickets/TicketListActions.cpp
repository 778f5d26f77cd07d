// The ticket list's actions: delete, take ownership and escalate selected tickets, take the
// oldest waiting tickets of a box, store a view's sort, and mark a ticket read or unread.
#include <chrono>
#include <cstdarg>
#include <string>
#include <vector>

#include "db/ODBCQuery.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/FormIdList.h"
#include "pages/framework/Ticket.h"
#include "pages/tickets/TicketList.h"
#include "runtime/ISAPIData.h"
#include "services/TicketBoxViewFns.h"
#include "services/TicketHistoryFns.h"

namespace {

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

void CTicketList::RunAction(const std::string& action) {
    if (action == "sort") {
        SetSort();
        return;
    }
    if (action == "delete")
        DeleteTickets();
    else if (action == "takeownership")
        TakeOwnership();
    else if (action == "escalate")
        EscalateTickets();
    else if (action == "getoldest")
        GetOldest();
    else
        return;
    PageDoc().AddElement("UpdateAllCounts", nullptr, false, true);
}

std::vector<int> CTicketList::SelectedIds() {
    std::string text;
    m_request->GetXMLFormString("selectId", text, false);
    return ParseFormIdList(text, "selectId");
}

void CTicketList::DeleteTickets() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Delete(true);
    }
}

void CTicketList::TakeOwnership() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Reassign(SessionAgentID());
    }
}

void CTicketList::EscalateTickets() {
    for (int id : SelectedIds()) {
        CTicket ticket(m_request, id);
        ticket.Escalate();
    }
}

void CTicketList::SetSort() {
    CODBCQuery& query = *m_request->m_statement;
    int view = m_viewID;
    if (view <= 0 && m_folderID > 0) view = ResolveFolderView();
    if (view <= 0) return;
    std::string sortBy;
    bool ascending = false;
    m_request->GetURLString("SortBy", sortBy, false);
    m_request->GetURLBool("SortAscending", ascending, false);

    CTBVInfo stored;
    stored.m_TicketBoxViewID = view;
    stored.Query(query);
    RequireViewChange(stored.m_AgentID);

    const int32_t field = GetSortColumnIndex(sortBy), id = view;
    const unsigned char asc = ascending ? 1 : 0;
    query.Initialize(1, 0);
    query.BindParam(field);
    query.BindParamBit(asc);
    query.BindParam(id);
    query.Execute(
        "UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?");
}

void CTicketList::GetOldest() {
    CODBCQuery& query = *m_request->m_statement;
    int box = 0;
    if (m_viewID <= 0) {
        box = -m_viewID;
    } else {
        CTBVInfo view;
        view.m_TicketBoxViewID = m_viewID;
        view.Query(query);
        box = view.m_TicketBoxID;
    }
    RequireAccess(kObjectAgent, SessionAgentID(), kAccessAssign);
    RequireAccess(kObjectTicketBox, box, kAccessChange);
    int wanted = 0;
    m_request->GetXMLFormInt("SelectID", wanted, false);
    if (wanted <= 0) return;

    CORVString sql;
    if (SessionIsAdmin())
        sql.Format(
            "SELECT TOP %d TicketID FROM Tickets WHERE TicketBoxID=? AND IsDeleted=0 AND "
            "TicketStateID > 1 AND OwnerID=0 AND LockedBy=0 ORDER BY OpenTimeStamp",
            wanted);
    else
        sql.Format(
            "SELECT TOP %d TicketID FROM Tickets INNER JOIN AgentTicketCategories ATC ON "
            "Tickets.TicketCategoryID=ATC.TicketCategoryID WHERE ATC.AgentID=%d AND TicketBoxID=? "
            "AND IsDeleted=0 AND TicketStateID > 1 AND OwnerID=0 AND LockedBy=0 ORDER BY "
            "OpenTimeStamp",
            wanted, SessionAgentID());
    const int32_t boxId = box;
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindParam(boxId);
    query.BindCol(id);
    query.Execute(sql.c_str());
    std::vector<int> ids;
    while (query.Fetch() == 0) ids.push_back(id);
    query.Close();
    for (int ticketId : ids) {
        CTicket ticket(m_request, ticketId);
        ticket.Reassign(SessionAgentID());
    }
}

void CTicketList::ReadMarks(bool logIt) {
    int ticketId = 0, read = 0;
    if (!m_request->GetXMLFormInt("ticketID", ticketId, true))
        m_request->GetURLInt("ticketID", ticketId, true);
    if (!m_request->GetXMLFormInt("action", read, true)) m_request->GetURLInt("action", read, true);
    if (logIt) Log("CTicketList::Run TicketRead TicketID [%d] Read/Unread [%d]", ticketId, read);
    if (ticketId == 0) return;
    // Marks are written only for tickets the agent may read.
    CTicket ticket(m_request, ticketId);
    ticket.Query();
    SetInboundMessagesAsRead(ticketId, read);
    SetTicketNotesAsRead(ticketId, read);
}

void CTicketList::SetInboundMessagesAsRead(int ticketID, int read) {
    Log("CTicketList::SetInboundMessagesAsRead TicketID [%d] Read/Unread [%d]", ticketID, read);
    TIMESTAMP_STRUCT cutoff{};
    const bool useCutoff = read != 0 && GetUnreadCutoffDate(cutoff);
    MarkMessages(ticketID, read != 0, useCutoff ? &cutoff : nullptr);
}

void CTicketList::MarkMessages(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t ticket = ticketID, agent = SessionAgentID();
    TIMESTAMP_STRUCT date = cutoff ? *cutoff : TIMESTAMP_STRUCT{};
    SQLLEN dateLen = sizeof date;
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindParam(ticket);
    query.BindCol(id);
    std::string sql =
        "SELECT InboundMessages.InboundMessageID FROM InboundMessages INNER JOIN Tickets ON "
        "InboundMessages.TicketID = Tickets.TicketID WHERE (InboundMessages.IsDeleted = 0) AND "
        "(Tickets.TicketID = ?)";
    if (cutoff) {
        Log("CTicketList::SetInboundMessagesAsRead Using CutOffDate [%0d/%0d/%0d]", date.month,
            date.day, date.year);
        query.BindParam(date, &dateLen);
        sql += " AND (InboundMessages.DateReceived > ?)";
    } else {
        Log("CTicketList::SetInboundMessagesAsRead Not Using CutOffDate");
    }
    query.Execute(sql.c_str());
    std::vector<int> ids;
    while (query.Fetch() == 0) {
        Log("CTicketList::SetInboundMessagesAsRead InboundMessageID [%d] added to list", id);
        ids.push_back(id);
    }
    query.Close();

    for (int message : ids) {
        CORVString lookup;
        lookup.Format(
            "SELECT InboundMessageReadID FROM InboundMessageRead WHERE InboundMessageID = %d AND "
            "AgentID = %d",
            message, agent);
        Log("CTicketList::SetInboundMessagesAsRead Query [%s]", lookup.c_str());
        int32_t markId = 0;
        query.Initialize(1, 0);
        query.BindCol(markId);
        query.Execute(lookup.c_str());
        const bool marked = query.Fetch() == 0;
        query.Close();
        if (read == marked) continue;
        const int32_t messageId = message;
        query.Initialize(1, 0);
        query.BindParam(messageId);
        query.BindParam(agent);
        if (read) {
            Log("CTicketList::SetInboundMessagesAsRead Adding InboundMessageRead for "
                "InboundMessageID [%d] and AgentID [%d]",
                message, agent);
            query.Execute(
                "INSERT INTO InboundMessageRead (InboundMessageID, AgentID) VALUES (?, ?)");
        } else {
            Log("CTicketList::SetInboundMessagesAsRead Removing InboundMessageRead for "
                "InboundMessageID [%d] and AgentID [%d]",
                message, agent);
            query.Execute(
                "DELETE FROM InboundMessageRead WHERE InboundMessageID = ? AND AgentID = ?");
        }
        int32_t owner = 0;
        query.Initialize(1, 0);
        query.BindParam(messageId);
        query.BindCol(owner);
        query.Execute("SELECT TicketID FROM InboundMessages WHERE (InboundMessageID = ?)");
        const bool found = query.Fetch() == 0;
        query.Close();
        if (found) AddTicketHistoryMessageRead(query, agent, owner, read ? 1 : 0, message);
    }
}

void CTicketList::SetTicketNotesAsRead(int ticketID, int read) {
    TIMESTAMP_STRUCT cutoff{};
    const bool useCutoff = read != 0 && GetUnreadCutoffDate(cutoff);
    MarkNotes(ticketID, read != 0, useCutoff ? &cutoff : nullptr);
}

void CTicketList::MarkNotes(int ticketID, bool read, const TIMESTAMP_STRUCT* cutoff) {
    CODBCQuery& query = *m_request->m_statement;
    const int32_t ticket = ticketID, agent = SessionAgentID();
    TIMESTAMP_STRUCT date = cutoff ? *cutoff : TIMESTAMP_STRUCT{};
    SQLLEN dateLen = sizeof date;
    int32_t id = 0;
    query.Initialize(1, 0);
    query.BindParam(ticket);
    query.BindCol(id);
    std::string sql =
        "SELECT TicketNotes.TicketNoteID FROM TicketNotes INNER JOIN Tickets ON "
        "TicketNotes.TicketID = Tickets.TicketID WHERE (Tickets.TicketID = ?)";
    if (cutoff) {
        query.BindParam(date, &dateLen);
        sql += " AND (TicketNotes.DateCreated > ?)";
    }
    query.Execute(sql.c_str());
    std::vector<int> ids;
    while (query.Fetch() == 0) ids.push_back(id);
    query.Close();

    for (int note : ids) {
        CORVString lookup;
        lookup.Format(
            "SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = %d AND AgentID = "
            "%d",
            note, agent);
        int32_t markId = 0;
        query.Initialize(1, 0);
        query.BindCol(markId);
        query.Execute(lookup.c_str());
        const bool marked = query.Fetch() == 0;
        query.Close();
        if (read == marked) continue;
        const int32_t noteId = note;
        query.Initialize(1, 0);
        query.BindParam(noteId);
        query.BindParam(agent);
        query.Execute(read ? "INSERT INTO TicketNotesRead (TicketNoteID, AgentID) VALUES (?, ?)"
                           : "DELETE FROM TicketNotesRead WHERE TicketNoteID = ? AND AgentID = ?");
    }
}
