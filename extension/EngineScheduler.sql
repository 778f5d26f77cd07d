-- Moves a server parameter's value only while it is still the one read: the front end whose
-- change lands claims the run.
-- kMoveParameter "EngineScheduler.MoveParameter": void(std::string, int32_t, std::string)
UPDATE ServerParameters SET DataValue=? WHERE ServerParameterID=? AND DataValue=?;

-- kAddParameter "EngineScheduler.AddParameter": void(int32_t, std::string)
INSERT INTO ServerParameters (ServerParameterID,DataValue) VALUES (?,?);

-- The enabled schedules whose next run has come.
-- row DueRow(int32_t scheduleId = 0, int32_t ownerId = 0, int32_t reportType = 0,
--     int32_t reportObject = 0, int32_t runFreq = 0, int32_t runOn = 0, bool runSun = false,
--     bool runMon = false, bool runTue = false, bool runWed = false, bool runThur = false,
--     bool runFri = false, bool runSat = false, int32_t runAtHour = 0, int32_t runAtMin = 0,
--     int32_t sumPeriod = 0, int32_t maxResults = 0, int32_t targetId = 0,
--     int32_t ticketStateId = 0, bool flag1 = false, bool flag2 = false, std::string description,
--     bool alertOwner = false, bool mailResult = false, std::string mailTo,
--     bool attachFile = false, bool saveFile = false)
-- kDueSchedules "EngineScheduler.DueSchedules": DueRow(TIMESTAMP_STRUCT)
SELECT S.ScheduledReportID,S.OwnerID,R.ReportTypeID,R.ReportObjectID,S.RunFreq,S.RunOn,
    S.RunSun,S.RunMon,S.RunTue,S.RunWed,S.RunThur,S.RunFri,S.RunSat,S.RunAtHour,S.RunAtMin,
    S.SumPeriod,S.MaxResults,S.TargetID,S.TicketStateID,S.Flag1,S.Flag2,S.Description,
    S.SendAlertToOwner,S.SendResultToEmail,S.ResultEmailTo,S.IncludeResultFile,
    S.SaveResultToFile FROM ReportScheduled S INNER JOIN ReportStandard R
    ON R.StandardReportID=S.ReportID WHERE S.IsEnabled=1 AND S.NextRunTime<=? ORDER BY
    S.NextRunTime,S.ScheduledReportID;

-- Claims a due schedule by moving its next run past now while it is still due.
-- kClaimSchedule "EngineScheduler.ClaimSchedule": void(TIMESTAMP_STRUCT, int32_t, TIMESTAMP_STRUCT)
UPDATE ReportScheduled SET NextRunTime=? WHERE ScheduledReportID=? AND
    IsEnabled=1 AND NextRunTime<=?;
