// The inbound message object: loading for display and for the composer, the "Message" element
// with its sanitised body, soft deletion with the ticket's rules, the first virus scan of a body,
// the read cut-off, and the read-flag page.
#include "pages/messages/InboundMessage.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "db/ODBCQuery.h"
#include "db/RecordValue.h"
#include "db/Statement.h"
#include "db/records/Records.h"
#include "domain/ContactFns.h"
#include "domain/Ticket.h"
#include "domain/TicketHistoryFns.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/FormIdList.h"
#include "pages/messages/InboundMessage.sql.h"
#include "runtime/ISAPIData.h"

namespace {

constexpr int kMessageFailure = 771;

[[noreturn]] void Fail(int line, const CORVString& text) {
    throw CORVException("InboundMessage", line, kMessageFailure, text, 1, "");
}

[[noreturn]] void FailId(int line, const char* format, int id) {
    CORVString text;
    text.Format(format, id);
    Fail(line, text);
}

bool ReadParameter(CODBCConn& db, int id, std::string& out) {
    const std::optional<std::string> value = kParameter.One(db, id);
    if (!value) return false;
    out = *value;
    return true;
}

auto Ordered(const TIMESTAMP_STRUCT& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction);
}

}  // namespace

namespace message_detail {

std::string ArchivePath(CODBCConn& db, int archiveId) {
    return kArchivePath.One(db, archiveId).value_or("");
}

std::string DateText(const std::optional<TIMESTAMP_STRUCT>& ts) {
    CORVString out;
    if (ts)
        GetDateTimeString(&*ts, sizeof *ts, &out, true, true);
    else
        out.LoadString(9);  // what GetDateTimeString answers for a missing date
    return out.str();
}

void NormalizeAddresses(std::string& header) {
    LongText_t text;
    text.Set(header);
    NormalizeAddressList(text);
    header = RecText(text);
}

std::optional<TIMESTAMP_STRUCT> LatestAnswer(CODBCConn& db, int messageId, bool inbound) {
    return kLatestAnswer[inbound ? 1 : 0].One(db, messageId).value_or(std::nullopt);
}

void WriteBody(CXMLDocument& doc, const std::string& body, std::list<CAttachment>& attachments,
               bool withAttachments, const std::optional<TIMESTAMP_STRUCT>& repliedTo) {
    CXMLChild(doc, "messagebody").Text(body, true);
    if (withAttachments)
        for (CAttachment& a : attachments) a.GenerateXML();
    if (repliedTo) doc.AddElement("RepliedTo", DateText(repliedTo), false, true);
}

void WritePostResults(CXMLDocument& doc, bool complete) {
    CXMLScope results(doc, "postresults");
    doc.AddElement("complete", complete ? "true" : "false", false, true);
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
    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    m_EmailDateTime = m_DateReceived = now;
    m_IsDeleted = 2;  // not loaded
}

bool CInboundMessage::IsHtml() const {
    return strcasecmp(m_MediaSubType.c_str(), "html") == 0;
}

void CInboundMessage::Assign(const TInboundMessages& a) {
    InboundMessageRow& row = *this;
    row = {.m_InboundMessageID = a.m_InboundMessageID,
           .m_TicketID = a.m_TicketID,
           .m_EmailFrom = a.m_EmailFrom,
           .m_EmailFromName = a.m_EmailFromName,
           .m_EmailPrimaryTo = a.m_EmailPrimaryTo,
           .m_EmailDateTime = Nullable(a.m_EmailDateTime, a.m_EmailDateTimeLen),
           .m_DateReceived = Nullable(a.m_DateReceived, a.m_DateReceivedLen),
           .m_Subject = a.m_Subject,
           .m_MediaSubType = a.m_MediaSubType,
           .m_IsDeleted = a.m_IsDeleted,
           .m_VirusScanStateID = a.m_VirusScanStateID,
           .m_VirusName = a.m_VirusName,
           .m_Body = RecText(a.m_Body),
           .m_PopHeaders = RecText(a.m_PopHeaders),
           .m_EmailTo = RecText(a.m_EmailTo),
           .m_EmailCc = RecText(a.m_EmailCc),
           .m_EmailReplyTo = RecText(a.m_EmailReplyTo),
           .m_ContactID = a.m_ContactID,
           .m_PriorityID = a.m_PriorityID,
           .m_ArchiveID = a.m_ArchiveID};
}

void CInboundMessage::LoadRow() {
    if (m_InboundMessageID == 0) Fail(__LINE__, "An InboundMessageID must be specified");
    const std::optional<InboundMessageRow> row = kLoad.One(Db(), m_InboundMessageID);
    if (!row)
        FailId(__LINE__, "Inbound Message (%d) does not exist in the database", m_InboundMessageID);
    static_cast<InboundMessageRow&>(*this) = *row;
}

void CInboundMessage::Query() {
    LoadRow();
    domain::CTicket(Actor(), m_TicketID).RequireRead(true);
    CheckBodyVirus();

    NormalizeAddresses(m_EmailTo);
    NormalizeAddresses(m_EmailCc);
    NormalizeAddresses(m_EmailReplyTo);
    if (!m_EmailFromName.empty()) {
        const std::string from = "\"" + m_EmailFromName + "\" <" + m_EmailFrom + ">";
        if (from.size() < 255) m_EmailFrom = from;
    }

    if (m_IsDeleted == 1) {
        m_Body = "Message has been deleted";
    } else if (m_ArchiveID != 0) {
        m_Body = "This message has been archived to: " + ArchivePath(Db(), m_ArchiveID);
    } else if (m_VirusScanStateID == 6 || m_VirusScanStateID == 8) {
        CORVString text;
        text.FormatResource(220, m_VirusName.c_str());
        m_Body = text.str();
    }

    m_repliedTo = LatestAnswer(Db(), m_InboundMessageID, true);

    m_beenRead = m_useCutoff = false;
    if (IsBeforeReadCutoff()) {
        m_beenRead = m_useCutoff = true;
    } else {
        m_beenRead = kReadFlag.One(Db(), m_InboundMessageID, SessionAgentID()).has_value();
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
    if (result == 1029) {
        m_VirusScanStateID = 6;
        m_VirusName = virus.str().substr(0, 125);  // the width of VirusName
        kMarkInfected.Run(Db(), m_VirusScanStateID, m_VirusName, m_InboundMessageID);
    } else if (result == 1036) {
        m_VirusScanStateID = 5;
        m_Body = repaired;
        kMarkRepaired.Run(Db(), m_VirusScanStateID, repaired, m_InboundMessageID);
    } else {
        m_VirusScanStateID = 2;
        kMarkScanned.Run(Db(), m_VirusScanStateID, m_InboundMessageID);
    }
}

bool CInboundMessage::IsBeforeReadCutoff() {
    std::string value;
    if (!ReadParameter(Db(), 41, value) || value != "1") return false;
    if (!ReadParameter(Db(), 42, value) || value.empty()) return false;
    if (!m_DateReceived) return false;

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
    return Ordered(cutoff) > Ordered(*m_DateReceived);
}

// Remote images of a mail load only when the agent asked for them on that message: the URL
// parameter "ShowImages" lists the ids of such messages, separated by commas. A tracking image
// would otherwise tell the sender when and from where the mail was read.
bool CInboundMessage::RemoteImagesAsked() const {
    std::string list;
    if (!m_request->GetURLString("ShowImages", list, true)) return false;
    for (int id : ParseFormIdList(list, "ShowImages"))
        if (id == m_InboundMessageID && id != 0) return true;
    return false;
}

int CInboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    CXMLScope message(doc, "Message");
    const int el = message.Element();
    doc.SetAttribute(el, "ID", m_InboundMessageID);
    doc.SetAttribute(el, "IsDeleted", m_IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "usecuttoffdate", m_useCutoff ? "1" : "0");
    doc.SetAttribute(el, "beenread", m_beenRead ? "1" : "0");
    doc.SetAttribute(el, "Type", "inbound");
    doc.SetAttribute(el, "HTML", IsHtml() ? 1 : 0);
    doc.SetAttribute(el, "EmailDateTime", DateText(m_EmailDateTime));
    doc.SetAttribute(el, "DateReceived", DateText(m_DateReceived));
    doc.SetAttribute(el, "PriorityID", m_PriorityID);
    doc.SetAttribute(el, "ContactID", m_ContactID);

    CORVString headers(m_PopHeaders);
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
    doc.AddElement("ReplyTo", !m_EmailReplyTo.empty() ? m_EmailReplyTo : m_EmailFrom, false, true);
    doc.AddElement("To", m_EmailTo, false, true);
    doc.AddElement("From", m_EmailFrom, false, true);
    doc.AddElement("cc", m_EmailCc, false, true);
    CORVString subject(m_Subject);
    if (!forComposer) subject.EscapeAngleBrackets();
    doc.AddElement("Subject", subject.str(), false, true);

    // Mail bodies come from outside: HTML passes the allow-list sanitiser whatever the caller
    // asked for, after the inline images were pointed at the download page.
    const long long begin = TickCount();
    CORVString body(m_Body);
    if (formatBody)
        body.FormatBodyForDisplay(IsHtml(), m_InboundMessageID, !forComposer, archiveId,
                                  forComposer);
    int hiddenImages = 0;
    if (IsHtml()) {
        // Hiding protects the reader of a view; a reply or forward quotes the mail as it came,
        // or the recipients would get placeholders in place of its images.
        if (forComposer || RemoteImagesAsked())
            body.StripUnsafeHtml();
        else
            hiddenImages = body.StripUnsafeHtmlHidingRemoteImages();
        body.DisableContentEditable();
        body.DisarmConditionalComments();
    }
    if (hiddenImages > 0) doc.SetAttribute(el, "RemoteImagesHidden", hiddenImages);
    WriteBody(doc, body.str(), m_attachments, m_IsDeleted != 1 && archiveId == 0, m_repliedTo);
    LogTiming("CInboundMessage::GenerateXML - Generate Body XML", begin);
    return el;
}

void CInboundMessage::Delete() {
    if (m_InboundMessageID == 0) Fail(__LINE__, "An Inbound Message ID must be specified");
    const int32_t id = m_InboundMessageID;
    const std::optional<std::optional<int32_t>> stored = kTicketOf.One(Db(), id);
    if (!stored)
        FailId(__LINE__, "Unable to delete message: Inbound Message (%d) does not exist",
               m_InboundMessageID);
    const int ticketId = stored->value_or(0);

    TIMESTAMP_STRUCT now;
    GetTimeStamp(&now);
    if (ticketId < 1) {
        kSoftDelete.Run(Db(), now, id);
        m_IsDeleted = 1;
        return;
    }

    domain::CTicket ticket(Actor(), ticketId);
    ticket.RequireDelete(true);
    ticket.Lock(false);
    if (ticket.GetMessageCount(false) <= 1) {
        ticket.Delete(false);
    } else {
        const int32_t agent = SessionAgentID();
        kSoftDeleteBy.Run(Db(), now, agent, id);
        AddTicketHistoryInboundMsgRemoved(Db().StatementQuery(), ticketId, agent, id);
        if (ticket.IsActivityEnabled(kActivityDeletedMessage))
            ticket.LogAgentActivity(agent, kActivityDeletedMessage, id, ticketId, 0);
    }
    m_IsDeleted = 1;
}

void CInboundMessage::UpdateReadFlag(int messageId, int beenRead) {
    const int32_t agent = SessionAgentID();
    const bool flagged = kReadFlag.One(Db(), messageId, agent).has_value();
    if (beenRead != 0 && !flagged)
        kAddReadFlag.Run(Db(), messageId, agent);
    else if (beenRead == 0 && flagged)
        kRemoveReadFlag.Run(Db(), messageId, agent);
    else
        return;
    if (m_TicketID > 0)
        AddTicketHistoryMessageRead(Db().StatementQuery(), agent, m_TicketID, beenRead ? 1 : 0,
                                    messageId);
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
            domain::CTicket(Actor(), m_TicketID).RequireRead(true);
        }
        if (!IsBeforeReadCutoff()) UpdateReadFlag(messageId, beenRead);
        complete = true;
    } catch (const CORVException& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.GetMessageText()).c_str());
    } catch (const ODBCError_t& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.m_message).c_str());
    }
    WritePostResults(PageDoc(), complete);
    return 0;
}
