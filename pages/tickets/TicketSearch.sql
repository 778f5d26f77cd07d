-- row SearchRow(int32_t id = 0, int32_t box = 0, int32_t owner = 0, int32_t lockedBy = 0, int32_t priority = 0, int32_t state = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> listDate, std::optional<TIMESTAMP_STRUCT> created, bool isDeleted = false, bool useTickler = false, int32_t category = 0, int32_t msgCount = 0, int32_t noteCount = 0)
-- Messages still being written (unsaved, 3) stay out of sight.
-- kRestore[] "TicketSearch.RestoreTicket": void(int32_t)
UPDATE Tickets SET IsDeleted=0,LockedBy=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "TicketSearch.RestoreInbound": void(int32_t)
UPDATE InboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;
-- kRestore[] "TicketSearch.RestoreOutbound": void(int32_t)
UPDATE OutboundMessages SET IsDeleted=0 WHERE TicketID=? AND IsDeleted=1;

-- The default address of the message's contact (the first contact of an outbound message).
-- kInboundContactEmail "TicketSearch.InboundContactEmail": std::optional<std::string>(int32_t)
SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID)
    FROM InboundMessages INNER JOIN Contacts on Contacts.ContactID = InboundMessages.ContactID
    WHERE InboundMessageID=?;

-- kOutboundContactEmail "TicketSearch.OutboundContactEmail": std::optional<std::string>(int32_t)
SELECT TOP 1 (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM OutboundMessageContacts
    INNER JOIN Contacts on Contacts.ContactID = OutboundMessageContacts.ContactID
    WHERE OutboundMessageID=?;
