// CChangeTicket: the page "changeticket". A message that landed in the wrong ticket moves to
// another ticket with every reply below it; several tickets merge into one. The new-ticket page
// uses the same object to move or copy a message into the ticket it has just created.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CChangeTicket : public CXMLDataClass {
public:
    using MessageKey = domain::CTicket::MessageKey;

    explicit CChangeTicket(CISAPIData* request);

    int Run(PageEntry_t& entry) override;

    // The message to move or copy and the agent's own new ticket it goes to, which the new-ticket
    // page saves once the message is in it.
    void SetMessage(int messageId, bool inbound);
    void SetNewDestination(int ticketId) {
        m_destTicketId = ticketId;
        m_receiver = domain::CTicket::Receiver::OwnNewTicket;
    }
    // The ticket the message is in, loaded into the source ticket (kErrInvalid when the message is
    // gone).
    int FindSourceTicket();
    // The message first, then depth first every reply below it, each message once.
    void CollectThread();
    const std::vector<MessageKey>& Thread() const { return m_thread; }
    // Moves the message with its thread to the agent's new ticket, with a removed and an added
    // history row per message; all or nothing. The source stays, also when it is left empty.
    void MoveThread();
    // Adds a copy of the message to the destination; the copy shares the original's attachments.
    void CopyMessage();
    // "TicketBoxView" (ID, TYPE): the view the browser shows after the change. With showDest, a
    // view of the agent that shows the destination ticket, else the current view itself.
    void GenerateViewXML(int destTicketId, int currentViewId, bool showDest);

private:
    // merged: the URL's "ticketID", the tickets the merge dialog starts from; none for a move.
    void ShowDialog(const std::optional<std::string>& merged);
    void Move();
    // text: the URL's "MergeID", the tickets to merge.
    void Merge(const std::string& text);
    void ReadMessageParameters();

    domain::CTicket m_source;
    int m_messageId = 0;
    bool m_inbound = false;
    int m_destTicketId = 0;
    domain::CTicket::Receiver m_receiver = domain::CTicket::Receiver::LiveTicket;
    std::vector<MessageKey> m_thread;
};
