-- kTake "TicketLock.Take": void(TIMESTAMP_STRUCT, int32_t, int32_t, int32_t)
UPDATE Tickets SET LockedTime=?,LockedBy=? WHERE TicketID=? AND LockedBy IN (0,?);

-- row HolderRow(std::string subject, int32_t holder = 0)
-- kHolder "TicketLock.Holder": HolderRow(int32_t)
SELECT Subject, LockedBy FROM Tickets WHERE TicketID=?;

-- kUnsaved "TicketLock.Unsaved": int32_t(int32_t)
SELECT COUNT(*) FROM OutboundMessages WHERE IsDeleted=3 AND TicketID=?;

-- kRelease "TicketLock.Release": void(int32_t, int32_t)
UPDATE Tickets SET LockedBy=0 WHERE TicketID=? AND LockedBy IN (0,?);

-- kForceRelease "TicketLock.ForceRelease": void(int32_t)
UPDATE Tickets SET LockedBy=0 WHERE TicketID=?;
