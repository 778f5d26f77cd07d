-- kInsert "Attachment.Insert": void(std::string, std::string, std::string, std::string, std::string, int32_t, int32_t, std::string, std::string)
INSERT INTO Attachments (AttachmentLocation,MediaType,MediaSubType,ContentDisposition,FileName,FileSize,VirusScanStateID,VirusName,ContentID,IsInbound)
    VALUES (?,?,?,?,?,?,?,?,?,0);
