// COutboundMessage: the "Message" element of one message written by an agent or the automatic
// responder. Its rules, and the operations on a message that has not gone out yet, are the
// domain message's (domain/OutboundMessage.h); this holds what they read and left for the page.
#pragma once

#include <sqltypes.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "domain/OutboundMessage.h"
#include "pages/framework/XMLDataClass.h"
#include "pages/messages/Attachment.h"

class COutboundMessage : public CXMLDataClass, public OutboundMessageRow {
public:
    explicit COutboundMessage(CISAPIData* request);
    ~COutboundMessage() override = default;

    // Never registered as a page.
    int Run(PageEntry_t& entry) override;

    // The domain message's operations on this row, their outcome taken over.
    void Query();
    // Writes "Message" under the current element and answers its index; the position is back on
    // the element that was current.
    int GenerateXML(bool formatBody, int archiveId, bool forComposer);

    void Delete();
    void DeleteFromList();
    void Revoke();
    // The approver's note is the optional XML-form field "NOTE".
    void Release();
    void Return();
    int InsertUnsaved(int ticketId);

    bool IsHtml() const;
    std::list<CAttachment>& Attachments() { return m_attachments; }

    std::optional<TIMESTAMP_STRUCT> m_repliedTo;  // the latest answer, if any

private:
    // Runs operation on the domain message over this row and takes back the row it left.
    template <class Operation>
    void Apply(Operation operation);

    std::list<CAttachment> m_attachments;
};
