-- kSetSort "TicketListActions.SetSort": void(int32_t, bool, int32_t)
UPDATE TicketBoxViews SET SortField = ?, SortAscending = ? WHERE TicketBoxViewID = ?;

-- kMessageTicket "TicketListActions.MessageTicket": int32_t(int32_t)
SELECT TicketID FROM InboundMessages WHERE (InboundMessageID = ?);
