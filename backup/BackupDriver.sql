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

-- What an archived message takes along, by the message's ID: its ticket, its attachment links
-- and its attachments.
-- kInboundTicket "Backup.InboundTicket": int32_t(int32_t)
SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?;
-- kInboundLinks "Backup.InboundLinks": int32_t(int32_t)
SELECT InboundMessageAttachmentID FROM InboundMessageAttachments WHERE InboundMessageID=?;
-- kInboundAttachments "Backup.InboundAttachments": int32_t(int32_t)
SELECT AttachmentID FROM InboundMessageAttachments WHERE InboundMessageID=?;
-- kOutboundTicket "Backup.OutboundTicket": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;
-- kOutboundLinks "Backup.OutboundLinks": int32_t(int32_t)
SELECT OutboundMessageAttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID=?;
-- kOutboundAttachments "Backup.OutboundAttachments": int32_t(int32_t)
SELECT AttachmentID FROM OutboundMessageAttachments WHERE OutboundMessageID=?;
