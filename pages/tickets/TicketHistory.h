// CTicketHistory: the page "tickethistory": one ticket as a conversation, its inbound and
// outbound messages arranged as threads of replies, then its notes, each with the agent's read
// state. With ShowBodies every message also carries its content as the message view shows it
// (prepared body, addresses, attachments) and every note its whole text. It only reads.
#pragma once

#include "domain/TicketConversation.h"
#include "pages/framework/XMLDataClass.h"

struct TicketsRow;

class CTicketHistory : public CXMLDataClass {
public:
    using Message = domain::CTicketConversation::Message;

    explicit CTicketHistory(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    void GenerateXML(int ticketId);
    // The message with its replies nested inside it.
    void GenerateMessageXML(const domain::CTicketConversation& conversation,
                            const Message& message);
    void ListNotes(const domain::CTicketConversation& conversation, int ticketId);
    void ListHeaderChoices(const TicketsRow& ticket);
    // The message's content under the current element, as the message view prepares it.
    void WriteMessageContent(const Message& message);

    int MaxMsgThreads = 0;
    int MaxNoteThreads = 0;
    unsigned char ShowTicketDetails = 0;
    unsigned char Threaded = 0;
    unsigned char ShowBodies = 0;
    int IsDeleted = 0;

private:
    int m_dateMode = 0;
};
