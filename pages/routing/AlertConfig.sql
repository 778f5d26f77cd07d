-- One subscription; the edit element's attributes first, in its order.
-- row Alert(int32_t id = 0 @ID, int32_t agentId = 0 @AgentID, int32_t groupId = 0 @GroupID, int32_t eventId = 0 @AlertEventID, int32_t methodId = 0 @AlertMethodID, std::string emailAddress @EmailAddress, int32_t ticketBoxId = 0 @TicketBoxID, std::string fromEmailAddress @FromEmailAddress)
-- kList "AlertConfig.List": Alert()
SELECT AlertID,AgentID,GroupID,AlertEventID,AlertMethodID,EmailAddress,TicketBoxID,FromEmailAddress
    FROM Alerts ORDER BY AlertID;

-- kOne "AlertConfig.One": Alert(int32_t)
SELECT AlertID,AgentID,GroupID,AlertEventID,AlertMethodID,EmailAddress,TicketBoxID,FromEmailAddress
    FROM Alerts WHERE AlertID=?;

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

-- form kSelectedField: SelectedField(std::optional<std::string> text @url:SelectID?)
-- form kDeleteField: DeleteField(std::string text @SelectID)
-- form kAlertHead: Alert(methodId @ALERTMETHOD, eventId @ALERTEVENT, ticketBoxId @TICKETBOX)
-- form kKindField: KindField(std::optional<std::string> kind @AgentOrGroup?)
-- form kAgentField: Alert(agentId @AGENT?)
-- form kGroupField: Alert(groupId @GROUP?)
-- A cut address would alert somebody else: a longer one is refused.
-- form kAddressForm: Alert(emailAddress @EMAILADDRESS? fits Alerts.EmailAddress "Address",
--     fromEmailAddress @FROMEMAILADDRESS? fits Alerts.FromEmailAddress "From")
