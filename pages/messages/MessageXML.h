// The "Message" and "Attachment" elements of the pages that show, quote and list messages, notes
// and standard responses: a domain message or attachment (domain/InboundMessage.h,
// domain/OutboundMessage.h, domain/Attachment.h) as its page shows it. Mail bodies come from
// outside, so an HTML body always passes the allow-list sanitiser on its way into the page.
#pragma once

#include <string>
#include <vector>

class CISAPIData;
class CXMLDataClass;
class CXMLDocument;
namespace domain {
class CAttachment;
class CInboundMessage;
class COutboundMessage;
}  // namespace domain

// A body of media subtype "html" (in any case).
bool IsHtmlMessage(const std::string& mediaSubType);

// Write "Message" under doc's current element, its body prepared for display, and answer its
// index; the position is back on the element that was current. archiveId: the archive the
// message was read from (0 for a live one), whose attachments are not listed. forComposer: the
// message is quoted in the composer, where its subject stays as written and its remote images
// are held for the writer. request: the URL parameter "ShowImages" (a comma list of message ids
// whose remote images the agent asked to see).
int AddInboundMessageElement(CXMLDocument& doc, const CISAPIData& request,
                             const domain::CInboundMessage& message, int archiveId,
                             bool forComposer);
// page: the cached agent names, for the author.
int AddOutboundMessageElement(CXMLDataClass& page, CXMLDocument& doc, const CISAPIData& request,
                              const domain::COutboundMessage& message, int archiveId,
                              bool forComposer);

// One "Attachment" element per attachment, in order, under doc's current element.
void AddAttachmentElements(CXMLDocument& doc, const std::vector<domain::CAttachment>& attachments);

// The answer of the read-flag actions: "postresults" with "complete" true or false.
void WritePostResults(CXMLDocument& doc, bool complete);

// Milliseconds of a monotonic clock, for the timing lines of the debug log.
long long TickCount();
void LogTiming(const char* what, long long begin);
