-- row ObjectRow(int32_t objectId = 0, int32_t useDefault = 0)
-- kObject "AccessLevels.Object": ObjectRow(int32_t, int32_t)
SELECT ObjectID, UseDefaultRights FROM Objects
    INNER JOIN ObjectTypes ON Objects.ObjectTypeID = ObjectTypes.ObjectTypeID
    WHERE Objects.ObjectTypeID = ? AND ActualID = ?;

-- Each level is a MAX over the rights rows of the agent and of his groups: NULL when none applies.
-- The default level of one agent on a type's default object (whose ObjectID is the type's id).
-- kDefaultLevel "AccessLevels.DefaultLevel": std::optional<int32_t>(int32_t, int32_t, int32_t)
SELECT MAX(AccessLevel) FROM AccessControl WHERE AccessControl.ObjectID = ?
    AND (AccessControl.AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=?));

-- kCategoryDefaultLevel "AccessLevels.CategoryDefaultLevel": std::optional<int32_t>(int32_t, int32_t, int32_t)
SELECT MAX(AccessLevel) FROM AccessControl
    INNER JOIN Objects ON Objects.ObjectID=AccessControl.ObjectID
    WHERE Objects.ObjectTypeID=? AND Objects.BuiltIn=1 AND Objects.ActualID=0
    AND (AccessControl.AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=?));

-- Items of a type: id, whether it follows the type's default, the agent's own level.
-- row ItemLevelRow(int32_t id = 0, std::optional<int32_t> useDefault, std::optional<int32_t> own)
-- kTicketBoxItems "AccessLevels.TicketBoxItems": ItemLevelRow(int32_t, int32_t, int32_t)
SELECT TicketBoxID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl
    WHERE ObjectID=Objects.ObjectID
    AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=?)))
    FROM TicketBoxes INNER JOIN Objects ON Objects.ObjectID = TicketBoxes.ObjectID
    WHERE Objects.ObjectTypeID=?;

-- kCategoryItems "AccessLevels.CategoryItems": ItemLevelRow(int32_t, int32_t, int32_t)
SELECT TicketCategoryID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl
    WHERE ObjectID=Objects.ObjectID
    AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=?)))
    FROM TicketCategories INNER JOIN Objects ON Objects.ObjectID = TicketCategories.ObjectID
    WHERE Objects.ObjectTypeID=?;

-- kAgentItems "AccessLevels.AgentItems": ItemLevelRow(int32_t, int32_t, int32_t)
SELECT AgentID, UseDefaultRights, (SELECT MAX(AccessLevel) FROM AccessControl
    WHERE ObjectID=Objects.ObjectID
    AND (AgentID=? OR GroupID IN (SELECT GroupID FROM AgentGroupings WHERE AgentID=?)))
    FROM Agents INNER JOIN Objects ON Objects.ObjectID = Agents.ObjectID
    WHERE Agents.IsDeleted=0 AND Objects.ObjectTypeID=?;

-- kObjectLevel "AccessLevels.ObjectLevel": std::optional<int32_t>(int32_t, int32_t, int32_t)
SELECT MAX(AccessControl.AccessLevel) FROM AccessControl
    LEFT OUTER JOIN AgentGroupings ON AccessControl.GroupID = AgentGroupings.GroupID
    WHERE AccessControl.ObjectID = ? AND (AccessControl.AgentID=? OR AgentGroupings.AgentID = ?);

-- kBuiltInDefaultLevel "AccessLevels.BuiltInDefaultLevel": std::optional<int32_t>(int32_t, int32_t, int32_t)
SELECT MAX(AccessControl.AccessLevel) FROM AccessControl
    LEFT OUTER JOIN AgentGroupings ON AccessControl.GroupID = AgentGroupings.GroupID
    INNER JOIN Objects ON Objects.ObjectID=AccessControl.ObjectID
    WHERE Objects.ObjectTypeID = ? AND Objects.ActualID=0 AND Objects.BuiltIn=1
    AND (AccessControl.AgentID=? OR AgentGroupings.AgentID = ?);

-- kAddObject "AccessLevels.AddObject": void(int32_t, int32_t)
INSERT INTO Objects (ObjectTypeID, UseDefaultRights) VALUES (?, ?);

-- kCompleteObject "AccessLevels.CompleteObject": void(int32_t, TIMESTAMP_STRUCT, int32_t)
UPDATE Objects SET ActualID = ?, DateCreated = ? WHERE ObjectID = ?;

-- kRemoveObject[] "AccessLevels.RemoveRights": void(int32_t)
DELETE FROM AccessControl WHERE ObjectID=?;
-- kRemoveObject[] "AccessLevels.RemoveObject": void(int32_t)
DELETE FROM Objects WHERE ObjectID=?;
