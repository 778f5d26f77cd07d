-- row ArchiveRow(int32_t id = 0, std::optional<TIMESTAMP_STRUCT> created, std::string path, int32_t inMsg = 0, int32_t inAtt = 0, int32_t outMsg = 0, int32_t outAtt = 0)
-- kArchives "DBMaintenance.Archives": ArchiveRow()
SELECT ArchiveID,DateCreated,ArcFilePath,InMsgRecords,InAttRecords,OutMsgRecords,OutAttRecords
    FROM Archives ORDER BY DateCreated DESC,ArchiveID DESC;

-- kArchive "DBMaintenance.Archive": ArchiveRow(int32_t)
SELECT ArchiveID,DateCreated,ArcFilePath,InMsgRecords,InAttRecords,OutMsgRecords,OutAttRecords
    FROM Archives WHERE ArchiveID=?;

-- A file found in the folder: nothing purged, no records counted.
-- kAddArchive "DBMaintenance.AddArchive": void(TIMESTAMP_STRUCT, bool, std::string, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO Archives (DateCreated,Purged,ArcFilePath,InMsgRecords,InAttRecords,OutMsgRecords,OutAttRecords,NoteAttRecords)
    VALUES (?,?,?,?,?,?,?,?);

-- kDropArchive[] "DBMaintenance.DeleteArchive": void(int32_t)
DELETE FROM Archives WHERE ArchiveID=?;
-- kDropArchive[] "DBMaintenance.DeleteArchiveHistory": void(int32_t)
DELETE FROM TicketHistory WHERE TicketActionID=8 AND AgentID=?;

-- kOtherWithPath "DBMaintenance.OtherWithPath": int32_t(int32_t, std::string)
SELECT ArchiveID FROM Archives WHERE ArchiveID<>? AND ArcFilePath=?;

-- kSetPath "DBMaintenance.SetPath": void(std::string, int32_t)
UPDATE Archives SET ArcFilePath=? WHERE ArchiveID=?;
