-- Agents x categories, kept where the agent is an administrator (group 2) or holds at least view
-- access (2) through his own rights or his groups': on the category's own object, or on the
-- categories' default object when the category uses default rights or has no object of its own
-- (as the access-rights cache decides). Agent 0 stands for every agent.
-- kClear "AgentCategories.Clear": void(int32_t, int32_t)
DELETE FROM AgentTicketCategories WHERE ?=0 OR AgentID=?;

-- kFill "AgentCategories.Fill": void(int32_t, int32_t)
INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) SELECT A.AgentID, C.TicketCategoryID
    FROM Agents A CROSS JOIN TicketCategories C
    LEFT OUTER JOIN Objects O ON O.ObjectID=C.ObjectID AND O.ObjectTypeID=6 WHERE (EXISTS (SELECT 1
    FROM AgentGroupings G
    WHERE G.AgentID=A.AgentID AND G.GroupID=2) OR (O.UseDefaultRights=0 AND EXISTS (SELECT 1
    FROM AccessControl AC
    WHERE AC.ObjectID=O.ObjectID AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID OR AC.GroupID IN (SELECT GroupID
    FROM AgentGroupings
    WHERE AgentID=A.AgentID)))) OR ((O.ObjectID IS NULL OR O.UseDefaultRights<>0) AND EXISTS (SELECT 1
    FROM AccessControl AC INNER JOIN Objects D ON D.ObjectID=AC.ObjectID
    WHERE D.ObjectTypeID=6 AND D.ActualID=0 AND D.BuiltIn=1 AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID OR AC.GroupID IN (SELECT GroupID
    FROM AgentGroupings WHERE AgentID=A.AgentID))))) AND (?=0 OR A.AgentID=?);

-- The lock of the rewrite, held to the end of the transaction; the key is any of our own, the
-- same for every front end.
-- kRefreshLock "AgentCategories.RefreshLock": std::optional<std::string>()
SELECT pg_advisory_xact_lock(1096041265);
