-- kRaiseMarks "ReloadMarks.Raise": void(int32_t)
UPDATE Servers SET ReloadConfig=COALESCE(ReloadConfig,0)+1 WHERE ServerID<>?;

-- kMark "ReloadMarks.Mark": int32_t(int32_t)
SELECT ReloadConfig FROM Servers WHERE ServerID=?;
