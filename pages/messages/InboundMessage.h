// CInboundMessage: one collected mail with what the pages show beside it (read flag, latest
// answer, attachments), its deletion, its first virus scan, and the "updateinbound" page with
// which the browser flags a message as read or unread.
#pragma once

#include <sql.h>

#include <list>
#include <string>

#include "db/records/InboundMessages.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class CODBCQuery;

class CInboundMessage : public CXMLDataClass, public TInboundMessages {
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

    bool IsHtml() const;
    bool BeenRead() const { return m_beenRead; }
    std::list<CAttachment>& Attachments() { return m_attachments; }

    TIMESTAMP_STRUCT m_repliedTo = {};
    SQLLEN m_repliedToLen = SQL_NULL_DATA;
    bool m_beenRead = false;
    bool m_useCutoff = false;

private:
    void UpdateReadFlag(int messageId, int beenRead);
    bool RemoteImagesAsked() const;

    std::list<CAttachment> m_attachments;
};

// Shared helpers of the message objects.
namespace message_detail {
// The ArcFilePath of an Archives row, "" when there is none.
std::string ArchivePath(CODBCQuery& query, int archiveId);
// Milliseconds of a monotonic clock, for the timing lines of the debug log.
long long TickCount();
void LogTiming(const char* what, long long begin);
}  // namespace message_detail
