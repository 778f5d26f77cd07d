-- Group 2 is the administrators'.
-- kAdminGrouping "AgentFns.AdminGrouping": int32_t(int32_t)
SELECT AgentGroupingID FROM AgentGroupings WHERE GroupID=2 AND AgentID=?;
