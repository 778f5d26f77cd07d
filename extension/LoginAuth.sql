-- The enabled agent of a login name, with the settings the session starts with and counts that
-- say whether the agent escalates to anyone who can take it and whether anyone's messages wait
-- for the agent's approval.
-- row LoginAgentRow(int32_t agentId = 0, int32_t loginType = 0, std::string password,
--     std::string name, std::string ntDomain, int32_t styleSheetId = 0,
--     std::string styleSheetFile, bool useIM = false, bool newMessageFormat = false,
--     int32_t escalateTo = 0, bool quoteInReply = false, std::string quotedPrefix,
--     int32_t maxReportRows = 0, bool requireGetOldest = false, bool hasLoggedIn = false,
--     bool forceSpellCheck = false, bool signatureTopReply = false,
--     bool showMessagesInbound = false, bool usePreviewPane = false,
--     unsigned char closeTicket = 0, unsigned char routeToInbox = 0, bool useMarkAsRead = false,
--     int32_t markAsReadSeconds = 0, int32_t approvalFrom = 0, bool useAutoFill = false,
--     int32_t defaultTicketBox = 0, int32_t defaultDblClick = 0, int32_t readReceipt = 0,
--     int32_t deliveryConfirmation = 0, int32_t escalateAgents = 0, int32_t approvedAgents = 0,
--     int32_t approverGroups = 0)
-- kLoginAgent "LoginAuth.Agent": LoginAgentRow(std::string)
SELECT TOP 1 A.AgentID,A.IsNTUser,A.Password,A.Name,A.NTDomain,A.StyleSheetID,
    S.Filename,A.UseIM,A.NewMessageFormat,A.EscalateToAgentID,A.QuoteMsgInReply,
    A.ReplyQuotedPrefix,A.MaxReportRowsPerPage,A.RequireGetOldest,A.HasLoggedIn,
    A.ForceSpellCheck,A.SignatureTopReply,A.ShowMessagesInbound,A.UsePreviewPane,
    A.CloseTicket,A.RouteToInbox,A.UseMarkAsRead,A.MarkAsReadSeconds,
    A.OutboundApprovalFromID,A.UseAutoFill,A.DefaultTicketBoxID,A.DefaultTicketDblClick,
    A.ReadReceipt,A.DeliveryConfirmation,
    (SELECT COUNT(*) FROM Agents E WHERE E.AgentID=A.EscalateToAgentID AND E.IsEnabled=1
    AND E.IsDeleted=0),
    (SELECT COUNT(*) FROM Agents E WHERE E.OutboundApprovalFromID=A.AgentID AND
    E.IsEnabled=1 AND E.IsDeleted=0),
    (SELECT COUNT(*) FROM AgentGroupings G WHERE G.AgentID=A.AgentID AND G.GroupID IN
    (SELECT -X.OutboundApprovalFromID FROM Agents X WHERE X.OutboundApprovalFromID<0))
    FROM Agents as A LEFT OUTER JOIN StyleSheets as S ON A.StyleSheetID = S.StyleSheetID
    WHERE A.LoginName=? AND A.IsEnabled=1 AND A.IsDeleted=0 ORDER BY A.AgentID;

-- kEscalationGroup "LoginAuth.EscalationGroup": int32_t(int32_t)
SELECT GroupID FROM Groups WHERE GroupID=? AND IsEscalationGroup = 1 AND IsDeleted = 0;

-- The mail server's own account table.
-- kMailboxPassword "LoginAuth.MailboxPassword": std::string(std::string) of another database
SELECT U_Password FROM Users WHERE U_Mailbox=? AND U_AccountDisabled=0;

-- The address ranges the agent, or a group of the agent, may log in from.
-- row RangeRow(int32_t lower = 0, int32_t upper = 0)
-- kRanges "LoginAuth.Ranges": RangeRow(int32_t, int32_t)
SELECT LowerRange,UpperRange FROM IPRanges LEFT OUTER JOIN AgentGroupings ON
    IPRanges.GroupID = AgentGroupings.GroupID WHERE IPRanges.AgentID=? OR
    AgentGroupings.AgentID = ?;

-- kLogActivity "LoginAuth.LogActivity": void(int32_t, int32_t, std::string, std::string)
INSERT INTO AgentActivityLog (AgentID,ActivityID,Data1,Data2) VALUES (?,?,?,?);
