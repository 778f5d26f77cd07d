-- What the purge takes away, each older than the cut-off.
-- kClosedTickets "EngineMaintenance.ClosedTickets": int32_t(TIMESTAMP_STRUCT)
SELECT TicketID FROM Tickets WHERE TicketStateID=1 AND DateCreated<?;

-- kDeletedTickets "EngineMaintenance.DeletedTickets": int32_t(TIMESTAMP_STRUCT)
SELECT TicketID FROM Tickets WHERE IsDeleted=1 AND DeletedTime<?;

-- kDeletedInbound "EngineMaintenance.DeletedInbound": int32_t(TIMESTAMP_STRUCT)
SELECT InboundMessageID FROM InboundMessages WHERE IsDeleted=1 AND DeletedTime<?;

-- kDeletedOutbound "EngineMaintenance.DeletedOutbound": int32_t(TIMESTAMP_STRUCT)
SELECT OutboundMessageID FROM OutboundMessages WHERE IsDeleted=1 AND DeletedTime<?;

-- kDeletedResponses "EngineMaintenance.DeletedResponses": int32_t(TIMESTAMP_STRUCT)
SELECT StandardResponseID FROM StandardResponses WHERE IsDeleted=1 AND DeletedTime<?;

-- kDeletedContacts "EngineMaintenance.DeletedContacts": int32_t(TIMESTAMP_STRUCT)
SELECT ContactID FROM Contacts WHERE IsDeleted=1 AND DeletedTime<?;

-- kOldUsage "EngineMaintenance.OldUsage": void(TIMESTAMP_STRUCT)
DELETE FROM StandardResponseUsage WHERE DateUsed<?;

-- kOldAlerts "EngineMaintenance.OldAlerts": void(TIMESTAMP_STRUCT)
DELETE FROM AlertMsgs WHERE DateCreated<?;
