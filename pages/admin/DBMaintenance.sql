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

-- kDropArchive "DBMaintenance.DeleteArchive": void(int32_t)
DELETE FROM Archives WHERE ArchiveID=?;

-- kOtherWithPath "DBMaintenance.OtherWithPath": int32_t(int32_t, std::string)
SELECT ArchiveID FROM Archives WHERE ArchiveID<>? AND ArcFilePath=?;

-- kSetPath "DBMaintenance.SetPath": void(std::string, int32_t)
UPDATE Archives SET ArcFilePath=? WHERE ArchiveID=?;

-- The settings form, in the order the page reads it: the switches (the purge switches in the
-- order of their bits), then the fields of each switched-on part.
-- form kSwitchForm: SwitchForm(unsigned char enabled = 0 @Enabled,
--     unsigned char doArchive = 0 @DoArchive, unsigned char purgeTickets = 0 @PurgeTickets,
--     unsigned char purgeTrash = 0 @PurgeTrash, unsigned char purgeUsage = 0 @PurgeStdRspUsage,
--     unsigned char purgeAlerts = 0 @PurgeAlerts, unsigned char purgeContacts = 0 @PurgeContacts,
--     unsigned char doBackup = 0 @DoBackup)
-- form kArchiveForm: ArchiveForm(std::string path @ArchivePath
--     fits ServerParameters.DataValue "Archive folder", int cutoff = 0 @ArchiveCutoff,
--     int remove = 0 @archiveRemove)
-- form kPurgeDaysField: PurgeDaysField(int cutoff = 0 @PurgeCutoff)
-- form kBackupForm: BackupForm(std::string path @BackupPath
--     fits ServerParameters.DataValue "Backup folder", int keep = 0 @DeleteBackups)
-- form kTimeForm: TimeForm(std::string time @Time, std::string ampm @AMPM)
-- form kActionField: ActionField(std::string action = "list" @Action?)
-- form kPageField: PageField(int page = 1 @url:CurrentPage?)
-- form kBackupsChoice: BackupsChoice(std::string list @SELECTID)
-- form kEditedArchive: EditedArchive(std::string selected @url:SELECTID?)
-- form kPathField: PathField(std::optional<std::string> path @form:ArchivePath?)
