-- An agent session's settings, with counts that say whether the agent escalates to anyone who
-- can take it and whether anyone's messages wait for the agent's approval.
-- row SessionAgentRow(std::string name, std::string styleSheetFile, bool useIM = false,
--     bool newMessageFormat = false, int32_t escalateTo = 0, bool quoteInReply = false,
--     std::string quotedPrefix, int32_t maxReportRows = 0, bool requireGetOldest = false,
--     bool forceSpellCheck = false, bool signatureTopReply = false, bool isDeleted = false,
--     bool showMessagesInbound = false, bool usePreviewPane = false,
--     unsigned char closeTicket = 0, unsigned char routeToInbox = 0, bool useMarkAsRead = false,
--     int32_t markAsReadSeconds = 0, int32_t approvalFrom = 0, bool useAutoFill = false,
--     int32_t defaultTicketBox = 0, int32_t defaultDblClick = 0, int32_t readReceipt = 0,
--     int32_t deliveryConfirmation = 0, int32_t escalateAgents = 0,
--     int32_t escalateGroupMembers = 0, int32_t approvedAgents = 0, int32_t approverGroups = 0)
-- kSessionAgent "SessionManager.Agent": SessionAgentRow(int32_t)
SELECT A.Name,S.Filename,UseIM,NewMessageFormat,EscalateToAgentID,QuoteMsgInReply,
    ReplyQuotedPrefix,MaxReportRowsPerPage,RequireGetOldest,ForceSpellCheck,
    SignatureTopReply, IsDeleted, ShowMessagesInbound, UsePreviewPane,CloseTicket,
    RouteToInbox, UseMarkAsRead, MarkAsReadSeconds,OutboundApprovalFromID,UseAutoFill,
    DefaultTicketBoxID,DefaultTicketDblClick,ReadReceipt,DeliveryConfirmation,
    (SELECT COUNT(*) FROM Agents E WHERE E.AgentID=A.EscalateToAgentID AND E.IsEnabled=1
    AND E.IsDeleted=0),
    (SELECT COUNT(*) FROM Agents E INNER JOIN AgentGroupings G ON G.AgentID=E.AgentID
    INNER JOIN Groups R ON R.GroupID=G.GroupID WHERE R.GroupID=ABS(A.EscalateToAgentID)
    AND R.IsEscalationGroup=1 AND R.IsDeleted=0 AND E.IsEnabled=1 AND E.IsDeleted=0),
    (SELECT COUNT(*) FROM Agents E WHERE E.OutboundApprovalFromID=A.AgentID AND
    E.IsEnabled=1 AND E.IsDeleted=0),
    (SELECT COUNT(*) FROM AgentGroupings G WHERE G.AgentID=A.AgentID AND G.GroupID IN
    (SELECT -X.OutboundApprovalFromID FROM Agents X WHERE X.OutboundApprovalFromID<0))
    FROM Agents as A LEFT OUTER JOIN StyleSheets as S ON A.StyleSheetID = S.StyleSheetID
    WHERE AgentID=? AND IsDeleted=0 AND IsEnabled=1;
