-- limit kHeaderNameLimit: TicketBoxHeaders.Description "Name"
-- limit kFooterNameLimit: TicketBoxFooters.Description "Name"

-- row IdName(int32_t id = 0, std::string name)

-- Headers and footers share these statements: {table} is the kind's table, {id} its key and
-- {text} its text column.
-- kList "TicketBoxText.List": IdName()
-- fill table: TicketBoxHeaders
-- fill id: HeaderID
SELECT {id},Description FROM {table} WHERE IsDeleted=0 ORDER BY Description;

-- Retired versions are read too: a box may still name one.
-- row Version(std::string description, std::string text)
-- kVersion "TicketBoxText.Version": Version(int32_t)
-- fill table: TicketBoxHeaders
-- fill id: HeaderID
-- fill text: Header
SELECT Description,{text} FROM {table} WHERE {id}=?;

-- kNamed "TicketBoxText.Named": int32_t(std::string)
-- fill table: TicketBoxHeaders
-- fill id: HeaderID
SELECT {id} FROM {table} WHERE Description=? AND IsDeleted=0;

-- kOtherNamed "TicketBoxText.OtherNamed": int32_t(int32_t, std::string)
-- fill table: TicketBoxHeaders
-- fill id: HeaderID
SELECT {id} FROM {table} WHERE {id}<>? AND Description=? AND IsDeleted=0;

-- kAdd "TicketBoxText.Add": void(std::string, std::string)
-- fill table: TicketBoxHeaders
-- fill text: Header
INSERT INTO {table} (Description,{text},IsDeleted) VALUES (?,?,0);

-- kRetire "TicketBoxText.Retire": void(int32_t)
-- fill table: TicketBoxHeaders
-- fill id: HeaderID
UPDATE {table} SET IsDeleted=1 WHERE {id}=?;

-- kRepoint "TicketBoxText.Repoint": void(int32_t, int32_t)
-- fill id: HeaderID
UPDATE TicketBoxes SET {id}=? WHERE {id}=?;

-- form kLinkForm: LinkForm(std::optional<int> id @url:selectId?)
-- form kSelectionForm: SelectionForm(std::vector<int> ids @selectId?)
-- form kActionForm: ActionForm(std::string action @Action?)
