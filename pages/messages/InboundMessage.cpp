// The inbound message of the pages: the "Message" element with its sanitised body, the domain
// message's operations taken over into the page's row, and the read-flag page.
#include "pages/messages/InboundMessage.h"

#include <strings.h>

#include <chrono>
#include <optional>
#include <string>

#include "domain/Ticket.h"
#include "foundation/DateFns.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/FormIdList.h"
#include "pages/messages/InboundMessage.sql.h"
#include "runtime/ISAPIData.h"

namespace message_detail {

// Turns one inbound message row into the page's "Message" element and carries the read-flag page.
// The page object is itself the row: its operations build a domain message through Rules, let that
// do the work and copy the outcome back before GenerateXML writes it. GenerateXML relies on what
// LoadRow or Query left in the members; only Query fills the attachments, the latest answer and
// the read state. The message_detail helpers write the parts that other message objects share.
std::string DateText(const std::optional<TIMESTAMP_STRUCT>& ts) {
    CORVString out;
    if (ts)
        GetDateTimeString(&*ts, sizeof *ts, &out, true, true);
    else
        out.LoadString(9);  // what GetDateTimeString answers for a missing date
    return out.str();
}

void WriteBody(CXMLDocument& doc, const std::string& body, std::list<CAttachment>& attachments,
               bool withAttachments, const std::optional<TIMESTAMP_STRUCT>& repliedTo) {
    CXMLChild(doc, "messagebody").Text(body, true);
    if (withAttachments)
        for (CAttachment& a : attachments) a.GenerateXML();
    // A message without an answer gets no "RepliedTo" element at all, rather than one holding the
    // "no date" text that DateText would give.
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

void SanitizeMailBody(CORVString& body, const CISAPIData& request, int messageId, bool forComposer,
                      CXMLDocument& doc, int element) {
    int held = 0, hidden = 0;
    bool shown = false;
    // The parameter is read only for a view of a stored message, so id 0 can never match. With
    // "ShowImages" as 12,15 and messageId 15, the second pass sets shown and the images stay; for
    // messageId 16 they are hidden.
    if (!forComposer && messageId != 0)
        if (const std::optional<std::string> asked = kImagesForm.Read(request).asked)
            for (int id : ParseFormIdList(*asked, "ShowImages")) shown = shown || id == messageId;
    // A reply or forward quotes the mail as it came, or the recipients would get placeholders
    // in place of its images.
    if (forComposer)
        body = SanitizeHtmlHoldingRemoteImages(body.str(), held);
    else if (shown)
        body.StripUnsafeHtml();
    else
        hidden = body.StripUnsafeHtmlHidingRemoteImages();
    // Only one branch above runs, so at most one of the two counts is above zero. A zero count
    // writes no attribute, so a reader must take a missing one as none.
    if (held > 0) doc.SetAttribute(element, "RemoteImagesHeld", held);
    if (hidden > 0) doc.SetAttribute(element, "RemoteImagesHidden", hidden);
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

domain::CInboundMessage CInboundMessage::Rules() {
    // Each call makes a new domain message, so callers that need its results keep it in a local
    // until they have copied them.
    return domain::CInboundMessage(Actor(), *this);
}

void CInboundMessage::LoadRow() {
    domain::CInboundMessage message = Rules();
    message.LoadRow();
    // The cast assigns the row part alone; the page's own members, such as the attachments and
    // m_beenRead, keep their values.
    static_cast<InboundMessageRow&>(*this) = message.Row();
}

void CInboundMessage::Query() {
    domain::CInboundMessage message = Rules();
    message.Query();
    static_cast<InboundMessageRow&>(*this) = message.Row();
    m_repliedTo = message.RepliedTo();
    m_beenRead = message.BeenRead();
    m_useCutoff = message.UseCutoff();
    // The list is appended to and not cleared first, so Query expects an object whose attachments
    // have not been loaded yet.
    for (const domain::CAttachment& a : message.Attachments())
        m_attachments.emplace_back(m_request, a);
}

bool CInboundMessage::IsBeforeReadCutoff() {
    return domain::CInboundMessage::IsBeforeReadCutoff(Db(), m_DateReceived);
}

int CInboundMessage::GenerateXML(bool formatBody, int archiveId, bool forComposer) {
    CXMLDocument& doc = PageDoc();
    CXMLScope message(doc, "Message");
    // The index is kept because attributes are still added after child elements exist:
    // SanitizeMailBody sets the image counts on it near the end.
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

    // The headers are escaped before the breaks go in, or the added tags would be escaped too.
    // Only the carriage return is replaced and a line feed passes through, so "a\r\nb" becomes
    // "a<br/>", a line feed and "b".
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
    // An empty reply address falls back to the sender, so "ReplyTo" repeats "From" for such mail.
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
    if (IsHtml()) {
        SanitizeMailBody(body, *m_request, m_InboundMessageID, forComposer, doc, el);
        body.DisableContentEditable();
        body.DisarmConditionalComments();
    }
    // Attachments are written only for a message that is not deleted (m_IsDeleted other than 1)
    // and does not come from an archive. The constructor's 2 also passes this test.
    WriteBody(doc, body.str(), m_attachments, m_IsDeleted != 1 && archiveId == 0, m_repliedTo);
    LogTiming("CInboundMessage::GenerateXML - Generate Body XML", begin);
    return el;
}

void CInboundMessage::Delete() {
    domain::CInboundMessage message = Rules();
    message.Delete();
    // Only the deleted flag is taken over; the rest of the row stays as it was loaded.
    m_IsDeleted = message.Row().m_IsDeleted;
}

void CInboundMessage::UpdateReadFlag(int messageId, int beenRead) {
    Rules().UpdateReadFlag(messageId, beenRead != 0);
}

int CInboundMessage::Run(PageEntry_t&) {
    // Stays false until the last statement of the try block, so an exception of either caught kind
    // is logged and answered as "false" instead of failing the page.
    bool complete = false;
    try {
        const ReadMarkForm form = kReadMarkForm.Read(*m_request);
        const int messageId = form.messageId;
        const int beenRead = form.beenRead;
        // The message is loaded so that the flag is set only where the agent may read, and the
        // cut-off is judged on the message's own receipt date.
        m_InboundMessageID = messageId;
        LoadRow();
        if (m_TicketID > 0) {
            domain::CTicket(Actor(), m_TicketID).RequireRead(true);
        }
        // A message before the cut-off keeps its flag untouched, yet the page still answers
        // "true": having nothing to change is no failure.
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
