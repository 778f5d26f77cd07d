-- One row of a stored result: its label, a text and eleven numbers.
-- kAddRow "ScheduledReportRun.AddRow": void(int32_t, std::string, std::string, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
INSERT INTO ReportResultRows (ReportResultID,Col1,Col2,Col3,Col4,Col5,Col6,Col7,Col8,
    Col9,Col10,Col11,Col12,Col13) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?);

-- kAddResult "ScheduledReportRun.AddResult": void(int32_t, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT)
INSERT INTO ReportResults (ScheduledReportID,ResultCode,ResultFile,DateRan,DateFrom,
    DateTo) VALUES (?,?,'',?,?,?);

-- No result yet reads as 0.
-- kNewestResult "ScheduledReportRun.NewestResult": int32_t(int32_t)
SELECT MAX(ReportResultID) FROM ReportResults WHERE ScheduledReportID=?;

-- kMarkRun "ScheduledReportRun.MarkRun": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE ReportScheduled SET LastRunTime=?,LastResultCode=? WHERE ScheduledReportID=?;

-- The name of the result's file inside the report folder.
-- kSetResultFile "ScheduledReportRun.SetResultFile": void(std::string, int32_t)
UPDATE ReportResults SET ResultFile=? WHERE ReportResultID=?;
