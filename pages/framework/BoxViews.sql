-- The agent x box pairs where the agent may read the box: he is an administrator (group 2) or
-- holds at least view access (2) through his own rights or his groups', on the box's own object,
-- or on the boxes' default object (ObjectID 2) when the box uses default rights or has no object
-- of its own (as the access-rights cache decides). Agent 0 stands for every live agent (a new
-- agent is still hidden while he is being saved, so he is named), box 0 for every box; with the
-- third switch on, only pairs where the agent has no view of the box yet.
-- row ReadableBox(int32_t agentId = 0, int32_t boxId = 0)
-- kReadable "BoxViews.Readable": ReadableBox(int32_t, int32_t, int32_t, int32_t, int32_t)
SELECT A.AgentID, B.TicketBoxID
    FROM Agents A CROSS JOIN TicketBoxes B
    LEFT OUTER JOIN Objects O ON O.ObjectID=B.ObjectID AND O.ObjectTypeID=2
    WHERE ((?=0 AND A.IsDeleted=0) OR A.AgentID=?) AND (?=0 OR B.TicketBoxID=?)
    AND (?=0 OR NOT EXISTS (SELECT 1 FROM TicketBoxViews V
        WHERE V.AgentID=A.AgentID AND V.TicketBoxID=B.TicketBoxID))
    AND (EXISTS (SELECT 1 FROM AgentGroupings G WHERE G.AgentID=A.AgentID AND G.GroupID=2)
    OR (O.UseDefaultRights=0 AND EXISTS (SELECT 1 FROM AccessControl AC
        WHERE AC.ObjectID=O.ObjectID AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID
        OR AC.GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=A.AgentID))))
    OR ((O.ObjectID IS NULL OR O.UseDefaultRights<>0) AND EXISTS (SELECT 1 FROM AccessControl AC
        WHERE AC.ObjectID=2 AND AC.AccessLevel>=2 AND (AC.AgentID=A.AgentID
        OR AC.GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=A.AgentID)))))
    ORDER BY A.AgentID, B.TicketBoxID;

-- A ticket-box view (type 6) sorted by date, newest first.
-- kAddView "BoxViews.AddView": void(int32_t, int32_t)
INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,SortAscending)
    VALUES (?,?,6,2,1);
