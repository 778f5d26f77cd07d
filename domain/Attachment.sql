-- row StoredFileRow(std::string location, std::optional<int32_t> scanState, bool inbound = false)
-- kStoredFile "Attachment.StoredFile": StoredFileRow(int32_t)
SELECT AttachmentLocation, VirusScanStateID, IsInbound FROM Attachments WHERE AttachmentID=?;

-- kDeleteRow "Attachment.DeleteRow": void(int32_t)
DELETE FROM Attachments WHERE AttachmentID=?;
