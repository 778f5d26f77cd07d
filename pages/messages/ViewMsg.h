// CViewMsg: the message view ("viewmsg", "viewqmsg", "approvemsg", "printinboundmsg"): one
// inbound or outbound message with its ticket, live or archived, and the actions taken while
// reading it (delete, release, return, flag as read).
#pragma once

#include <string>

#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "domain/Ticket.h"
#include "pages/framework/XMLDataClass.h"

class CViewMsg : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t& entry) override;

    void ReadParams();
    void ViewMsg();
    void GenerateXML();

    // The actions posted with the view; release, return and update apply to one kind of
    // message and end the page without a view.
    void Delete();
    void Release();
    void Return();
    void MarkRead();

private:
    void WriteRefresh();
    // The approver's note on a release or return: the optional XML-form field "NOTE".
    std::string ApproverNote();

    // The request and the acting agent are the base's, set before these are made.
    domain::CTicket m_ticket{Actor(), 0};
    domain::CInboundMessage m_inbound{Actor(), 0};
    domain::COutboundMessage m_outbound{Actor(), 0};
    bool m_isInbound = false;
    int m_archiveId = 0;
    int m_beenRead = 1;
    int m_tsResult = 0;
    bool m_done = false;  // answered by the action, nothing to show
};

// Loads an archived message, its ticket and its attachments into the objects; kErrArchive when the
// archive cannot be read.
void LoadArchivedMessage(CODBCConn& db, int archiveId, bool inbound,
                         domain::CInboundMessage& inboundMessage,
                         domain::COutboundMessage& outboundMessage, domain::CTicket& ticket);
