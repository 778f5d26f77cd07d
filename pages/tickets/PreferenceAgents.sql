-- kAgents "PreferenceAgents.Agents": CPrefAgentRow(int32_t)
SELECT AgentID, LoginName,Name,(SELECT COUNT(*) FROM Ticketboxviews WHERE TicketBoxID = 0 AND
    AgentID=? AND AgentBoxID=Agents.AgentID),(SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0 AND
    TicketStateID > 1 AND OwnerID=Agents.AgentID) FROM Agents WHERE IsDeleted=0 ORDER BY Name;

-- kWatchedAgents "PreferenceAgents.Watched": CSubscriptionPage::WatchedBox(int32_t)
SELECT DISTINCT AgentBoxID,Agents.Name FROM TicketBoxViews INNER JOIN Agents ON
    TicketBoxViews.AgentBoxID = Agents.AgentID WHERE TicketBoxViews.AgentID = ? AND AgentBoxID <> 0
    ORDER BY Agents.Name;

-- The agent whose subscriptions are shown: the session's own unless the kind of page requires one.
-- form kAgentForm: AgentForm(int agentId = 0 @url:selectID)
-- form kOwnAgentForm: AgentForm(agentId @url:selectID?)

-- form kSubscriptionForm: SubscriptionForm(std::string collection @IDCollection)
