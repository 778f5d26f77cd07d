-- row TypeRow(int32_t id = 0 @ID, std::string name @Description, bool builtIn = false)
-- kTypes "PersonalDataTypes.List": TypeRow()
SELECT PersonalDataTypeID,TypeName,BuiltIn FROM PersonalDataTypes ORDER BY PersonalDataTypeID;

-- kType "PersonalDataTypes.Type": TypeRow(int32_t)
SELECT PersonalDataTypeID,TypeName,BuiltIn FROM PersonalDataTypes WHERE PersonalDataTypeID=?;

-- kOtherNamed "PersonalDataTypes.OtherNamed": int32_t(int32_t, std::string)
SELECT PersonalDataTypeID FROM PersonalDataTypes WHERE PersonalDataTypeID<>? AND TypeName=?;

-- kRename "PersonalDataTypes.Rename": void(std::string, int32_t)
UPDATE PersonalDataTypes SET TypeName=? WHERE BuiltIn=0 AND PersonalDataTypeID=?;

-- kAdd "PersonalDataTypes.Add": void(std::string)
INSERT INTO PersonalDataTypes (TypeName,BuiltIn) VALUES (?,0);

-- A type goes after every value of it.
-- kDeleteType "PersonalDataTypes.Delete": void(int32_t)
DELETE FROM PersonalDataTypes WHERE PersonalDataTypeID=?;

-- form kIdField: TypeForm(int id = 0 @url:ID, std::string name)

-- form kTypeForm: TypeForm(id @url:ID, name @Description fits PersonalDataTypes.TypeName "Name")

-- form kSelection: Selection(std::vector<int> ids @SELECTID)
