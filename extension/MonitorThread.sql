-- kCheckInUp "MonitorThread.CheckInUp": void(TIMESTAMP_STRUCT, int32_t)
UPDATE Servers SET WebStatus=1,WebCheckIn=? WHERE ServerID=?;

-- kCheckInDown "MonitorThread.CheckInDown": void(TIMESTAMP_STRUCT, int32_t)
UPDATE Servers SET WebStatus=0,WebCheckIn=? WHERE ServerID=?;

-- The number of worker threads wanted, a server parameter.
-- kWorkerCount "MonitorThread.WorkerCount": std::optional<std::string>()
SELECT DataValue FROM ServerParameters WHERE ServerParameterID=29;
