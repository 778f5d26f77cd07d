// The "user" element every rendered page carries: the agent's settings and feature access
// levels, built from the agent's row at login and at every reload of the agent session.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Utf8.h"

class CODBCConn;

// The columns of an Agents row that the user element shows, plus the values computed beside it.
struct AgentUserRow_t {
    int32_t AgentID = 0;
    std::string Name;
    std::string StyleSheetFile;  // empty: the standard style sheet
    unsigned char UseIM = 0;
    unsigned char NewMessageFormat = 0;
    unsigned char UseAutoFill = 0;
    int32_t OutboundApprovalFromID = 0;
    bool IsOutboundApprover = false;
    bool IsAdmin = false;
    int32_t EscalateToAgentID = 0;
    unsigned char QuoteMsgInReply = 0;
    std::string ReplyQuotedPrefix;
    int32_t MaxReportRowsPerPage = 0;
    unsigned char RequireGetOldest = 0;
    unsigned char ForceSpellCheck = 0;
    unsigned char SignatureTopReply = 0;
    unsigned char ShowMessagesInbound = 0;
    unsigned char UsePreviewPane = 0;
    unsigned char CloseTicket = 0;
    unsigned char RouteToInbox = 0;
    unsigned char UseMarkAsRead = 0;
    int32_t MarkAsReadSeconds = 0;
    int32_t DefaultTicketBoxID = 0;
    int32_t DefaultTicketDblClick = 0;
    int32_t ReadReceipt = 0;
    int32_t DeliveryConfirmation = 0;
};

namespace AgentUser {

// The settings of a row read from Agents into the session's row; Source names its fields as the
// statements of login and of a session's reload do. Texts are kept as stored.
template <class Source>
void CopySettings(const Source& from, AgentUserRow_t& row) {
    row.Name = from.name;
    row.StyleSheetFile = from.styleSheetFile;
    row.UseIM = from.useIM;
    row.NewMessageFormat = from.newMessageFormat;
    row.EscalateToAgentID = from.escalateTo;
    row.QuoteMsgInReply = from.quoteInReply;
    row.ReplyQuotedPrefix = from.quotedPrefix;
    row.MaxReportRowsPerPage = from.maxReportRows;
    row.RequireGetOldest = from.requireGetOldest;
    row.ForceSpellCheck = from.forceSpellCheck;
    row.SignatureTopReply = from.signatureTopReply;
    row.ShowMessagesInbound = from.showMessagesInbound;
    row.UsePreviewPane = from.usePreviewPane;
    row.CloseTicket = from.closeTicket;
    row.RouteToInbox = from.routeToInbox;
    row.UseMarkAsRead = from.useMarkAsRead;
    row.MarkAsReadSeconds = from.markAsReadSeconds;
    row.OutboundApprovalFromID = from.approvalFrom;
    row.UseAutoFill = from.useAutoFill;
    row.DefaultTicketBoxID = from.defaultTicketBox;
    row.DefaultTicketDblClick = from.defaultDblClick;
    row.ReadReceipt = from.readReceipt;
    row.DeliveryConfirmation = from.deliveryConfirmation;
    row.IsOutboundApprover = from.approvedAgents > 0 || from.approverGroups > 0;
}

// The "user" element as text. Access levels come from the access-rights cache on the caller's
// connection; an administrator gets 4 everywhere without asking it.
std::string BuildUserXML(const AgentUserRow_t& row, CODBCConn& db);

}  // namespace AgentUser
