-- The list names the event first, the editor the method.
-- row ListedAlert(int32_t id = 0 @ID, int32_t eventId = 0 @AEID, int32_t methodId = 0 @AMID, std::string emailAddress @EmailAddress)
-- row EditedAlert(int32_t id = 0 @ID, int32_t methodId = 1 @AMID, int32_t eventId = 12 @AEID, std::string emailAddress @EmailAddress)
-- kList "MyAlerts.List": ListedAlert(int32_t)
SELECT AlertID,AlertEventID,AlertMethodID,EmailAddress FROM Alerts
    WHERE AlertEventID IN (12,13,14,15,16,17) AND AgentID=?
    ORDER BY AlertEventID,AlertMethodID,EmailAddress;

-- kOne "MyAlerts.One": EditedAlert(int32_t, int32_t)
SELECT AlertID,AlertMethodID,AlertEventID,EmailAddress FROM Alerts WHERE AlertID=? AND AgentID=?;

-- kSame "MyAlerts.Same": int32_t(int32_t, int32_t, int32_t, int32_t, std::string)
SELECT AlertID FROM Alerts
    WHERE AlertID<>? AND AgentID=? AND AlertEventID=? AND AlertMethodID=? AND EmailAddress=?;

-- The agent's own subscriptions name neither group nor ticket box nor sender.
-- kInsert "MyAlerts.Insert": void(int32_t, int32_t, int32_t, std::string)
INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,EmailAddress,FromEmailAddress)
    VALUES (?,?,?,0,0,?,'');

-- Only a row of this agent may be changed: the id comes from the browser.
-- kUpdate "MyAlerts.Update": void(int32_t, int32_t, int32_t, std::string, int32_t, int32_t)
UPDATE Alerts
    SET AlertEventID=?,AlertMethodID=?,AgentID=?,GroupID=0,TicketBoxID=0,EmailAddress=?,FromEmailAddress=''
    WHERE AlertID=? AND AgentID=?;

-- kDelete "MyAlerts.Delete": void(int32_t, int32_t)
DELETE FROM Alerts WHERE AlertID=? AND AgentID=?;

-- form kSaveForm: SaveForm(int methodId = 0 @AlertMethod, int eventId = 0 @AlertEvent)
-- The address is asked only of an alert that goes to one.
-- form kAddressField: AddressField(std::string address @EmailAddress
--     fits Alerts.EmailAddress "Address (for mail)")
-- form kAgentField: AgentField(int id = 0 @url:agentid)
-- form kIdField: IdField(int id = 0 @url:ID)
-- form kSelectionField: SelectionField(std::vector<int> ids @SELECTID)
