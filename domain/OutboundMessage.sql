-- The whole message, read and written by its column names (OutboundMessagesRow).
-- kLoad "OutboundMessage.Load": OutboundMessagesRow by column(int32_t)
SELECT OutboundMessageID, TicketID, TicketCategoryID, EmailFrom, EmailPrimaryTo, EmailDateTime,
    Subject, MediaType, MediaSubType, IsDeleted, AgentID, ReplyToMsgID, ReplyToIDIsInbound,
    OutboundMessageTypeID, OutboundMessageStateID, Body, EmailTo, EmailCc, EmailBcc, EmailReplyTo,
    TicketBoxHeaderID, TicketBoxFooterID, FooterLocation, PriorityID, ArchiveID, SignatureID,
    OriginalTicketBoxID, DraftCloseTicket, DraftRouteToMe, ReadReceipt, DeliveryConfirmation
    FROM OutboundMessages WHERE OutboundMessageID=?;

-- kInsert "OutboundMessage.Insert": void(OutboundMessagesRow by column)
INSERT INTO OutboundMessages (TicketID, TicketCategoryID, EmailFrom, EmailPrimaryTo, EmailDateTime,
    Subject, MediaType, MediaSubType, IsDeleted, AgentID, ReplyToMsgID, ReplyToIDIsInbound,
    OutboundMessageTypeID, OutboundMessageStateID, Body, EmailTo, EmailCc, EmailBcc, EmailReplyTo,
    TicketBoxHeaderID, TicketBoxFooterID, FooterLocation, PriorityID, ArchiveID, SignatureID,
    OriginalTicketBoxID, DraftCloseTicket, DraftRouteToMe, ReadReceipt, DeliveryConfirmation,
    DeletedBy, DeletedTime)
    VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,NULL);

-- row HeadRow(int32_t ticketId = 0, int32_t stateOrType = 0, int32_t agentId = 0)
-- kHeadWithState "OutboundMessage.HeadWithState": HeadRow(int32_t)
SELECT TicketID,OutboundMessageStateID,AgentID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kHeadWithType "OutboundMessage.HeadWithType": HeadRow(int32_t)
SELECT TicketID, OutboundMessageTypeID, AgentID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kSubject "OutboundMessage.Subject": std::string(int32_t)
SELECT Subject FROM OutboundMessages WHERE OutboundMessageID = ?;

-- kTicketOf "OutboundMessage.TicketOf": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kSoftDelete "OutboundMessage.SoftDelete": void(TIMESTAMP_STRUCT, int32_t)
UPDATE OutboundMessages SET IsDeleted=1, DeletedTime=? WHERE OutboundMessageID=?;

-- kSoftDeleteBy "OutboundMessage.SoftDeleteBy": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE OutboundMessages SET IsDeleted=1, DeletedTime=?, DeletedBy=? WHERE OutboundMessageID=?;

-- kSetState "OutboundMessage.SetState": void(int32_t, int32_t)
UPDATE OutboundMessages SET OutboundMessageStateID=? WHERE OutboundMessageID=?;

-- kApproveQueued "OutboundMessage.ApproveQueued": void(int32_t)
UPDATE OutboundMessageQueue SET IsApproved=1 WHERE OutboundMessageID=?;

-- What waits on a message: its queue row, its approval rows and the alerts about it. A decision
-- removes the approval-request alert only.
-- kDeleteQueued "OutboundMessage.DeleteQueued": void(int32_t)
DELETE FROM OutboundMessageQueue WHERE OutboundMessageID = ?;

-- kDeleteApprovals "OutboundMessage.DeleteApprovals": void(int32_t)
DELETE FROM Approvals WHERE ApprovalObjectTypeID=1 AND ActualID=?;

-- kDeleteAlerts "OutboundMessage.DeleteAlerts": void(int32_t)
DELETE FROM AlertMsgs WHERE AlertEventID IN (15,16,17) AND TicketID=?;

-- kDeleteRequestAlerts "OutboundMessage.DeleteRequestAlerts": void(int32_t)
DELETE FROM AlertMsgs WHERE AlertEventID=15 AND TicketID=?;

-- The approver's note on a decision (the short form of a note: no times).
-- kAddNote "OutboundMessage.AddNote": void(int32_t, int32_t, std::string, TIMESTAMP_STRUCT)
INSERT INTO TicketNotes (TicketID,AgentID,Note,DateCreated,IsVoipNote,ElapsedTime,ContactID)
    VALUES (?,?,?,?,0,'',0);

-- kApproverRows "OutboundMessage.ApproverRows": int32_t(int32_t, int32_t, int32_t)
SELECT COUNT(*) FROM Approvals
    WHERE ApprovalObjectTypeID=1 AND ActualID=? AND (ApproverAgentID=? OR (ApproverGroupID > 0 AND ApproverGroupID IN (SELECT GroupID
    FROM AgentGroupings WHERE AgentID=?)));

-- kAlertsOf "OutboundMessage.AlertsOf": int32_t(int32_t, int32_t)
SELECT AlertID FROM Alerts WHERE AgentID=? AND AlertEventID=?;

-- The queue rows carry no date of their own: a message's age is that of its e-mail date.
-- kRespoolOlderThan "OutboundMessage.RespoolOlderThan": void(int32_t)
UPDATE OutboundMessages SET OutboundMessageStateID=3
    WHERE DATEDIFF(day,EmailDateTime,getdate()) > ? AND OutboundMessageID IN (SELECT OutboundMessageID
    FROM OutboundMessageQueue);

-- An agent without approver: whatever waited for approval is released as approved.
-- kReleaseApprovals[] "OutboundMessage.DropApprovalsOf": void(int32_t)
DELETE FROM Approvals WHERE RequestAgentID=? AND ApprovalObjectTypeID=1;
-- kReleaseApprovals[] "OutboundMessage.ApproveQueuedOf": void(int32_t)
UPDATE OutboundMessageQueue SET IsApproved=1 WHERE OutboundMessageID IN (SELECT OutboundMessageID
    FROM OutboundMessages WHERE OutboundMessageStateID=7 AND AgentID=?);
-- kReleaseApprovals[] "OutboundMessage.ApproveWaitingOf": void(int32_t)
UPDATE OutboundMessages SET OutboundMessageStateID=3 WHERE OutboundMessageStateID=7 AND AgentID=?;

-- kApproverGroup "OutboundMessage.ApproverGroup": void(int32_t, int32_t)
UPDATE Approvals SET ApproverGroupID=?,ApproverAgentID=0
    WHERE RequestAgentID=? AND ApprovalObjectTypeID=1;

-- kApproverAgent "OutboundMessage.ApproverAgent": void(int32_t, int32_t)
UPDATE Approvals SET ApproverGroupID=0,ApproverAgentID=?
    WHERE RequestAgentID=? AND ApprovalObjectTypeID=1;

-- kQueuedToDefault "OutboundMessage.QueuedToDefault": void(int32_t)
UPDATE OutboundMessageQueue SET MessageDestinationID=0 WHERE MessageDestinationID=?;
