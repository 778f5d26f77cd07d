-- kStoredRows "TicketFieldValue.StoredRows": int32_t(int32_t, int32_t)
SELECT TicketFieldsTicketID FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kChange "TicketFieldValue.Change": void(std::string, int32_t, int32_t)
UPDATE TicketFieldsTicket SET DataValue=? WHERE TicketID=? AND TicketFieldID=?;

-- kDeleteAll "TicketFieldValue.DeleteAll": void(int32_t, int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kAdd "TicketFieldValue.Add": void(int32_t, int32_t, std::string)
INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (?,?,?);
