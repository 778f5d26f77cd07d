-- row StoredFileRow(std::string location, std::optional<int32_t> scanState, bool inbound = false)
-- kStoredFile "Attachment.StoredFile": StoredFileRow(int32_t)
SELECT AttachmentLocation, VirusScanStateID, IsInbound FROM Attachments WHERE AttachmentID=?;

-- kDeleteRow "Attachment.DeleteRow": void(int32_t)
DELETE FROM Attachments WHERE AttachmentID=?;

-- kInsert "Attachment.Insert": void(std::string, std::string, std::string, std::string, std::string, int32_t, int32_t, std::string, std::string)
INSERT INTO Attachments (AttachmentLocation,MediaType,MediaSubType,ContentDisposition,FileName,FileSize,VirusScanStateID,VirusName,ContentID,IsInbound)
    VALUES (?,?,?,?,?,?,?,?,?,0);

-- An owner's attachments through its link table, by file name. A state never set reads as not
-- scanned.
-- kInboundList "Attachment.InboundList": AttachmentsRow(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, COALESCE(VirusScanStateID, 1), VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN InboundMessageAttachments as I on A.AttachmentID = I.AttachmentID
    WHERE InboundMessageID=? ORDER BY FileName;

-- kOutboundList "Attachment.OutboundList": AttachmentsRow(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, COALESCE(VirusScanStateID, 1), VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN OutboundMessageAttachments as O on A.AttachmentID = O.AttachmentID
    WHERE OutboundMessageID=? ORDER BY FileName;

-- kStdResponseList "Attachment.StdResponseList": AttachmentsRow(int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, COALESCE(VirusScanStateID, 1), VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN StdResponseAttachments as S on A.AttachmentID = S.AttachmentID
    WHERE StandardResponseID=? ORDER BY FileName;

-- kNoteList "Attachment.NoteList": AttachmentsRow(int32_t, int32_t)
SELECT A.AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, COALESCE(VirusScanStateID, 1), VirusName, ContentID, IsInbound
    FROM Attachments as A INNER JOIN NoteAttachments as N on A.AttachmentID = N.AttachmentID
    WHERE NoteID=? AND NoteTypeID=? ORDER BY FileName;

-- kRead "Attachment.Read": AttachmentsRow(int32_t)
SELECT AttachmentID, AttachmentLocation, MediaType, MediaSubType, ContentDisposition, FileName,
    FileSize, VirusScanStateID, VirusName, ContentID, IsInbound FROM Attachments WHERE AttachmentID=?;

-- kStoreScan "Attachment.StoreScan": void(int32_t, std::string, int32_t)
UPDATE Attachments SET VirusScanStateID=?, VirusName=? WHERE AttachmentID=?;

-- kSetScanState "Attachment.SetScanState": void(int32_t, int32_t)
UPDATE Attachments SET VirusScanStateID=? WHERE AttachmentID=?;

-- kStoreMove "Attachment.StoreMove": void(std::string, int32_t, int32_t)
UPDATE Attachments SET AttachmentLocation=?,VirusScanStateID=? WHERE AttachmentID=?;
