// COutboundMessage: one message written by an agent or the automatic responder, with its
// attachments and latest answer, and the operations on a message that has not gone out yet:
// delete, revoke, release and return, with the alerts that tell its author of a decision.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <tuple>

#include "domain/OutboundMessage.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class CORVException;
struct TOutboundMessages;

class COutboundMessage : public CXMLDataClass, public OutboundMessageRow {
public:
    explicit COutboundMessage(CISAPIData* request);
    ~COutboundMessage() override = default;

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // Loads for display: row, read right, shown body, latest answer, attachments.
    void Query();
    // Writes "Message" under the current element and answers its index; the position is back on
    // the element that was current.
    int GenerateXML(bool formatBody, int archiveId, bool forComposer);

    // From a ticket's context, with rights and the ticket lock; the ticket goes when this was
    // its last live message.
    void Delete();
    // From the administrators' queue lists: no ticket checks.
    void DeleteFromList();
    // The author takes back a queued message.
    void Revoke();
    // An approver lets the message go, or sends it back to its author; the optional XML-form
    // field "NOTE" becomes a ticket note.
    void Release();
    void Return();
    void SendApprovalAlerts(int authorId, int alertEventId);

    // Inserts this row as the unsaved message of a composer and answers the new id.
    int InsertUnsaved(int ticketId);

    // Takes the row read from an archive.
    void Assign(const TOutboundMessages& archived);

    bool IsHtml() const;
    std::list<CAttachment>& Attachments() { return m_attachments; }

    std::optional<TIMESTAMP_STRUCT> m_repliedTo;  // the latest answer, if any

private:
    struct Head {
        int ticketId = 0;
        int stateOrType = 0;
        int agentId = 0;
    };
    // The message's ticket, state (or type, withType) and author; 771 when it is gone.
    Head ReadHead(bool withType, const char* missingFormat);
    void RequireApprover(int authorId);
    void Decide(bool release);
    void DecideOrThrow(bool release);
    void RemoveQueueRows();
    void AddDecisionNote(int ticketId);
    [[noreturn]] void Wrap(const CORVException& caught, const char* byIdFormat,
                           const char* bySubjectFormat);

    std::list<CAttachment> m_attachments;
};
