// CInboundMessage: one collected mail with what the pages show beside it (read flag, latest
// answer, attachments), its deletion, its first virus scan, and the "updateinbound" page with
// which the browser flags a message as read or unread.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <tuple>

#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class CODBCConn;
class CXMLDocument;
struct TInboundMessages;

// The columns of InboundMessages that the pages show and quote, each named after its column: the
// statements read it by those names (InboundMessage.sql).
struct InboundMessageRow {
    int32_t m_InboundMessageID = 0, m_TicketID = 0;
    std::string m_EmailFrom, m_EmailFromName, m_EmailPrimaryTo;
    std::optional<TIMESTAMP_STRUCT> m_EmailDateTime, m_DateReceived;
    std::string m_Subject, m_MediaSubType;
    unsigned char m_IsDeleted = 0;
    int32_t m_VirusScanStateID = 1;
    std::string m_VirusName, m_Body, m_PopHeaders, m_EmailTo, m_EmailCc, m_EmailReplyTo;
    int32_t m_ContactID = 0, m_PriorityID = 3, m_ArchiveID = 0;
};

class CInboundMessage : public CXMLDataClass, public InboundMessageRow {
public:
    explicit CInboundMessage(CISAPIData* request);
    ~CInboundMessage() override = default;

    // Page "updateinbound": flags msgID read or unread for the agent; answers complete
    // "true" or "false" and never fails.
    int Run(PageEntry_t& entry) override;

    // Reads the row of m_InboundMessageID (771 without id or row).
    void LoadRow();
    // Loads for display: row, read right, virus check, shown addresses and body, latest answer,
    // read flag and attachments.
    void Query();
    // Writes "Message" under the current element and answers its index; the position is back on
    // the element that was current.
    int GenerateXML(bool formatBody, int archiveId, bool forComposer);
    // Soft-deletes the message, or the whole ticket when it holds no other live message.
    void Delete();
    void CheckBodyVirus();
    // The read cut-off of server parameters 41 and 42, read from the table, against
    // DateReceived.
    bool IsBeforeReadCutoff();

    // Takes the row read from an archive.
    void Assign(const TInboundMessages& archived);

    bool IsHtml() const;
    bool BeenRead() const { return m_beenRead; }
    std::list<CAttachment>& Attachments() { return m_attachments; }

    // Sets or clears the agent's read flag on messageId, with its history row.
    void UpdateReadFlag(int messageId, int beenRead);

    std::optional<TIMESTAMP_STRUCT> m_repliedTo;  // the latest answer, if any
    bool m_beenRead = false;
    bool m_useCutoff = false;

private:
    bool RemoteImagesAsked() const;

    std::list<CAttachment> m_attachments;
};

// Shared helpers of the message objects and the message view.
namespace message_detail {
// The ArcFilePath of an Archives row, "" when there is none.
std::string ArchivePath(CODBCConn& db, int archiveId);
// The shown date; a missing one reads as the "no date" text.
std::string DateText(const std::optional<TIMESTAMP_STRUCT>& ts);
// Rewrites an address header in the form the composer writes (see NormalizeAddressList).
void NormalizeAddresses(std::string& header);
// The date of the latest answer to an inbound (or outbound) message.
std::optional<TIMESTAMP_STRUCT> LatestAnswer(CODBCConn& db, int messageId, bool inbound);
// The end of a "Message" element: its body, its attachments when shown, the latest answer.
void WriteBody(CXMLDocument& doc, const std::string& body, std::list<CAttachment>& attachments,
               bool withAttachments, const std::optional<TIMESTAMP_STRUCT>& repliedTo);
// The answer of the read-flag actions: "postresults" with "complete" true or false.
void WritePostResults(CXMLDocument& doc, bool complete);
// Milliseconds of a monotonic clock, for the timing lines of the debug log.
long long TickCount();
void LogTiming(const char* what, long long begin);
}  // namespace message_detail
