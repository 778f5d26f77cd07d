-- row ListedResult(int32_t id = 0, std::string file, int32_t code = 0, std::optional<TIMESTAMP_STRUCT> ran, std::optional<TIMESTAMP_STRUCT> from, std::optional<TIMESTAMP_STRUCT> to)
-- kResultsOf "ViewResults.ResultsOf": ListedResult(int32_t)
SELECT ReportResultID,ResultFile,ResultCode,DateRan,DateFrom,DateTo FROM ReportResults
    WHERE ScheduledReportID=? ORDER BY ReportResultID;

-- kResult "ViewResults.Result": CViewResults::Result(int32_t)
SELECT ScheduledReportID,ResultCode,ResultFile,DateRan,DateFrom,DateTo FROM ReportResults
    WHERE ReportResultID=?;

-- kSchedule "ViewResults.Schedule": CViewResults::Schedule(int32_t)
SELECT Description,ReportID,OwnerID,TargetID,SumPeriod,TicketStateID FROM ReportScheduled
    WHERE ScheduledReportID=?;

-- The rows in the order the run stored them: a database without an order may answer any other.
-- kLines "ViewResults.Lines": CViewResults::Line(int32_t)
SELECT Col1,Col2,Col3,Col4,Col5,Col6,Col7,Col8,Col9,Col10,Col11,Col12,Col13 FROM
    ReportResultRows WHERE ReportResultID=? ORDER BY ReportResultRowsID;

-- kOwner "ViewResults.Owner": int32_t(int32_t)
SELECT OwnerID FROM ReportScheduled WHERE ScheduledReportID=?;

-- row Kind(int32_t type = 0, int32_t object = 0)
-- kKind "ViewResults.Kind": Kind(int32_t)
SELECT ReportTypeID,ReportObjectID FROM ReportStandard WHERE StandardReportID=?;

-- kDeleteResult "ViewResults.DeleteResult": void(int32_t)
DELETE FROM ReportResults WHERE ReportResultID=?;

-- form kDeleteForm: DeleteForm(std::vector<int> ids @SELECTID)

-- form kDownloadField: DownloadField(std::string action @url:Action?)
-- form kUrlIdField: IdField(int id = 0 @url:ID)
-- form kXmlIdField: IdField(id @ID)
