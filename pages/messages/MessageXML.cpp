// The message and attachment elements: addresses, dates and states as attributes and children,
// the body sanitised and formatted for display, attachments and the latest answer after it.
#include "pages/messages/MessageXML.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "domain/Attachment.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "foundation/DebugLog.h"
#include "foundation/HtmlSanitizer.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/DateText.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/MessageXML.sql.h"
#include "runtime/ISAPIData.h"

namespace {

// An HTML mail body through the allow-list sanitiser as its page shows it. In a composer its
// remote images are held until the writer asks for them (and go out with the message); in a view
// they are hidden unless the agent asked for them on this message (URL parameter "ShowImages", a
// comma list of message ids): a tracking image would tell the sender when and from where the mail
// was read. The message element says how many were held ("RemoteImagesHeld") or hidden
// ("RemoteImagesHidden").
void SanitizeMailBody(CORVString& body, const CISAPIData& request, int messageId, bool forComposer,
                      CXMLDocument& doc, int element) {
    int held = 0, hidden = 0;
    bool shown = false;
    if (!forComposer && messageId != 0) {
        const std::vector<int> asked = kImagesForm.Read(request).asked;
        shown = std::find(asked.begin(), asked.end(), messageId) != asked.end();
    }
    // A reply or forward quotes the mail as it came, or the recipients would get placeholders
    // in place of its images.
    if (forComposer)
        body = SanitizeHtmlHoldingRemoteImages(body.str(), held);
    else if (shown)
        body.StripUnsafeHtml();
    else
        hidden = body.StripUnsafeHtmlHidingRemoteImages();
    if (held > 0) doc.SetAttribute(element, "RemoteImagesHeld", held);
    if (hidden > 0) doc.SetAttribute(element, "RemoteImagesHidden", hidden);
}

// The end of the "Message" element el: its body, its attachments when shown, the latest answer.
// The inline images point at the download page (as an inbound message's: inboundLinks) before an
// HTML body, inbound or outbound, passes the sanitiser and is kept from editing itself.
template <class Message>
void WriteBody(CXMLDocument& doc, int el, const CISAPIData& request, const Message& message,
               int messageId, bool inboundLinks, int archiveId, bool forComposer) {
    const auto& row = message.Row();
    const bool html = IsHtmlMessage(row.MediaSubType);
    CORVString body(row.Body);
    body.FormatBodyForDisplay(html, messageId, inboundLinks, archiveId, forComposer);
    if (html) {
        SanitizeMailBody(body, request, messageId, forComposer, doc, el);
        body.DisableContentEditable();
        body.DisarmConditionalComments();
    }
    CXMLChild(doc, "messagebody").Text(body.str(), true);
    if (row.IsDeleted != 1 && archiveId == 0) AddAttachmentElements(doc, message.Attachments());
    if (message.RepliedTo())
        doc.AddElement("RepliedTo", DateAndTimeText(message.RepliedTo()), false, true);
}

}  // namespace

bool IsHtmlMessage(const std::string& mediaSubType) {
    return strcasecmp(mediaSubType.c_str(), "html") == 0;
}

int AddInboundMessageElement(CXMLDocument& doc, const CISAPIData& request,
                             const domain::CInboundMessage& message, int archiveId,
                             bool forComposer) {
    const InboundMessagesRow& row = message.Row();
    const bool html = IsHtmlMessage(row.MediaSubType);
    CXMLScope scope(doc, "Message");
    const int el = scope.Element();
    doc.SetAttribute(el, "ID", row.InboundMessageID);
    doc.SetAttribute(el, "IsDeleted", row.IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "usecuttoffdate", message.UseCutoff() ? "1" : "0");
    doc.SetAttribute(el, "beenread", message.BeenRead() ? "1" : "0");
    doc.SetAttribute(el, "Type", "inbound");
    doc.SetAttribute(el, "HTML", html ? 1 : 0);
    doc.SetAttribute(el, "EmailDateTime", DateAndTimeText(row.EmailDateTime));
    doc.SetAttribute(el, "DateReceived", DateAndTimeText(row.DateReceived));
    doc.SetAttribute(el, "PriorityID", row.PriorityID);
    doc.SetAttribute(el, "ContactID", row.ContactID);

    // The headers as received: the headers window shows them as text.
    doc.AddElement("POPHeaders", nullptr, false, true);
    doc.SetElementData(doc.GetChild(), row.PopHeaders, true);
    doc.AddElement("PrimaryTo", row.EmailPrimaryTo, false, true);
    doc.AddElement("ReplyTo", !row.EmailReplyTo.empty() ? row.EmailReplyTo : row.EmailFrom, false,
                   true);
    doc.AddElement("To", row.EmailTo, false, true);
    doc.AddElement("From", row.EmailFrom, false, true);
    doc.AddElement("cc", row.EmailCc, false, true);
    doc.AddElement("Subject", row.Subject, false, true);

    const long long begin = TickCount();
    WriteBody(doc, el, request, message, row.InboundMessageID, !forComposer, archiveId,
              forComposer);
    LogTiming("AddInboundMessageElement - Generate Body XML", begin);
    return el;
}

int AddOutboundMessageElement(CXMLDataClass& page, CXMLDocument& doc, const CISAPIData& request,
                              const domain::COutboundMessage& message, int archiveId,
                              bool forComposer) {
    const OutboundMessagesRow& row = message.Row();
    const bool html = IsHtmlMessage(row.MediaSubType);
    CXMLScope scope(doc, "Message");
    const int el = scope.Element();
    doc.SetAttribute(el, "ID", row.OutboundMessageID);
    doc.SetAttribute(el, "IsDeleted", row.IsDeleted);
    doc.SetAttribute(el, "IsArchived", archiveId != 0 ? "1" : "0");
    doc.SetAttribute(el, "Type", "outbound");
    doc.SetAttribute(el, "HTML", html ? 1 : 0);
    doc.SetAttribute(el, "OutboundMsgTypeID", row.OutboundMessageTypeID);
    doc.SetAttribute(el, "OutboundMsgStateID", row.OutboundMessageStateID);
    doc.SetAttribute(el, "PriorityID", row.PriorityID);
    doc.SetAttribute(el, "SignatureID", row.SignatureID);
    doc.SetAttribute(el, "ReadReceipt", row.ReadReceipt);
    doc.SetAttribute(el, "DeliveryConfirmation", row.DeliveryConfirmation);
    if (row.OutboundMessageTypeID == 1) {
        doc.SetAttribute(el, "DraftRouteToMe", row.DraftRouteToMe);
        doc.SetAttribute(el, "DraftCloseTicket", row.DraftCloseTicket);
    }
    std::string author = "Unknown";
    if (row.AgentID == 0)
        author = "Auto-Responder";
    else
        page.GetAgentName(row.AgentID, author);
    doc.SetAttribute(el, "ComposedBy", author);
    doc.SetAttribute(el, "EmailDateTime", DateAndTimeText(row.EmailDateTime));

    doc.AddElement("To", row.EmailTo, false, true);
    doc.AddElement("ReplyTo", !row.EmailReplyTo.empty() ? row.EmailReplyTo : row.EmailFrom, false,
                   true);
    doc.AddElement("From", row.EmailFrom, false, true);
    doc.AddElement("cc", row.EmailCc, false, true);
    doc.AddElement("Bcc", row.EmailBcc, false, true);
    doc.AddElement("Subject", row.Subject, false, true);

    // Outbound bodies quote inbound mail, so their HTML passes the same sanitiser; remote images
    // they quote wait for the reader or writer as the mail's do.
    WriteBody(doc, el, request, message, row.OutboundMessageID, false, archiveId, forComposer);
    return el;
}

void AddAttachmentElements(CXMLDocument& doc, const std::vector<domain::CAttachment>& attachments) {
    for (const domain::CAttachment& a : attachments) {
        const AttachmentsRow& row = a.Row();
        CORVString size;
        size.FormatSize(row.FileSize);
        CXMLScope attachment(doc, "Attachment");
        attachment.Attr("ID", row.AttachmentID)
            .Attr("FileExists", a.FileExists() ? "1" : "0")
            .Attr("IsInfected", a.IsInfected() ? 1 : 0)
            .Attr("VirusScanStateID", row.VirusScanStateID);
        doc.AddElement("FileSize", size.c_str(), false, true);
        doc.AddElement("FileName", row.FileName, false, true);
        doc.AddElement("VirusName", row.VirusName, false, true);
        doc.AddElement("State",
                       a.IsInfected() || a.FileExists() ? "Ok" : "File not found on server", false,
                       true);
    }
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
