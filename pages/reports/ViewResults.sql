-- kOwner "ViewResults.Owner": int32_t(int32_t)
SELECT OwnerID FROM ReportScheduled WHERE ScheduledReportID=?;

-- row Kind(int32_t type = 0, int32_t object = 0)
-- kKind "ViewResults.Kind": Kind(int32_t)
SELECT ReportTypeID,ReportObjectID FROM ReportStandard WHERE StandardReportID=?;

-- kDeleteResult "ViewResults.DeleteResult": void(int32_t)
DELETE FROM ReportResults WHERE ReportResultID=?;
