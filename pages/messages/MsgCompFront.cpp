// The composer page's part of a save.
#include "pages/messages/MsgCompFront.h"

#include "foundation/BaseUtils.h"
#include "pages/framework/Ticket.h"
#include "runtime/ISAPIData.h"

namespace {
constexpr unsigned kEngineInfoCode = 0x13010000;
}  // namespace

CMsgCompFront::CMsgCompFront(CXMLDataClass& page, CISAPIData& request, CTicket& ticket, int agentId)
    : m_page(page), m_request(request), m_ticket(ticket), m_agentId(agentId) {}

void CMsgCompFront::ChangeTicket(const ComposedMessage& m) {
    m_ticket.SetTicketBox(m.ticketBoxId);
    m_ticket.SetTicketCategory(m.categoryId);
    m_ticket.SetPriority(m.ticketPriority);
    m_ticket.m_FolderID = m.folderId;
    m_ticket.SetFolder();
    if (!m.Draft()) {
        m_ticket.Reassign(m.ownerId);
        m_ticket.SetState(m.ticketState);
        if (m.useTickler != 0 && m.ticketState == kTicketClosed) SetTickler(m.reopenDate);
    }
    m_ticket.Unlock(true);
}

void CMsgCompFront::SetTickler(const ComposedMessage& m) {
    // The ticket object takes the new ticket's row as written.
    CopyUtf8(m_ticket.m_Subject, sizeof m_ticket.m_Subject, m.subject);
    m_ticket.m_TicketID = m.ticketId;
    m_ticket.m_TicketStateID = m.ticketState;
    m_ticket.m_TicketBoxID = m.ticketBoxId;
    m_ticket.m_OwnerID = m.ownerId;
    m_ticket.m_IsDeleted = 0;
    m_ticket.m_LockedBy = 0;
    SetTickler(m.reopenDate);
}

void CMsgCompFront::SetTickler(const TIMESTAMP_STRUCT& reopen) {
    m_ticket.m_UseTickler = 1;
    m_ticket.m_TicklerDateToReopen = reopen;
    m_ticket.m_TicklerDateToReopenLen = sizeof(TIMESTAMP_STRUCT);
    m_ticket.SetTickler();
}

void CMsgCompFront::LogActivity(int activityId, int id1, int id2, int id3) {
    m_ticket.LogAgentActivity(m_agentId, activityId, id1, id2, id3);
}

void CMsgCompFront::RaiseApprovalRequestAlert(int alertId, const std::string& text) {
    m_page.RaiseApprovalRequestAlert(alertId, text.c_str());
}

void CMsgCompFront::Log(const std::string& text) {
    m_request.m_engine.Log(kEngineInfoCode, text.c_str());
}

void CMsgCompFront::RequireTicketEdit(int ticketId) {
    CTicket(&m_request, ticketId).RequireEdit(true);
}

void CMsgCompFront::UnlockTicket(int ticketId) {
    // Unlock releases only the agent's own lock.
    m_ticket.m_TicketID = ticketId;
    m_ticket.SetKeepLock(false);
    m_ticket.Unlock(true);
}
