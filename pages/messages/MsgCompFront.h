// The composer page's part of a save (domain/Composer.h): the stored ticket's changes through the
// page's ticket object, and alerts and log lines through the engine.
#pragma once

#include <sqltypes.h>

#include <string>

#include "domain/Composer.h"

class CISAPIData;
class CTicket;
class CXMLDataClass;

class CMsgCompFront : public CComposerFront {
public:
    CMsgCompFront(CXMLDataClass& page, CISAPIData& request, CTicket& ticket, int agentId);

    void ChangeTicket(const ComposedMessage& message) override;
    void SetTickler(const ComposedMessage& message) override;
    void LogActivity(int activityId, int id1, int id2, int id3) override;
    void RaiseApprovalRequestAlert(int alertId, const std::string& text) override;
    void Log(const std::string& text) override;
    void RequireTicketEdit(int ticketId) override;
    void UnlockTicket(int ticketId) override;

private:
    // A ticket closed with a tickler reopens on the date the agent chose.
    void SetTickler(const TIMESTAMP_STRUCT& reopen);

    CXMLDataClass& m_page;
    CISAPIData& m_request;
    CTicket& m_ticket;
    const int m_agentId;
};
