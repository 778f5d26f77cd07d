-- limit kNameLimit: TicketBoxOwners.Description "Name"

-- kList "TicketBoxOwners.List": LookupRow()
SELECT TicketBoxOwnerID,Description FROM TicketBoxOwners ORDER BY Description;

-- kDescription "TicketBoxOwners.Description": std::string(int32_t)
SELECT Description FROM TicketBoxOwners WHERE TicketBoxOwnerID=?;

-- kOtherNamed "TicketBoxOwners.OtherNamed": int32_t(int32_t, std::string)
SELECT TicketBoxOwnerID FROM TicketBoxOwners WHERE TicketBoxOwnerID<>? AND Description=?;

-- kRename "TicketBoxOwners.Rename": void(std::string, int32_t)
UPDATE TicketBoxOwners SET Description=? WHERE BuiltIn=0 AND TicketBoxOwnerID=?;

-- kAdd "TicketBoxOwners.Add": void(std::string)
INSERT INTO TicketBoxOwners (Description) VALUES (?);

-- kDelete "TicketBoxOwners.Delete": void(int32_t)
DELETE FROM TicketBoxOwners WHERE TicketBoxOwnerID=?;
