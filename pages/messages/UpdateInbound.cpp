// The read-flag page of the message scripts.
#include "pages/messages/UpdateInbound.h"

#include <string>

#include "domain/InboundMessage.h"
#include "domain/ReadMarks.h"
#include "domain/Ticket.h"
#include "foundation/DebugLog.h"
#include "foundation/Exceptions.h"
#include "pages/messages/MessageXML.h"
#include "pages/messages/UpdateInbound.sql.h"
#include "runtime/ISAPIData.h"

int CUpdateInbound::Run(PageEntry_t&) {
    bool complete = false;
    try {
        const ReadMarkForm form = kReadMarkForm.Read(*m_request);
        const int messageId = form.messageId;
        const int beenRead = form.beenRead;
        // The message is loaded so that the flag is set only where the agent may read, and the
        // cut-off is judged on the message's own receipt date.
        domain::CInboundMessage message(Actor(), messageId);
        message.LoadRow();
        const InboundMessagesRow& row = message.Row();
        if (row.TicketID > 0) domain::CTicket(Actor(), row.TicketID).RequireRead(true);
        if (!domain::IsBeforeReadCutoff(domain::ReadCutoff(Actor()), row.DateReceived))
            message.UpdateReadFlag(messageId, beenRead != 0);
        complete = true;
    } catch (const CORVException& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.GetMessageText()).c_str());
    } catch (const ODBCError_t& e) {
        TheDebugLog().Write((std::string("updateinbound: ") + e.m_message).c_str());
    }
    WritePostResults(PageDoc(), complete);
    return 0;
}
