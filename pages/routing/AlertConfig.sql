-- kSame "AlertConfig.Same": int32_t(int32_t, int32_t, int32_t, int32_t, std::string, int32_t, int32_t)
SELECT AlertID FROM Alerts
    WHERE AlertID<>? AND AlertID>0 AND AgentID=? AND AlertEventID=? AND AlertMethodID=? AND EmailAddress=? AND TicketBoxID=? AND GroupID=?;

-- kInsert "AlertConfig.Insert": void(int32_t, int32_t, int32_t, int32_t, int32_t, std::string, std::string)
INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,FromEmailAddress)
    VALUES (?,?,?,?,?,?,?);

-- kUpdate "AlertConfig.Update": void(int32_t, int32_t, int32_t, int32_t, int32_t, std::string, std::string, int32_t)
UPDATE Alerts
    SET AlertEventID=?,AlertMethodID=?,AgentID=?,GroupID=?,TicketBoxID=?,EmailAddress=?,FromEmailAddress=?
    WHERE AlertID=?;

-- kDelete "AlertConfig.Delete": void(int32_t)
DELETE FROM Alerts WHERE AlertID=?;
