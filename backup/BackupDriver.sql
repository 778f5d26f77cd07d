-- Groups and ticket boxes restored under other IDs take their access objects along: the actual
-- ID, the object, the actual ID again.
-- kFollowObject "Backup.FollowObject": void(int32_t, int32_t, int32_t)
UPDATE Objects SET ActualID=? WHERE ObjectID=? AND ActualID<>?;

-- The messages of tickets closed before the cutoff that no archive holds yet.
-- kInboundToArchive "Backup.InboundToArchive": int32_t(TIMESTAMP_STRUCT)
SELECT InboundMessageID FROM InboundMessages WHERE TicketID IN (SELECT TicketID FROM Tickets
    WHERE TicketStateID=1 AND IsDeleted=0 AND DateCreated<?) AND ArchiveID=0
    ORDER BY InboundMessageID;
-- kOutboundToArchive "Backup.OutboundToArchive": int32_t(TIMESTAMP_STRUCT)
SELECT OutboundMessageID FROM OutboundMessages WHERE TicketID IN (SELECT TicketID FROM Tickets
    WHERE TicketStateID=1 AND IsDeleted=0 AND DateCreated<?) AND ArchiveID=0
    ORDER BY OutboundMessageID;

-- What an archived message takes along, by the message's ID: its ticket, and its attachment
-- links each with its attachment.
-- row MessageLink(int32_t link = 0, int32_t attachment = 0)
-- kInboundTicket "Backup.InboundTicket": int32_t(int32_t)
SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?;
-- kInboundLinks "Backup.InboundLinks": MessageLink(int32_t)
SELECT InboundMessageAttachmentID,AttachmentID FROM InboundMessageAttachments
    WHERE InboundMessageID=?;
-- kOutboundTicket "Backup.OutboundTicket": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;
-- kOutboundLinks "Backup.OutboundLinks": MessageLink(int32_t)
SELECT OutboundMessageAttachmentID,AttachmentID FROM OutboundMessageAttachments
    WHERE OutboundMessageID=?;
