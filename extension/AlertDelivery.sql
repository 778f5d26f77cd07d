-- row Subscription(int32_t alertId = 0, int32_t methodId = 0, int32_t agentId = 0,
--     int32_t groupId = 0, std::string address)
-- kSubscription "AlertDelivery.Subscription": Subscription(int32_t, int32_t)
SELECT AlertID,AlertMethodID,AgentID,GroupID,EmailAddress FROM Alerts WHERE
    AlertEventID=? AND AlertID=?;

-- kSubscriptions "AlertDelivery.Subscriptions": Subscription(int32_t)
SELECT AlertID,AlertMethodID,AgentID,GroupID,EmailAddress FROM Alerts WHERE
    AlertEventID=? ORDER BY AlertID;

-- kGroupAgents "AlertDelivery.GroupAgents": int32_t(int32_t)
SELECT AgentGroupings.AgentID FROM AgentGroupings INNER JOIN Agents ON
    AgentGroupings.AgentID=Agents.AgentID WHERE AgentGroupings.GroupID=? AND
    Agents.IsDeleted=0 ORDER BY AgentGroupings.AgentID;

-- kDefaultAddress "AlertDelivery.DefaultAddress": std::string(int32_t)
SELECT PersonalData.DataValue FROM Agents INNER JOIN PersonalData ON
    Agents.DefaultAgentAddressID=PersonalData.PersonalDataID WHERE Agents.AgentID=?;

-- row TicketPlace(int32_t box = 0, int32_t category = 0)
-- kTicketPlace "AlertDelivery.TicketPlace": TicketPlace(int32_t)
SELECT TicketBoxID, TicketCategoryID FROM Tickets WHERE TicketID=?;

-- kMessageTicket "AlertDelivery.MessageTicket": int32_t(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;

-- A message in the agent's alert inbox, not yet viewed.
-- kInboxRow "AlertDelivery.InboxRow": void(int32_t, int32_t, int32_t, std::string, std::string, TIMESTAMP_STRUCT)
INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject,Body,DateCreated)
    VALUES (?,?,?,0,?,?,?);
