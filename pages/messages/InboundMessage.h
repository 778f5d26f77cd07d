// CInboundMessage: the "Message" element of one collected mail, and the "updateinbound" page with
// which the browser flags a message as read or unread. The rules are the domain message's
// (domain/InboundMessage.h); this holds what it read for the page.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "domain/InboundMessage.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class CISAPIData;
class CORVString;
class CXMLDocument;

class CInboundMessage : public CXMLDataClass, public InboundMessageRow {
public:
    explicit CInboundMessage(CISAPIData* request);
    ~CInboundMessage() override = default;

    // Page "updateinbound": flags msgID read or unread for the agent; answers complete
    // "true" or "false" and never fails.
    int Run(PageEntry_t& entry) override;

    // The domain message's operations on m_InboundMessageID, their outcome taken over.
    void LoadRow();
    void Query();
    // Writes "Message" under the current element and answers its index; the position is back on
    // the element that was current.
    int GenerateXML(bool formatBody, int archiveId, bool forComposer);
    void Delete();
    // The read cut-off against DateReceived.
    bool IsBeforeReadCutoff();

    bool IsHtml() const;
    bool BeenRead() const { return m_beenRead; }
    std::list<CAttachment>& Attachments() { return m_attachments; }

    // Sets or clears the agent's read flag on messageId, with its history row.
    void UpdateReadFlag(int messageId, int beenRead);
    // The domain message over this row, acting for the page's agent.
    domain::CInboundMessage Rules();

    std::optional<TIMESTAMP_STRUCT> m_repliedTo;  // the latest answer, if any
    bool m_beenRead = false;
    bool m_useCutoff = false;

private:
    std::list<CAttachment> m_attachments;
};

// Shared helpers of the message objects and the message view.
namespace message_detail {
// The shown date; a missing one reads as the "no date" text.
std::string DateText(const std::optional<TIMESTAMP_STRUCT>& ts);
// The end of a "Message" element: its body, its attachments when shown, the latest answer.
void WriteBody(CXMLDocument& doc, const std::string& body, std::list<CAttachment>& attachments,
               bool withAttachments, const std::optional<TIMESTAMP_STRUCT>& repliedTo);
// The answer of the read-flag actions: "postresults" with "complete" true or false.
void WritePostResults(CXMLDocument& doc, bool complete);
// An HTML mail body through the allow-list sanitiser as its page shows it. In a composer its
// remote images are held until the writer asks for them (and go out with the message); in a view
// they are hidden unless the agent asked for them on this message (URL parameter "ShowImages", a
// comma list of message ids): a tracking image would tell the sender when and from where the mail
// was read. The message element says how many were held ("RemoteImagesHeld") or hidden
// ("RemoteImagesHidden").
void SanitizeMailBody(CORVString& body, const CISAPIData& request, int messageId, bool forComposer,
                      CXMLDocument& doc, int element);
// Milliseconds of a monotonic clock, for the timing lines of the debug log.
long long TickCount();
void LogTiming(const char* what, long long begin);
}  // namespace message_detail
