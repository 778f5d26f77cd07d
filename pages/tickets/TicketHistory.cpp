// The thread view of a ticket: one query fetches every message, the reply structure is built in
// memory and written in one pass with replies nested inside the message they answer; the notes
// follow, newest first.
#include "pages/tickets/TicketHistory.h"

#include <cstdlib>
#include <string>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/Ticket.h"
#include "pages/messages/InboundMessage.h"
#include "pages/messages/OutboundMessage.h"
#include "pages/tickets/TicketNotes.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kOutboundDraft = 1;

std::string Text(const char* buffer, SQLLEN len) {
    return len == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

std::string MessageQuery(bool deleted, bool emailDates) {
    const std::string flag = deleted ? "IsDeleted=1" : "IsDeleted=0";
    return std::string(
               "SELECT InboundMessageID,1,Subject,EmailFrom,PriorityID,0,ReplyToMsgID,"
               "ReplyToIDIsInbound,ContactID,0,0,") +
           (emailDates ? "EmailDateTime" : "DateReceived") +
           " as Date,(SELECT COUNT(*) InboundMessageID FROM InboundMessageAttachments WHERE "
           "InboundMessageID = I.InboundMessageID) FROM InboundMessages as I WHERE TicketID=? "
           "AND " +
           flag +
           " UNION SELECT OutboundMessageID,0,Subject,EmailFrom,PriorityID,AgentID,ReplyToMsgID,"
           "ReplyToIDIsInbound,0,OutboundMessageTypeID,OutboundMessageStateID,EmailDateTime as "
           "Date,(SELECT COUNT(*) OutboundMessageID FROM OutboundMessageAttachments WHERE "
           "OutboundMessageID = O.OutboundMessageID) FROM OutboundMessages as O WHERE "
           "TicketID=? AND " +
           flag + " ORDER BY Date";
}

}  // namespace

CTicketHistory::CTicketHistory(CISAPIData* request) : CXMLDataClass(request) {
    std::string mode;
    GetServerParameter(67, mode, "");
    m_dateMode = std::atoi(mode.c_str());
}

int CTicketHistory::Run(PageEntry_t&) {
    int value = 0;
    if (m_request->GetURLInt("ShowTicketDetails", value, true)) ShowTicketDetails = value ? 1 : 0;
    if (m_request->GetURLInt("Threaded", value, true)) Threaded = value ? 1 : 0;
    if (m_request->GetURLInt("ShowBodies", value, true)) ShowBodies = value ? 1 : 0;
    m_request->GetURLInt("IsDeleted", IsDeleted, true);
    m_request->GetURLInt("MaxMsgThreads", MaxMsgThreads, true);
    m_request->GetURLInt("MaxNoteThreads", MaxNoteThreads, true);
    int ticketId = 0;
    std::string id;
    if (!m_request->GetURLString("ID", id, true))
        ORV_THROW(1536, "Missing required parameter ID", 1, "ID");
    ticketId = std::atoi(id.c_str());
    GenerateXML(ticketId);
    return 0;
}

void CTicketHistory::GenerateXML(int ticketId) {
    CTicket ticket(m_request, ticketId);
    ticket.Query();
    CXMLDocument& doc = PageDoc();
    if (ShowTicketDetails) {
        ticket.GenerateXML();
    } else {
        doc.AddElement("Ticket", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", ticketId);
    }
    doc.EnterElement();

    m_messages.clear();
    m_replies.clear();
    m_dates.clear();
    CODBCQuery& q = *m_request->m_statement;
    MsgRow row;
    SQLLEN lens[12] = {};
    const int32_t id = ticketId;
    q.Initialize(1, 0);
    q.BindParam(id);
    q.BindParam(id);
    q.BindCol(row.id, &lens[0]);
    q.BindColTinyInt(row.inbound, &lens[1]);
    q.BindCol(row.subject, sizeof row.subject, &row.subjectLen);
    q.BindCol(row.emailFrom, sizeof row.emailFrom, &row.emailFromLen);
    q.BindCol(row.priorityId, &lens[2]);
    q.BindCol(row.agentId, &lens[3]);
    q.BindCol(row.replyToMsgId, &lens[4]);
    q.BindColBit(row.replyToIsInbound, &lens[5]);
    q.BindCol(row.contactId, &lens[6]);
    q.BindCol(row.outboundTypeId, &lens[7]);
    q.BindCol(row.outboundStateId, &lens[8]);
    q.BindCol(row.date, &row.dateLen);
    q.BindCol(row.attachCount, &lens[9]);
    q.Execute(MessageQuery(IsDeleted != 0, m_dateMode == 2).c_str());
    while (q.Fetch() == 0) {
        MsgRow r = row;
        if (lens[4] == SQL_NULL_DATA) r.replyToMsgId = 0;
        if (lens[5] == SQL_NULL_DATA) r.replyToIsInbound = 0;
        if (!Threaded && r.inbound) {
            r.replyToMsgId = 0;
            r.replyToIsInbound = 0;
        }
        const MsgKey key{r.id, r.inbound ? 1 : 0};
        m_dates.push_back(key);
        m_messages[key] = r;
        if (Threaded || !r.inbound)
            m_replies.emplace(MsgKey{r.replyToMsgId, r.replyToIsInbound ? 1 : 0}, key);
        row = MsgRow();
    }

    int threads = 0;
    for (const MsgKey& key : m_dates) {
        const MsgRow& r = m_messages[key];
        if (m_messages.count(MsgKey{r.replyToMsgId, r.replyToIsInbound ? 1 : 0}) != 0) continue;
        if (MaxMsgThreads != 0 && threads >= MaxMsgThreads) {
            doc.AddElement("More", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "Description", "Max thread limit reached");
            break;
        }
        GenerateMessageXML(r);
        ListMessageChildren(key);
        ++threads;
    }
    doc.LeaveElement();
    ListNotes(ticketId);
}

void CTicketHistory::ListMessageChildren(const MsgKey& key) {
    CXMLDocument& doc = PageDoc();
    doc.EnterElement();
    auto [from, to] = m_replies.equal_range(key);
    for (auto it = from; it != to; ++it) {
        auto found = m_messages.find(it->second);
        // A message listed as its own reply would never end.
        if (found == m_messages.end() || it->second == key) continue;
        GenerateMessageXML(found->second);
        ListMessageChildren(found->first);
    }
    doc.LeaveElement();
}

void CTicketHistory::GenerateMessageXML(const MsgRow& row) {
    CXMLDocument& doc = PageDoc();
    CODBCQuery& q = *m_request->m_statement;
    doc.AddElement("Message", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "ID", row.id);
    doc.SetAttribute(el, "Inbound", row.inbound ? 1 : 0);
    if (!row.inbound) {
        doc.SetAttribute(el, "beenread", 1);
    } else if (CTicketNotes::IsBeforeReadCutoff(q, row.date, row.dateLen)) {
        doc.SetAttribute(el, "beenread", 1);
        doc.SetAttribute(el, "usecuttoffdate", 1);
    } else {
        int32_t message = row.id, agent = SessionAgentID(), readId = 0;
        q.Initialize(1, 0);
        q.BindCol(readId);
        q.BindParam(message);
        q.BindParam(agent);
        q.Execute(
            "SELECT InboundMessageReadID FROM InboundMessageRead WHERE (InboundMessageID = ?) "
            "AND (AgentID = ?)");
        doc.SetAttribute(el, "beenread", q.Fetch() == 0 ? 1 : 0);
        doc.SetAttribute(el, "usecuttoffdate", 0);
    }
    doc.SetAttribute(el, "Priority", row.priorityId);
    AddTicketPriorityAttrib("PriorityName", row.priorityId);
    if (row.inbound)
        doc.SetAttribute(el, "ContactID", row.contactId);
    else
        AddAgentNameAttrib("AgentName", row.agentId, "Auto-Responder");
    doc.SetAttribute(el, "EmailAddr", Text(row.emailFrom, row.emailFromLen));
    CORVString subject(Text(row.subject, row.subjectLen));
    subject.EscapeAngleBrackets();
    subject.EscapeJavaScript(false);
    doc.SetAttribute(el, "Subject", subject.c_str());
    CORVString date;
    GetDateTimeString(&row.date, row.dateLen, &date, true, true);
    doc.SetAttribute(el, "Date", date.c_str());
    doc.SetAttribute(el, "AttachCount", row.attachCount);
    doc.SetAttribute(el, "IsDraft", !row.inbound && row.outboundStateId == kOutboundDraft ? 1 : 0);
    doc.SetAttribute(el, "OutboundType", row.outboundTypeId);
    if (ShowBodies) WriteMessageContent(row);
    doc.LeaveElement();
}

// The message objects load the body with the same read check, virus check and replacement
// texts as the message view, and prepare it through the same sanitiser.
void CTicketHistory::WriteMessageContent(const MsgRow& row) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Content", nullptr, false, true);
    doc.EnterElement();
    if (row.inbound) {
        CInboundMessage message(m_request);
        message.m_InboundMessageID = row.id;
        message.Query();
        message.GenerateXML(true, 0, false);
    } else {
        COutboundMessage message(m_request);
        message.m_OutboundMessageID = row.id;
        message.Query();
        message.GenerateXML(true, 0, false);
    }
    doc.LeaveElement();
}

void CTicketHistory::GetNoteCounts(int ticketId, int& total, int& unread) {
    CODBCQuery& q = *m_request->m_statement;
    TIMESTAMP_STRUCT cutoff{};
    SQLLEN cutoffLen = sizeof cutoff;
    const bool useCutoff = GetUnreadCutoffDate(cutoff);
    int32_t agent = SessionAgentID(), ticket = ticketId, read = 0, all = 0;
    q.Initialize(1, 0);
    q.BindCol(read);
    q.BindCol(all);
    q.BindParam(agent);
    q.BindParam(ticket);
    if (useCutoff) q.BindParam(cutoff, &cutoffLen);
    q.BindParam(ticket);
    if (useCutoff) q.BindParam(cutoff, &cutoffLen);
    const std::string date = useCutoff ? " AND (TicketNotes.DateCreated > ?)" : "";
    const std::string sql =
        "SELECT (SELECT COUNT(*) FROM TicketNotesRead INNER JOIN TicketNotes ON "
        "TicketNotesRead.TicketNoteID = TicketNotes.TicketNoteID INNER JOIN Tickets ON "
        "TicketNotes.TicketID = Tickets.TicketID WHERE (TicketNotesRead.AgentID = ?) AND "
        "(Tickets.TicketID = ?)" +
        date + "), (SELECT COUNT(*) FROM TicketNotes WHERE (TicketID = ?)" + date + ")";
    q.Execute(sql.c_str());
    total = unread = 0;
    if (q.Fetch() == 0) {
        total = all;
        unread = all - read;
    }
}

void CTicketHistory::ListNotes(int ticketId) {
    int total = 0, unread = 0;
    GetNoteCounts(ticketId, total, unread);
    CODBCQuery& q = *m_request->m_statement;
    m_notes.clear();
    {
        TTicketNotes row;
        SQLLEN idLen = 0, countLen = 0, agentLen = 0, voipLen = 0;
        const int32_t id = ticketId;
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindCol(row.m_TicketNoteID, &idLen);
        q.BindCol(row.m_NumAttach, &countLen);
        q.BindCol(row.m_DateCreated, &row.m_DateCreatedLen);
        q.BindCol(row.m_AgentID, &agentLen);
        q.BindColBit(row.m_IsVoipNote, &voipLen);
        q.Execute(
            "SELECT TicketNoteID, (SELECT COUNT(1) FROM NoteAttachments WHERE "
            "NoteID=TicketNoteID AND NoteTypeID=1),DateCreated, AgentID, IsVoipNote, Note FROM "
            "TicketNotes WHERE TicketID = ? ORDER BY DateCreated DESC");
        while (q.Fetch() == 0) {
            q.GetData(SQL_C_CHAR, &row.m_Note.m_pBuf, &row.m_Note.m_nAlloc, &row.m_Note.m_nLen);
            m_notes.push_back(row);
        }
    }

    CXMLDocument& doc = PageDoc();
    doc.AddElement("TicketNotes", nullptr, false, true);
    doc.SetAttribute(doc.GetChild(), "unreadnotecount", unread);
    doc.SetAttribute(doc.GetChild(), "notecount", total);
    doc.EnterElement();
    int written = 0;
    for (const TTicketNotes& note : m_notes) {
        if (MaxNoteThreads != 0 && written >= MaxNoteThreads) {
            doc.AddElement("More", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "Description", "More notes are avaliable");
            break;
        }
        int beenRead = 1;
        if (!CTicketNotes::IsBeforeReadCutoff(q, note.m_DateCreated, note.m_DateCreatedLen)) {
            int32_t noteId = note.m_TicketNoteID, agent = SessionAgentID(), readId = 0;
            q.Initialize(1, 0);
            q.BindCol(readId);
            q.BindParam(noteId);
            q.BindParam(agent);
            q.Execute(
                "SELECT TicketNotesReadID FROM TicketNotesRead WHERE TicketNoteID = ? AND "
                "AgentID = ?");
            beenRead = q.Fetch() == 0 ? 1 : 0;
        }
        CORVString date;
        GetDateTimeString(&note.m_DateCreated, note.m_DateCreatedLen, &date, true, true);
        doc.AddElement("TicketNote", nullptr, false, true);
        doc.EnterElement();
        const int el = doc.GetCurrent();
        doc.SetAttribute(el, "TicketNoteID", note.m_TicketNoteID);
        doc.SetAttribute(el, "NumAttach", note.m_NumAttach);
        doc.SetAttribute(el, "IsVoipNote", note.m_IsVoipNote ? 1 : 0);
        doc.SetAttribute(el, "beenread", beenRead);
        doc.SetAttribute(el, "DateCreated", date.c_str());
        AddAgentNameAttrib("Agent", note.m_AgentID, "Not Available");
        const std::string text =
            note.m_Note.m_nLen > 0 && note.m_Note.m_pBuf ? note.m_Note.m_pBuf : "";
        doc.AddElement("Preview", nullptr, false, true);
        doc.SetElementData(doc.GetChild(), CTicketNotes::Preview(text, 128), true);
        if (ShowBodies) {
            doc.AddElement("Text", nullptr, false, true);
            doc.SetElementData(doc.GetChild(), text, true);
        }
        doc.LeaveElement();
        ++written;
    }
    doc.LeaveElement();
}
