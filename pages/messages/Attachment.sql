-- kInsert "Attachment.Insert": void(std::string, std::string, std::string, std::string, std::string, int32_t, int32_t, std::string, std::string)
INSERT INTO Attachments (AttachmentLocation,MediaType,MediaSubType,ContentDisposition,FileName,FileSize,VirusScanStateID,VirusName,ContentID,IsInbound)
    VALUES (?,?,?,?,?,?,?,?,?,0);

-- An owner's attachments through its link table, by file name.
-- kInboundList "Attachment.InboundList": CAttachment::Row(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, VirusScanStateID, VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN InboundMessageAttachments as I on A.AttachmentID = I.AttachmentID
    WHERE InboundMessageID=? ORDER BY FileName;

-- kOutboundList "Attachment.OutboundList": CAttachment::Row(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, VirusScanStateID, VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN OutboundMessageAttachments as O on A.AttachmentID = O.AttachmentID
    WHERE OutboundMessageID=? ORDER BY FileName;

-- kStdResponseList "Attachment.StdResponseList": CAttachment::Row(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, VirusScanStateID, VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN StdResponseAttachments as S on A.AttachmentID = S.AttachmentID
    WHERE StandardResponseID=? ORDER BY FileName;

-- kNoteList "Attachment.NoteList": CAttachment::Row(int32_t, int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, VirusScanStateID, VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN NoteAttachments as N on A.AttachmentID = N.AttachmentID
    WHERE NoteID=? AND NoteTypeID=? ORDER BY FileName;
