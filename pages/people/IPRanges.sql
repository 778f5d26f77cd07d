-- row RangeRow(int32_t id = 0, int32_t agentId = 0, int32_t groupId = 0, int32_t lower = 0, int32_t upper = 0)
-- kOfAgent "IPRanges.OfAgent": RangeRow(int32_t)
SELECT IPRangeID,AgentID,GroupID,LowerRange,UpperRange FROM IPRanges WHERE GroupID=0 AND AgentID=?
    ORDER BY AgentID;

-- kOfGroup "IPRanges.OfGroup": RangeRow(int32_t)
SELECT IPRangeID,AgentID,GroupID,LowerRange,UpperRange FROM IPRanges WHERE AgentID=0 AND GroupID=?
    ORDER BY GroupID;

-- kByAgent "IPRanges.ByAgent": RangeRow()
SELECT IPRangeID,IPRanges.AgentID,GroupID,LowerRange,UpperRange FROM IPRanges
    INNER JOIN Agents on IPRanges.AgentID = Agents.AgentID WHERE GroupID=0 AND Agents.IsDeleted=0
    ORDER BY Agents.Name;

-- kByGroup "IPRanges.ByGroup": RangeRow()
SELECT IPRangeID,AgentID,IPRanges.GroupID,LowerRange,UpperRange FROM IPRanges
    INNER JOIN Groups ON IPRanges.GroupID=Groups.GroupID WHERE AgentID=0 AND Groups.IsDeleted=0
    ORDER BY Groups.GroupName;

-- kStoredIds "IPRanges.StoredIds": int32_t(int32_t, int32_t)
SELECT IPRangeID FROM IPRanges WHERE AgentID=? AND GroupID=?;

-- kDelete "IPRanges.Delete": void(int32_t)
DELETE FROM IPRanges WHERE IPRangeID=?;

-- kInsert "IPRanges.Insert": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (?,?,?,?);

-- kUpdate "IPRanges.Update": void(int32_t, int32_t, int32_t, int32_t, int32_t)
UPDATE IPRanges SET AgentID=?,GroupID=?,LowerRange=?,UpperRange=? WHERE IPRangeID=?;

-- A form names its owner directly ("AgentID" or "GroupID", the first wins) or by "Type" and
-- "ID" with the boundary "MaxID" of the browser's new rows.
-- form kOwnerForm: OwnerForm(int agentId = INT_MIN @AgentID?, int groupId = INT_MIN @GroupID?,
--     std::vector<int> rows)

-- form kRowsForm: OwnerForm(rows @IDCollection)

-- form kTypedOwnerForm: TypedOwnerForm(int id = 0 @ID, int maxId = 0 @MaxID,
--     std::string type @Type)

-- One posted row, "LowerRange12" and "UpperRange12"; a row without both is dropped.
-- form kRangeForm: RangeForm(std::string lower = std::string(1, '\0') @LowerRange?,
--     std::string upper = std::string(1, '\0') @UpperRange?)

-- form kActionField: ActionField(std::string action @action?)
-- form kShownOwnerForm: ShownOwnerForm(int agentId = 0 @url:agentID?, int groupId = 0 @url:groupID?)
