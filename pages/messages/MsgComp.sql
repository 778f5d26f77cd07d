-- A typed value of a ticket field that its column cannot hold is refused.
-- limit kFieldValueLimit: TicketFieldsTicket.DataValue "Ticket field"

-- The addresses an agent may send as and a box's own address.
-- kAgentAddress "MsgComp.AgentAddress": std::string(int32_t)
SELECT PersonalData.DataValue FROM PersonalData
    INNER JOIN Agents ON PersonalData.AgentID = Agents.AgentID
    WHERE (PersonalData.PersonalDataTypeID = 1) AND (PersonalData.ContactID = 0) AND (Agents.AgentID = ?);

-- kSourceBoxAddress "MsgComp.SourceBoxAddress": std::string(int32_t, int32_t)
SELECT TicketBoxes.DefaultEmailAddress FROM TicketBoxes
    INNER JOIN Tickets ON TicketBoxes.TicketBoxID = Tickets.TicketBoxID
    INNER JOIN InboundMessages ON Tickets.TicketID = InboundMessages.TicketID
    WHERE (InboundMessages.TicketID = ?) AND (InboundMessages.InboundMessageID = ?);

-- row NamedAddress(std::string name, std::string address)
-- kContactAddress "MsgComp.ContactAddress": NamedAddress(int32_t)
SELECT Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?;

-- kTicketContactAddresses "MsgComp.TicketContactAddresses": std::string(int32_t)
SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID )
    FROM TicketContacts INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID
    WHERE TicketID=? AND Contacts.IsDeleted=0 ORDER BY TicketContactID;

-- kBoxFieldIds "MsgComp.BoxFieldIds": int32_t(int32_t)
SELECT tftb.TicketFieldID FROM TicketFieldsTicketBox tftb
    INNER JOIN TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID WHERE tftb.TicketBoxID=?
    ORDER BY TicketBoxID;

-- What the window posts to save or send; the custom ticket fields ("input<id>") and the reopen
-- date (from either form) are read apart.
-- form kSaveForm: domain::ComposedMessage(action @ACTION, ticketId @TICKETID, folderId @FOLDERID,
--     messageId @MESSAGEID, ticketBoxId @TICKETBOX, ticketPriority @TICKETPRIORITY,
--     messagePriority @MESSAGEPRIORITY, signatureId @SIGNATURE, html @USEHTML,
--     ticketState @TICKETSTATE?, closeTicket @CLOSETICKET?, categoryId @TICKETCATEGORY?,
--     ownerId @OWNER?, routeToMe @ROUTETOINBOX?, readReceipt @READRECEIPT?,
--     deliveryConfirmation @DELIVERYCONFIRMATION?, to @TO, cc @CC, bcc @BCC, from @FROM fits OutboundMessages.EmailFrom "From",
--     subject @SUBJECT fits OutboundMessages.Subject "Subject", body @BODY, useTickler @chkUseTickler?,
--     ticklerOwnerId @OWNERID?, viewId @TicketBoxView?, parentViewId @ParentTicketBoxView?)

-- What the window names when it closes without saving.
-- form kCloseForm: CloseForm(int ticketId @url:ReleaseTicketLock?, int messageId @url:Message?,
--     int noteId @url:Note?)

-- form kReleaseSwitch: ReleaseSwitch(std::optional<std::string> release @url:ReleaseTicketLock?)

-- The message answered or forwarded, and its kind.
-- form kSourceForm: SourceForm(std::optional<int> sourceId @url:MSG?)
-- form kSourceTypeForm: SourceTypeForm(std::string type @url:TYPE)

-- form kTicketSwitch: TicketSwitch(std::optional<int> ticketId @url:TICKETID?)

-- form kArchiveForm: ArchiveForm(std::optional<int> archiveId @url:ArchiveID?)

-- form kContactSwitch: ContactSwitch(std::optional<int> contactId @url:ContactID?)

-- The box and category a new ticket starts in, where the ticket has none yet.
-- form kPlaceForm: PlaceForm(std::optional<int> box @url:TicketBoxID?,
--     std::optional<int> category @url:TicketCategoryID?)

-- form kTicklerForm: TicklerForm(std::string date @form:REOPEN_DATE|REOPEN_DATE?)
