// The composer window: opens a new message, reply, forward, send-again or draft on an unsaved
// outbound message, then saves it as a draft or sends it (queued for the engine, directly or
// after approval) in one transaction, or cleans up when the window closes without saving.
#pragma once

#include <string>
#include <vector>

#include "domain/Composer.h"
#include "domain/ContactFns.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CMsgComp : public CXMLDataClass {
public:
    enum Action : int { kNew = 1, kForward = 2, kReply = 3, kSendAgain = 5, kSendDraft = 6 };

    explicit CMsgComp(CISAPIData* request);
    ~CMsgComp() override = default;

    int Run(PageEntry_t& entry) override;

    // Opening.
    void Open();
    void LoadSource();
    void QuoteInbound();
    void QuoteOutbound();
    void AddSubjectPrefix();
    void ReplyToAll();
    void CopyAttachments();
    void GenerateXML();
    void WriteContactTo(int contactId);
    void WriteTicketContactsTo();
    void WriteMessageAction(int element);

    // Saving, sending and closing.
    void ReadForm();
    void ReleaseTicketLock();

private:
    domain::CTicket m_ticket;
    domain::CInboundMessage m_inbound;
    domain::COutboundMessage m_outbound;

    int m_action = kNew;
    bool m_replyToAll = false;
    int m_sourceId = 0;
    bool m_sourceInbound = false;
    int m_archiveId = 0;
    int m_sourceInboundId = 0;

    bool m_newTicket = false;
    domain::ComposedMessage m_form;
};
