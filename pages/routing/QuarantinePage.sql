-- row FileRow(int32_t id = 0, std::string name, std::string location, int32_t size = 0, std::string mediaType, std::string mediaSubType, std::string virus)
-- kFileCount "Quarantine.FileCount": int32_t()
SELECT COUNT(*) FROM Attachments WHERE VirusScanStateID IN (4,7,8);

-- row ItemRow(int32_t id = 0, std::string location, int32_t state = 0, bool inbound = false)
-- kItem "Quarantine.Item": ItemRow(int32_t)
SELECT AttachmentID,AttachmentLocation,VirusScanStateID,IsInbound FROM Attachments
    WHERE AttachmentID=?;

-- kQuarantined "Quarantine.Quarantined": ItemRow()
SELECT AttachmentID,AttachmentLocation,VirusScanStateID,IsInbound FROM Attachments
    WHERE VirusScanStateID IN (4,7,8);

-- kRepairable "Quarantine.Repairable": ItemRow()
SELECT AttachmentID,AttachmentLocation,VirusScanStateID,IsInbound FROM Attachments
    WHERE VirusScanStateID = 4;

-- form kActionForm: ActionForm(std::string action = "list" @Action?, int selectId = 0)

-- form kSelectForm: ActionForm(selectId @selectId)

-- kFilePage "Quarantine.FilePage": FileRow()
-- fill count: 25
-- fill first: 0
SELECT AttachmentID,FileName,AttachmentLocation,FileSize,MediaType,MediaSubType,VirusName
    FROM Attachments WHERE VirusScanStateID IN (4,7,8) ORDER BY FileName,AttachmentID
    LIMIT {count} OFFSET {first};
