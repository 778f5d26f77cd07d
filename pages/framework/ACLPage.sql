-- Objects with their rights rows, the rows of one object adjacent; an object without rows
-- comes once with a NULL AccessControlID.
-- row ObjectItemRow(int32_t objectId = 0, int32_t actualId = 0, int32_t typeId = 0, std::optional<int32_t> aclId, int32_t agentId = 0, int32_t groupId = 0, int32_t level = 0)
-- The default objects stand for their whole type: their actual id reads as 0.
-- kDefaultObjects "ACLPage.DefaultObjects": ObjectItemRow()
SELECT Objects.ObjectID,0,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel FROM Objects
    LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID
    WHERE Objects.ActualID=0 ORDER BY ObjectTypeID;

-- kCustomObjects "ACLPage.CustomObjects": ObjectItemRow()
SELECT Objects.ObjectID,ActualID,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel
    FROM Objects LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID
    WHERE UseDefaultRights=0 AND ActualID <> 0 ORDER BY Objects.ObjectID;

-- kDefaultObjectOfType "ACLPage.DefaultObjectOfType": ObjectItemRow(int32_t)
SELECT Objects.ObjectID,0,ObjectTypeID,AccessControlID,AgentID,GroupID,AccessLevel FROM Objects
    LEFT OUTER JOIN AccessControl ON Objects.ObjectID = AccessControl.ObjectID
    WHERE Objects.ActualID=0 AND ObjectTypeID=?;

-- row RightsRow(int32_t aclId = 0, int32_t agentId = 0, int32_t groupId = 0, int32_t level = 0)
-- Groups first, then agents; rows whose group or agent is gone are not shown.
-- kRightsRows[] "ACLPage.GroupRights": RightsRow(int32_t)
SELECT AccessControlID,AgentID,AccessControl.GroupID,AccessLevel FROM AccessControl
    INNER JOIN Groups ON AccessControl.GroupID = Groups.GroupID WHERE AccessControl.ObjectID=?
    ORDER BY GroupName;
-- kRightsRows[] "ACLPage.AgentRights": RightsRow(int32_t)
SELECT AccessControlID,AccessControl.AgentID,GroupID,AccessLevel FROM AccessControl
    INNER JOIN Agents ON AccessControl.AgentID = Agents.AgentID WHERE AccessControl.ObjectID=?
    ORDER BY Name;

-- kObjectId "ACLPage.ObjectId": int32_t(int32_t, int32_t)
SELECT Objects.ObjectID FROM Objects WHERE Objects.ObjectTypeID=? AND ActualID=?;

-- The ticket box an object stands for; none for other objects and the boxes' default object.
-- kBoxOfObject "ACLPage.BoxOfObject": int32_t(int32_t)
SELECT ActualID FROM Objects WHERE ObjectID=? AND ObjectTypeID=2 AND ActualID<>0;

-- kSetUseDefault "ACLPage.SetUseDefault": void(unsigned char, int32_t)
UPDATE Objects SET UseDefaultRights=? WHERE ObjectID=?;

-- kDeleteRights "ACLPage.DeleteRights": void(int32_t)
DELETE FROM AccessControl WHERE ObjectID=?;

-- kRightsIds "ACLPage.RightsIds": int32_t(int32_t)
SELECT AccessControlID FROM AccessControl WHERE ObjectID=?;

-- kDeleteRight "ACLPage.DeleteRight": void(int32_t)
DELETE FROM AccessControl WHERE AccessControlID=?;

-- kUpdateRight "ACLPage.UpdateRight": void(int32_t, int32_t, unsigned char, int32_t, int32_t)
UPDATE AccessControl SET AgentID=?,GroupID=?,AccessLevel=?,ObjectID=? WHERE AccessControlID=?;

-- kInsertRight "ACLPage.InsertRight": void(int32_t, int32_t, unsigned char, int32_t)
INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (?,?,?,?);

-- form kShowForm: ShowForm(std::string action @Action?, int type = 0 @url:ObjectTypeID?,
--     int id = 0 @url:ID?)

-- form kUpdateForm: UpdateForm(int objectId = 0 @ObjectID?, int type = 0 @ObjectTypeID?,
--     int id = 0 @ID?, int useDefault = 0 @UseDefaultRights?)

-- The entries posted when the object has rights of its own.
-- form kEntriesForm: EntriesForm(int maxId = 0 @AccessControlMaxID,
--     std::vector<int> collection @ACLCollection)

-- One entry, its fields numbered: "AccessLevel12", "AgentOrGroup12", then "Agent12" or "Group12".
-- form kEntryForm: EntryForm(int level = 0 @AccessLevel, std::string kind @AgentOrGroup,
--     int principal = 0)

-- form kAgentField: EntryForm(principal @Agent)

-- form kGroupField: EntryForm(principal @Group)
