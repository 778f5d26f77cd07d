-- The live members of a group, ordered by name or as stored.
-- kMembersByName "Groups.MembersByName": int32_t(int32_t)
SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON AG.AgentID=A.AgentID
    WHERE AG.GroupID=? AND A.IsDeleted=0 ORDER BY A.Name;

-- kMembers "Groups.Members": int32_t(int32_t)
SELECT AG.AgentID FROM AgentGroupings AS AG INNER JOIN Agents AS A ON AG.AgentID=A.AgentID
    WHERE AG.GroupID=? AND A.IsDeleted=0;

-- row Membership(int32_t groupId = 0, int32_t agentId = 0)
-- kAllMembers "Groups.AllMembers": Membership()
SELECT AG.GroupID,AG.AgentID FROM AgentGroupings AS AG
    INNER JOIN Groups AS G ON AG.GroupID=G.GroupID INNER JOIN Agents AS A ON AG.AgentID=A.AgentID
    WHERE G.IsDeleted=0 AND A.IsDeleted=0 ORDER BY G.GroupName,A.Name;

-- row GroupRow(int32_t id = 0 @ID, std::string name @Name, bool isEscalation = false @isEscGroup)
-- kGroups "Groups.List": GroupRow()
SELECT GroupID,GroupName,IsEscalationGroup FROM Groups WHERE IsDeleted=0 ORDER BY GroupName;

-- row GroupDetails(std::string name, bool isEscalation = false, bool useEscTicketBox = false, int32_t assignToTicketBoxId = 0)
-- kGroup "Groups.Group": GroupDetails(int32_t)
SELECT GroupName,IsEscalationGroup,UseEscTicketBox,AssignToTicketBoxID FROM Groups WHERE GroupID=?;

-- kNamed "Groups.Named": int32_t(std::string)
SELECT GroupID FROM Groups WHERE GroupName=?;

-- kOtherNamed "Groups.OtherNamed": int32_t(int32_t, std::string)
SELECT GroupID FROM Groups WHERE GroupID<>? AND GroupName=?;

-- Inserted as deleted until its members are in.
-- kAdd "Groups.Add": void(std::string, int32_t, bool, bool, int32_t)
INSERT INTO Groups (GroupName,ObjectID,IsDeleted,IsEscalationGroup,UseEscTicketBox,AssignToTicketBoxID)
    VALUES (?,?,1,?,?,?);

-- kShow "Groups.Show": void(int32_t)
UPDATE Groups SET IsDeleted=0 WHERE GroupID=?;

-- kChange "Groups.Change": void(std::string, bool, bool, int32_t, int32_t)
UPDATE Groups SET GroupName=?,UseEscTicketBox=?,IsEscalationGroup=?,AssignToTicketBoxID=?
    WHERE GroupID=?;

-- kJoin "Groups.Join": void(int32_t, int32_t)
INSERT INTO AgentGroupings (GroupID,AgentID) VALUES (?,?);

-- kLeave "Groups.Leave": void(int32_t, int32_t)
DELETE FROM AgentGroupings WHERE GroupID=? and AgentID=?;

-- kObjectOf "Groups.ObjectOf": int32_t(int32_t)
SELECT ObjectID FROM Groups WHERE GroupID=?;

-- kDeleteByGroup[] "Groups.DeleteGroupings": void(int32_t)
DELETE FROM AgentGroupings WHERE GroupID=?;
-- kDeleteByGroup[] "Groups.DeleteAlerts": void(int32_t)
DELETE FROM Alerts WHERE GroupID=?;
-- kDeleteByGroup[] "Groups.DeleteIPRanges": void(int32_t)
DELETE FROM IPRanges WHERE GroupID=?;
-- kDeleteByGroup[] "Groups.DeleteSignatures": void(int32_t)
DELETE FROM Signatures WHERE GroupID=?;
-- kDeleteByGroup[] "Groups.Delete": void(int32_t)
DELETE FROM Groups WHERE GroupID=?;


-- form kRequestForm: Request(std::string action = "list" @Action?, int id = 0 @url:ID?,
--     int selectId = 0)

-- form kGroupForm: CGroups::Group(name @GroupName fits Groups.GroupName "Name", members @AgentIDCollection,
--     assignToTicketBoxId @AssignToTicketBoxId?, isEscalation @isEscGroup,
--     useEscTicketBox @useEscTicketBox)

-- form kSelectedForm: SelectedForm(std::optional<int> id @SelectID?)
