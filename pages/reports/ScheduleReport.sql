-- kSchedule "ScheduleReport.Schedule": CScheduleReport::Schedule_t(int32_t)
SELECT ScheduledReportID,Description,ReportID,IsCustom,IsEnabled,OwnerID,DateCreated,DateEdited,CreatedBy,EditedBy,LastRunTime,LastResultCode,NextRunTime,RunFreq,RunOn,RunSun,RunMon,RunTue,RunWed,RunThur,RunFri,RunSat,RunAtHour,RunAtMin,SumPeriod,MaxResults,SendAlertToOwner,SendResultToEmail,ResultEmailTo,IncludeResultFile,SaveResultToFile,KeepNumResultFile,AllowConsolidation,TargetID,Flag1,Flag2,TicketStateID
    FROM ReportScheduled WHERE ScheduledReportID=?;

-- row StandardReport(int32_t id = 0, std::string description, int32_t type = 0, int32_t object = 0)
-- kSchedulable "ScheduleReport.Schedulable": StandardReport()
SELECT StandardReportID,Description,ReportTypeID,ReportObjectID FROM ReportStandard
    WHERE CanSchedule=1 ORDER BY Description;

-- kOtherDescribed "ScheduleReport.OtherDescribed": int32_t(int32_t, std::string)
SELECT ScheduledReportID FROM ReportScheduled WHERE ScheduledReportID<>? AND Description=?;

-- kResultsOf "ScheduleReport.ResultsOf": int32_t(int32_t)
SELECT ReportResultID FROM ReportResults WHERE ScheduledReportID=?;

-- row ReportKind(int32_t type = 0, int32_t object = 0)
-- kReportKind "ScheduleReport.ReportKind": ReportKind(int32_t)
SELECT ReportTypeID,ReportObjectID FROM ReportStandard WHERE StandardReportID=?;

-- kOwnerOf "ScheduleReport.OwnerOf": int32_t(int32_t)
SELECT OwnerID FROM ReportScheduled WHERE ScheduledReportID=?;

-- Both take Schedule_t::Settings() followed by the creator, or the edit time and the schedule.
-- kInsertSchedule "ScheduleReport.Insert": void(std::string, int32_t, bool, bool, int32_t, int32_t, std::optional<TIMESTAMP_STRUCT>, int32_t, int32_t, bool, bool, bool, bool, bool, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, bool, std::string, bool, bool, int32_t, bool, int32_t, bool, bool, int32_t, int32_t)
INSERT INTO ReportScheduled (Description,ReportID,IsCustom,IsEnabled,OwnerID,EditedBy,NextRunTime,RunFreq,RunOn,RunSun,RunMon,RunTue,RunWed,RunThur,RunFri,RunSat,RunAtHour,RunAtMin,SumPeriod,MaxResults,SendAlertToOwner,SendResultToEmail,ResultEmailTo,IncludeResultFile,SaveResultToFile,KeepNumResultFile,AllowConsolidation,TargetID,Flag1,Flag2,TicketStateID,CreatedBy)
    VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);

-- kUpdateSchedule "ScheduleReport.Update": void(std::string, int32_t, bool, bool, int32_t, int32_t, std::optional<TIMESTAMP_STRUCT>, int32_t, int32_t, bool, bool, bool, bool, bool, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, bool, std::string, bool, bool, int32_t, bool, int32_t, bool, bool, int32_t, TIMESTAMP_STRUCT, int32_t)
UPDATE ReportScheduled
    SET Description=?,ReportID=?,IsCustom=?,IsEnabled=?,OwnerID=?,EditedBy=?,NextRunTime=?,RunFreq=?,RunOn=?,RunSun=?,RunMon=?,RunTue=?,RunWed=?,RunThur=?,RunFri=?,RunSat=?,RunAtHour=?,RunAtMin=?,SumPeriod=?,MaxResults=?,SendAlertToOwner=?,SendResultToEmail=?,ResultEmailTo=?,IncludeResultFile=?,SaveResultToFile=?,KeepNumResultFile=?,AllowConsolidation=?,TargetID=?,Flag1=?,Flag2=?,TicketStateID=?,DateEdited=?
    WHERE ScheduledReportID=?;

-- kDeleteSchedule "ScheduleReport.Delete": void(int32_t)
DELETE FROM ReportScheduled WHERE ScheduledReportID=?;

-- kDeleteResultsOf "ScheduleReport.DeleteResultsOf": void(int32_t)
DELETE FROM ReportResults WHERE ScheduledReportID =?;

-- row ScheduleListRow(int32_t id = 0, std::string description, unsigned char isEnabled = 0, int32_t ownerId = 0, int32_t createdBy = 0, std::optional<TIMESTAMP_STRUCT> dateCreated, int32_t editedBy = 0, std::optional<TIMESTAMP_STRUCT> dateEdited, std::optional<TIMESTAMP_STRUCT> lastRunTime, int32_t lastResultCode = 0, std::optional<TIMESTAMP_STRUCT> nextRunTime)
-- kAllSchedules "ScheduleReport.All": ScheduleListRow()
SELECT ScheduledReportID,Description,IsEnabled,OwnerID,CreatedBy,DateCreated,EditedBy,DateEdited,LastRunTime,LastResultCode,NextRunTime
    FROM ReportScheduled ORDER BY OwnerID,Description;

-- kOwnSchedules "ScheduleReport.Own": ScheduleListRow(int32_t)
SELECT ScheduledReportID,Description,IsEnabled,OwnerID,CreatedBy,DateCreated,EditedBy,DateEdited,LastRunTime,LastResultCode,NextRunTime
    FROM ReportScheduled WHERE OwnerID=? ORDER BY Description;

-- The schedule form in the order its fields are read: the description first (an empty one is
-- refused before anything else is asked for), then the frequency, whose kind decides between
-- the weekday switches and the day it runs on, then the clock and the rest.
-- form kDescriptionField: CScheduleReport::Schedule_t(description @Description fits ReportScheduled.Description "Description")

-- OwnerID is optional and counts for administrators only.
-- form kHeadFields: CScheduleReport::Schedule_t(isEnabled @IsEnabled, ownerId @OwnerID?,
--     reportId @ReportID, runFreq @RunFreq)

-- form kRunOnField: CScheduleReport::Schedule_t(runOn @RunOn)

-- form kWeekdayFields: CScheduleReport::Schedule_t(runSun @runsun, runMon @runmon, runTue @runtue,
--     runWed @runwed, runThur @runthur, runFri @runfri, runSat @runsat)

-- form kClockFields: Clock(std::string ampm @RunAtAmPm, int hour = 0 @RunAtHour)

-- form kTailFields: CScheduleReport::Schedule_t(runAtMin @RunAtMin, sumPeriod @SumPeriod,
--     maxResults @MaxResults, sendAlertToOwner @SendAlertToOwner,
--     sendResultToEmail @SendResultToEmail, includeResultFile @IncludeResultFile,
--     saveResultToFile @SaveResultToFile, resultEmailTo @ResultEmailTo fits ReportScheduled.ResultEmailTo "Result e-mail recipients")

-- form kAdminViewField: AdminViewField(int isAdmin = 0 @url:ISADMIN?)
-- form kShownField: ShownField(int id = 0 @url:ID)
