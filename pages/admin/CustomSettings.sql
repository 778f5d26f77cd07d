-- kGroupAgents "CustomSettings.GroupAgents": int32_t(int32_t)
SELECT AgentID FROM AgentGroupings WHERE GroupID=?;
