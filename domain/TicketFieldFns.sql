-- kStoredRows "TicketFieldFns.StoredRows": int32_t(int32_t, int32_t)
SELECT TicketFieldsTicketID FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kChange "TicketFieldFns.Change": void(std::string, int32_t, int32_t)
UPDATE TicketFieldsTicket SET DataValue=? WHERE TicketID=? AND TicketFieldID=?;

-- kDropValue "TicketFieldFns.DropValue": void(int32_t, int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kAdd "TicketFieldFns.Add": void(int32_t, int32_t, std::string)
INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (?,?,?);

-- kDropField "TicketFieldFns.DropField": void(int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketFieldID=?;
