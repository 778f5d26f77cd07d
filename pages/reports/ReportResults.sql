-- kDeleteResultRows "ReportResults.DeleteRows": void(int32_t)
DELETE FROM ReportResultRows WHERE ReportResultID=?;

-- kResultFile "ReportResults.File": std::string(int32_t)
SELECT ResultFile FROM ReportResults WHERE ReportResultID=?;
