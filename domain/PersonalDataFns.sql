-- kStoredIds "PersonalDataFns.StoredIds": int32_t(int32_t)
SELECT PersonalDataID FROM PersonalData WHERE AgentID=?;

-- kDrop "PersonalDataFns.Drop": void(int32_t)
DELETE FROM PersonalData WHERE PersonalDataID=?;

-- kDropOf "PersonalDataFns.DropOf": void(int32_t)
DELETE FROM PersonalData WHERE AgentID=?;

-- kDropOfType "PersonalDataFns.DropOfType": void(int32_t)
DELETE FROM PersonalData WHERE PersonalDataTypeID=?;

-- kAddNumber "PersonalDataFns.AddNumber": void(int32_t, int32_t, std::string)
INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) VALUES (?,0,?,?,'');

-- Tied to the contact and the telephone types so that no other value (an address, another
-- contact's data) can be overwritten through a forged id.
-- kChangeNumber "PersonalDataFns.ChangeNumber": void(std::string, int32_t, int32_t)
UPDATE PersonalData SET DataValue=?
    WHERE PersonalDataID=? AND ContactID=? AND PersonalDataTypeID IN (2,3,4);
