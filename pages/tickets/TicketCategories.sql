-- limit kNameLimit: TicketCategories.Description "Name"

-- kList "TicketCategories.List": LookupRow()
SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;

-- kDescription "TicketCategories.Description": std::string(int32_t)
SELECT Description FROM TicketCategories WHERE TicketCategoryID=?;

-- kOtherNamed "TicketCategories.OtherNamed": int32_t(int32_t, std::string)
SELECT TicketCategoryID FROM TicketCategories WHERE TicketCategoryID<>? AND Description=?;

-- kRename "TicketCategories.Rename": void(std::string, int32_t)
UPDATE TicketCategories SET Description=? WHERE BuiltIn=0 AND TicketCategoryID=?;

-- kAdd "TicketCategories.Add": void(std::string, int32_t)
INSERT INTO TicketCategories (Description,ObjectID,BuiltIn) VALUES (?,?,0);

-- Tickets in the trash count too: they still name the category.
-- kTickets "TicketCategories.Tickets": int32_t(int32_t)
SELECT COUNT(TicketID) FROM Tickets WHERE TicketCategoryID=?;

-- kObjectOf "TicketCategories.ObjectOf": int32_t(int32_t)
SELECT ObjectID FROM TicketCategories WHERE TicketCategoryID=?;

-- kDelete "TicketCategories.Delete": void(int32_t)
DELETE FROM TicketCategories WHERE TicketCategoryID=?;

