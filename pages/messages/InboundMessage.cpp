// The inbound message object: loading for display and for the composer, the "Message" element
// with its sanitised body, soft deletion with the ticket's rules, the first virus scan of a body,
// the read cut-off, and the read-flag page.
#include "pages/messages/InboundMessage.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <tuple>

#include "db/ODBCQuery.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/Ticket.h"
#include "runtime/ISAPIData.h"
#include "services/ContactFns.h"
#include "services/TicketHistoryFns.h"

namespace {

constexpr int kMessageFailure = 771;
constexpr SQLLEN kTimestampLength = sizeof(TIMESTAMP_STRUCT);

[[noreturn]] void Fail(int line, const CORVString& text) {
    throw CORVException("InboundMessage", line, kMessageFailure, text, 1, "");
}

[[noreturn]] void FailId(int line, const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    Fail(line, text);
}

// The DataValue of a server parameter straight from the table; false when there is no row.
bool ReadParameter(CODBCQuery& q, int id, std::string& out) {
    char value[257] = {};
    SQLLEN len = 0;
    const int32_t key = id;
    q.Initialize(1, 0);
    q.BindCol(value, sizeof value, &len);
    q.BindParam(key);
    q.Execute("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=?");
    if (q.Fetch() != 0) return false;
    out = len == SQL_NULL_DATA ? "" : value;
    return true;
}

auto Ordered(const TIMESTAMP_STRUCT& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction);
}

std::string Text(const LongText_t& text) {
    return text.m_nLen > 0 && text.m_pBuf ? std::string(text.m_pBuf) : std::string();
}

std::string DateText(const TIMESTAMP_STRUCT& ts, SQLLEN len) {
    CORVString out;
    GetDateTimeString(&ts, len, &out, true, true);
    return out.str();
}

}  // namespace

namespace message_detail {

std::string ArchivePath(CODBCQuery& q, int archiveId) {
    char path[1024] = {};
    SQLLEN len = 0;
    const int32_t id = archiveId;
    q.Initialize(1, 0);
    q.BindCol(path, sizeof path, &len);
    q.BindParam(id);
    q.Execute("SELECT ArcFilePath FROM Archives WHERE ArchiveID=?");
    if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "";
    return path;
}

long long TickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LogTiming(const char* what, long long begin) {
    const long long end = TickCount();
    CORVString line;
    line.Format("%s Begin:%lld - End:%lld - Elapsed:%lld", what, begin, end, end - begin);
    TheDebugLog().Write(line.c_str());
}

}  // namespace message_detail

using namespace message_detail;

CInboundMessage::CInboundMessage(CISAPIData* request) : CXMLDataClass(request) {
    GetTimeStamp(&m_EmailDateTime);
    m_EmailDateTimeLen = kTimestampLength;
    m_DateReceived = m_EmailDateTime;
    m_DateReceivedLen = kTimestampLength;
    m_DeletedTimeLen = SQL_NULL_DATA;
    m_IsDeleted = 2;  // not loaded
}

bool CInboundMessage::IsHtml() const {
    return strcasecmp(m_MediaSubType, "html") == 0;
}

void CInboundMessage::LoadRow() {
    if (m_InboundMessageID == 0) Fail(__LINE__, "An InboundMessageID must be specified");
    if (TInboundMessages::Query(*m_request->m_statement) != 0)
        FailId(__LINE__, "Inbound Message (%d) does not exist in the database", m_InboundMessageID);
}

void CInboundMessage::Query() {
    LoadRow();
    CODBCQuery& q = *m_request->m_statement;
    {
        CTicket ticket(m_request, m_TicketID);
        ticket.RequireRead(true);
    }
    CheckBodyVirus();

    NormalizeAddressList(m_EmailTo);
    NormalizeAddressList(m_EmailCc);
    NormalizeAddressList(m_EmailReplyTo);
    if (m_EmailFromName[0] != '\0') {
        CORVString from;
        from.Format("\"%s\" <%s>", m_EmailFromName, m_EmailFrom);
        if (from.size() < 255) {
            std::snprintf(m_EmailFrom, sizeof m_EmailFrom, "%s", from.c_str());
            m_EmailFromLen = static_cast<SQLLEN>(from.size());
        }
    }

    if (m_IsDeleted == 1) {
        m_Body.Set("Message has been deleted");
    } else if (m_ArchiveID != 0) {
        CORVString text;
        text.Format("This message has been archived to: %s", ArchivePath(q, m_ArchiveID).c_str());
        m_Body.Set(text.str());
    } else if (m_VirusScanStateID == 6 || m_VirusScanStateID == 8) {
        CORVString text;
        text.FormatResource(220, m_VirusName);
        m_Body.Set(text.str());
    }

    const int32_t id = m_InboundMessageID;
    m_repliedToLen = SQL_NULL_DATA;
    q.Initialize(1, 0);
    q.BindCol(m_repliedTo, &m_repliedToLen);
    q.BindParam(id);
    q.Execute(
        "SELECT EmailDateTime FROM OutboundMessages WHERE ReplyToMsgID=? and "
        "ReplyToIDIsInbound=1 ORDER BY EmailDateTime Desc");
    if (q.Fetch() != 0) m_repliedToLen = SQL_NULL_DATA;

    m_beenRead = m_useCutoff = false;
    if (IsBeforeReadCutoff()) {
        m_beenRead = m_useCutoff = true;
    } else {
        const int32_t agent = SessionAgentID();
        int32_t readId = 0;
        SQLLEN readLen = 0;
        q.Initialize(1, 0);
        q.BindCol(readId, &readLen);
        q.BindParam(id);
        q.BindParam(agent);
        q.Execute(
            "SELECT InboundMessageReadID FROM InboundMessageRead WHERE InboundMessageID = ? AND "
            "AgentID = ?");
        m_beenRead = q.Fetch() == 0;
    }

    CAttachment lister(m_request);
    lister.ListInboundAttachments(m_InboundMessageID, m_attachments);
}

void CInboundMessage::CheckBodyVirus() {
    std::string scanning;
    GetServerParameter(12, scanning, "");
    if (scanning == "0" || m_VirusScanStateID != 1) return;

    CORVString virus;
    std::string repaired;
    const int result = ScanMessageBody(m_Body.c_str(), &virus, &repaired);
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_InboundMessageID;
    q.Initialize(1, 0);
    if (result == 1029) {
        m_VirusScanStateID = 6;
        std::snprintf(m_VirusName, sizeof m_VirusName, "%s", virus.c_str());
        q.BindParam(m_VirusScanStateID);
        q.BindParam(m_VirusName);
        q.BindParam(id);
        q.Execute(
            "UPDATE InboundMessages SET VirusScanStateID=?,VirusName=? WHERE InboundMessageID=?");
    } else if (result == 1036) {
        m_VirusScanStateID = 5;
        m_Body.Set(repaired);
        q.BindParam(m_VirusScanStateID);
        q.BindParamLongText(m_Body.c_str());
        q.BindParam(id);
        q.Execute("UPDATE InboundMessages SET VirusScanStateID=?,Body=? WHERE InboundMessageID=?");
    } else {
        m_VirusScanStateID = 2;
        q.BindParam(m_VirusScanStateID);
        q.BindParam(id);
        q.Execute("UPDATE InboundMessages SET VirusScanStateID=? WHERE InboundMessageID=?");
    }
}

bool CInboundMessage::IsBeforeReadCutoff() {
    CODBCQuery& q = *m_request->m_statement;
    std::string value;
    if (!ReadParameter(q, 41, value) || value != "1") return false;
    if (!ReadParameter(q, 42, value) || value.empty()) return false;
    if (m_DateReceivedLen == SQL_NULL_DATA) return false;

    int parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3 && pos <= value.size(); ++i) {
        const size_t slash = i < 2 ? value.find('/', pos) : std::string::npos;
        parts[i] = std::atoi(
            value.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos)
                .c_str());
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    TIMESTAMP_STRUCT cutoff = {};
    cutoff.month = static_cast<SQLUSMALLINT>(parts[0]);
    cutoff.day = static_cast<SQLUSMALLINT>(parts[1]);
    cutoff.year = static_cast<SQLSMALLINT>(parts[2]);
    cutoff.hour = 23;
    cutoff.minute = 59;
    cutoff.second = 59;
    return Ordered(cutoff) > Ordered(m_DateReceived);
}

// Remote images of a mail load only when the agent asked for them on that message: the URL
// parameter "ShowImages" lists the ids of such messages, separated by commas. A tracking image
// would otherwise tell the sender when and from where the mail was read.
bool CInboundMessage::RemoteImagesAsked() const {
    std::string list;
    if (!m_request->GetURLString("ShowImages", list, true)) return false;
    CORVString ids(list);
    int id = 0;
    while (ids.GetNextInt(id))
        if (id == m_InboundMessageID && id != 0) return true;
    return false;
}

int CInboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    doc.AddElement("Message", nullptr, false, true);
    doc.EnterElement();
    const int el = doc.GetCurrent();
    doc.SetAttribute(el, "ID", m_InboundMessageID);
    doc.SetAttribute(el, "IsDeleted", m_IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "usecuttoffdate", m_useCutoff ? "1" : "0");
    doc.SetAttribute(el, "beenread", m_beenRead ? "1" : "0");
    doc.SetAttribute(el, "Type", "inbound");
    doc.SetAttribute(el, "HTML", IsHtml() ? 1 : 0);
    doc.SetAttribute(el, "EmailDateTime", DateText(m_EmailDateTime, m_EmailDateTimeLen));
    doc.SetAttribute(el, "DateReceived", DateText(m_DateReceived, m_DateReceivedLen));
    doc.SetAttribute(el, "PriorityID", m_PriorityID);
    doc.SetAttribute(el, "ContactID", m_ContactID);

    CORVString headers(Text(m_PopHeaders));
    headers.EscapeAngleBrackets();
    std::string withBreaks;
    for (char c : headers.str()) {
        if (c == '\r')
            withBreaks += "<br/>";
        else
            withBreaks += c;
    }
    doc.AddElement("POPHeaders", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), withBreaks, true);
    doc.AddElement("PrimaryTo", m_EmailPrimaryTo, false, true);
    doc.AddElement("ReplyTo", m_EmailReplyTo.m_nLen > 0 ? Text(m_EmailReplyTo) : m_EmailFrom, false,
                   true);
    doc.AddElement("To", Text(m_EmailTo), false, true);
    doc.AddElement("From", m_EmailFrom, false, true);
    doc.AddElement("cc", Text(m_EmailCc), false, true);
    CORVString subject(m_Subject);
    if (!forComposer) subject.EscapeAngleBrackets();
    doc.AddElement("Subject", subject.str(), false, true);

    // Mail bodies come from outside: HTML passes the allow-list sanitiser whatever the caller
    // asked for, after the inline images were pointed at the download page.
    const long long begin = TickCount();
    CORVString body(Text(m_Body));
    if (formatBody)
        body.FormatBodyForDisplay(IsHtml(), m_InboundMessageID, !forComposer, archiveId,
                                  forComposer);
    int hiddenImages = 0;
    if (IsHtml()) {
        if (RemoteImagesAsked())
            body.StripUnsafeHtml();
        else
            hiddenImages = body.StripUnsafeHtmlHidingRemoteImages();
        body.DisableContentEditable();
        body.DisarmConditionalComments();
    }
    if (hiddenImages > 0) doc.SetAttribute(el, "RemoteImagesHidden", hiddenImages);
    doc.AddElement("messagebody", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), body.str(), true);
    LogTiming("CInboundMessage::GenerateXML - Generate Body XML", begin);

    if (m_IsDeleted != 1 && archiveId == 0)
        for (CAttachment& a : m_attachments) a.GenerateXML();
    if (m_repliedToLen != SQL_NULL_DATA)
        doc.AddElement("RepliedTo", DateText(m_repliedTo, m_repliedToLen), false, true);
    doc.LeaveElement();
    return el;
}

void CInboundMessage::Delete() {
    if (m_InboundMessageID == 0) Fail(__LINE__, "An Inbound Message ID must be specified");
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = m_InboundMessageID;
    int32_t ticketId = 0;
    SQLLEN ticketLen = 0;
    q.Initialize(1, 0);
    q.BindCol(ticketId, &ticketLen);
    q.BindParam(id);
    q.Execute("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?");
    if (q.Fetch() != 0)
        FailId(__LINE__, "Unable to delete message: Inbound Message (%d) does not exist",
               m_InboundMessageID);

    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    SQLLEN nowLen = kTimestampLength;
    if (ticketId < 1) {
        q.Initialize(1, 0);
        q.BindParam(now, &nowLen);
        q.BindParam(id);
        q.Execute(
            "UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ? WHERE InboundMessageID = ?");
        m_IsDeleted = 1;
        return;
    }

    CTicket ticket(m_request, ticketId);
    ticket.RequireDelete(true);
    ticket.Lock(false);
    if (ticket.GetMessageCount(false) <= 1) {
        ticket.Delete(false);
    } else {
        const int32_t agent = SessionAgentID();
        q.Initialize(1, 0);
        q.BindParam(now, &nowLen);
        q.BindParam(agent);
        q.BindParam(id);
        q.Execute(
            "UPDATE InboundMessages SET IsDeleted = 1, DeletedTime = ?, DeletedBy = ? WHERE "
            "InboundMessageID = ?");
        AddTicketHistoryInboundMsgRemoved(q, ticketId, agent, id);
        if (ticket.IsActivityEnabled(kActivityDeletedMessage))
            ticket.LogAgentActivity(agent, kActivityDeletedMessage, id, ticketId, 0);
    }
    m_IsDeleted = 1;
}

void CInboundMessage::UpdateReadFlag(int messageId, int beenRead) {
    CODBCQuery& q = *m_request->m_statement;
    const int32_t id = messageId, agent = SessionAgentID();
    int32_t readId = 0;
    SQLLEN readLen = 0;
    q.Initialize(1, 0);
    q.BindCol(readId, &readLen);
    q.BindParam(id);
    q.BindParam(agent);
    q.Execute(
        "SELECT InboundMessageReadID FROM InboundMessageRead WHERE InboundMessageID = ? AND "
        "AgentID = ?");
    const bool flagged = q.Fetch() == 0;
    if (beenRead != 0 && !flagged) {
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindParam(agent);
        q.Execute("INSERT INTO InboundMessageRead (InboundMessageID, AgentID) VALUES (?, ?)");
    } else if (beenRead == 0 && flagged) {
        q.Initialize(1, 0);
        q.BindParam(id);
        q.BindParam(agent);
        q.Execute("DELETE FROM InboundMessageRead WHERE InboundMessageID = ? AND AgentID = ?");
    } else {
        return;
    }
    if (m_TicketID > 0) AddTicketHistoryMessageRead(q, agent, m_TicketID, beenRead ? 1 : 0, id);
}

int CInboundMessage::Run(PageEntry_t&) {
    bool complete = false;
    try {
        int messageId = 0, beenRead = 0;
        m_request->GetURLInt("msgID", messageId, false);
        m_request->GetURLInt("beenRead", beenRead, false);
        // The message is loaded so that the flag is set only where the agent may read, and the
        // cut-off is judged on the message's own receipt date.
        m_InboundMessageID = messageId;
        LoadRow();
        if (m_TicketID > 0) {
            CTicket ticket(m_request, m_TicketID);
            ticket.RequireRead(true);
        }
        if (!IsBeforeReadCutoff()) UpdateReadFlag(messageId, beenRead);
        complete = true;
    } catch (const CORVException& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.GetMessageText()).c_str());
    } catch (const ODBCError_t& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.m_message).c_str());
    }
    CXMLDocument& doc = PageDoc();
    doc.AddElement("postresults", nullptr, false, true);
    doc.EnterElement();
    doc.AddElement("complete", complete ? "true" : "false", false, true);
    doc.LeaveElement();
    return 0;
}
