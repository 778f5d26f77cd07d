-- row SignatureRow(int32_t id = 0, int32_t agentId = 0, int32_t groupId = 0, int32_t objectTypeId = 0, int32_t actualId = 0, std::string name, std::string signature)
-- kOfGroup "Signatures.OfGroup": SignatureRow(int32_t)
SELECT SignatureID,AgentID,GroupID,ObjectTypeID,ActualID,Name,Signature FROM Signatures
    WHERE GroupID=? ORDER BY Name;

-- kOfAgent "Signatures.OfAgent": SignatureRow(int32_t, int32_t)
SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature
    FROM Signatures LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID
    WHERE Signatures.AgentID=? OR AgentGroupings.AgentID=?
    ORDER BY Signatures.GroupID, Signatures.AgentID, Signatures.Name;

-- kAll "Signatures.All": SignatureRow()
SELECT Signatures.SignatureID,Signatures.AgentID,Signatures.GroupID,Signatures.ObjectTypeID,Signatures.ActualID,Signatures.Name,Signatures.Signature
    FROM Signatures LEFT OUTER JOIN Groups ON Signatures.GroupID = Groups.GroupID
    LEFT OUTER JOIN Agents ON Signatures.AgentID = Agents.AgentID
    ORDER BY Agents.Name, Groups.GroupName, Signatures.Name;

-- kOne "Signatures.One": SignatureRow(int32_t)
SELECT SignatureID,AgentID,GroupID,ObjectTypeID,ActualID,Name,Signature FROM Signatures
    WHERE SignatureID=?;

-- kInsert "Signatures.Insert": void(int32_t, int32_t, int32_t, int32_t, std::string, std::string)
INSERT INTO Signatures (GroupID,AgentID,ObjectTypeID,ActualID,Name,Signature) VALUES (?,?,?,?,?,?);

-- kUpdate "Signatures.Update": void(int32_t, int32_t, int32_t, int32_t, std::string, std::string, int32_t)
UPDATE Signatures SET GroupID=?,AgentID=?,ObjectTypeID=?,ActualID=?,Name=?,Signature=?
    WHERE SignatureID=?;

-- kDelete "Signatures.Delete": void(int32_t)
DELETE FROM Signatures WHERE SignatureID=?;

-- A name is unique and an object has one default signature per owner: [0] for agents, [1] for
-- groups.
-- kNameTaken[] "Signatures.AgentNameTaken": int32_t(std::string, int32_t, int32_t)
SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND AgentID=?;
-- kNameTaken[] "Signatures.GroupNameTaken": int32_t(std::string, int32_t, int32_t)
SELECT SignatureID FROM Signatures WHERE Name=? AND SignatureID<>? AND GroupID=?;

-- kDefaultTaken[] "Signatures.AgentDefaultTaken": int32_t(int32_t, int32_t, int32_t, int32_t)
SELECT SignatureID FROM Signatures
    WHERE SignatureID<>? AND ObjectTypeID=? AND ActualID=? AND AgentID=?;
-- kDefaultTaken[] "Signatures.GroupDefaultTaken": int32_t(int32_t, int32_t, int32_t, int32_t)
SELECT SignatureID FROM Signatures
    WHERE SignatureID<>? AND ObjectTypeID=? AND ActualID=? AND GroupID=?;

-- The URL's single id wins over the form's list, of which the first id is the one meant.
-- form kLinkForm: LinkForm(std::optional<int> id @url:selectId?)
-- form kSelectionForm: SelectionForm(std::vector<int> ids @selectId?)

-- form kActionForm: ActionForm(std::string action @Action?)

-- form kOwnerForm: OwnerForm(int agentId = 0 @url:AgentID?, int groupId = 0 @url:GroupID?)

-- form kGroupSwitch: GroupSwitch(int askGroup = 0 @url:Group?)

-- form kSaveForm: SaveForm(std::string text @SignatureText,
--     std::string name @Name fits Signatures.Name "Name", std::string type @Type,
--     int ownerId = 0 @TypeID)

-- Where the signature is used by default: a ticket box ("Tb") or a ticket category.
-- form kPlaceForm: PlaceForm(int id = 0 @ID, std::string tbOrTc @TbOrTc)
-- form kBoxForm: ObjectForm(int objectId = 0 @Tb)
-- form kCategoryForm: ObjectForm(objectId @Tc)
