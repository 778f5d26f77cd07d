-- The demo boxes, made once each: the box's access-control object first, then the box, then the
-- object's link to it.
-- kBoxNamed "DemoData.BoxNamed": int32_t(std::string)
SELECT TicketBoxID FROM TicketBoxes WHERE Name=?;

-- kAddBoxObject "DemoData.AddBoxObject": void()
INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES (0,2,0,1);

-- kLinkObject "DemoData.LinkObject": void(int32_t, int32_t)
UPDATE Objects SET ActualID=? WHERE ObjectID=?;

-- The largest id of each table the demo fills; an empty table reads 0.
-- kLastContact "DemoData.LastContact": int32_t()
SELECT MAX(ContactID) FROM Contacts;

-- kLastAddress "DemoData.LastAddress": int32_t()
SELECT MAX(PersonalDataID) FROM PersonalData;

-- kLastTicket "DemoData.LastTicket": int32_t()
SELECT MAX(TicketID) FROM Tickets;

-- kLastInbound "DemoData.LastInbound": int32_t()
SELECT MAX(InboundMessageID) FROM InboundMessages;

-- kLastOutbound "DemoData.LastOutbound": int32_t()
SELECT MAX(OutboundMessageID) FROM OutboundMessages;

-- Rows go in many at a time: {rows} holds a group of placeholders per row, in the order of the
-- columns.
-- kContactRows "DemoData.ContactRows": void(SqlValues)
-- fill rows: (?,?,?,?,?,?,?,?)
INSERT INTO Contacts (ContactID,Name,CompanyName,City,Country,DateCreated,OwnerID,
    DefaultEmailAddressID)
    VALUES {rows};

-- kAddressRows "DemoData.AddressRows": void(SqlValues)
-- fill rows: (?,?,?,?,?)
INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue)
    VALUES {rows};

-- kTicketRows "DemoData.TicketRows": void(SqlValues)
-- fill rows: (?,?,?,?,?,?,?,?,?,?,?)
INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,Contacts,PriorityID,
    DateCreated,OpenTimestamp,OpenMins,TicketCategoryID)
    VALUES {rows};

-- kInboundRows "DemoData.InboundRows": void(SqlValues)
-- fill rows: (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)
INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,EmailFromName,EmailPrimaryTo,
    EmailDateTime,DateReceived,Subject,MediaType,MediaSubType,VirusScanStateID,Body,EmailTo,
    ContactID,PriorityID,OriginalTicketBoxID,OriginalOwnerID,OriginalTicketCategoryID)
    VALUES {rows};

-- kOutboundRows "DemoData.OutboundRows": void(SqlValues)
-- fill rows: (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)
INSERT INTO OutboundMessages (OutboundMessageID,TicketID,TicketCategoryID,EmailFrom,
    EmailPrimaryTo,EmailDateTime,Subject,MediaType,MediaSubType,AgentID,ReplyToMsgID,
    ReplyToIDIsInbound,OutboundMessageTypeID,OutboundMessageStateID,Body,EmailTo,PriorityID,
    OriginalTicketBoxID)
    VALUES {rows};

-- kContactLinkRows "DemoData.ContactLinkRows": void(SqlValues)
-- fill rows: (?,?)
INSERT INTO TicketContacts (TicketID,ContactID)
    VALUES {rows};

-- kHistoryRows "DemoData.HistoryRows": void(SqlValues)
-- fill rows: (?,?,?,?,?,?,?,?,?,?,?)
INSERT INTO TicketHistory (TicketID,DateTime,AgentID,TicketActionID,ID1,ID2,TicketStateID,
    TicketBoxID,OwnerID,PriorityID,TicketCategoryID)
    VALUES {rows};
