-- kInboundTicket "NewTicket.InboundTicket": std::optional<int32_t>(int32_t)
SELECT TicketID FROM InboundMessages WHERE InboundMessageID=?;

-- kOutboundTicket "NewTicket.OutboundTicket": std::optional<int32_t>(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kBoxFields "NewTicket.BoxFields": int32_t(int32_t)
SELECT tftb.TicketFieldID FROM TicketFieldsTicketBox tftb
    INNER JOIN TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID WHERE tftb.TicketBoxID=?
    ORDER BY TicketBoxID;

-- kContactsNamed "NewTicket.ContactsNamed": ContactAddressRow(std::string)
SELECT ContactID, Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE Name = ?;

-- row ViewRow(int32_t ticketBoxId = 0, int32_t agentBoxId = 0, bool showOwned = false, bool showClosed = false)
-- kView "NewTicket.View": ViewRow(int32_t)
SELECT TicketBoxID,AgentBoxID,ShowOwnedItems,ShowClosedItems FROM TicketBoxViews WHERE
    TicketBoxViewID=?;

-- form kDefaultsForm: DefaultsForm(int messageId = 0, std::string messageType @url:MessageType?,
--     int viewId = 0)

-- form kTicklerForm: TicklerForm(std::string date @REOPEN_DATE)

-- One value per field of the box, posted as "input<field id>".
-- form kFieldForm: CNewTicket::FieldValue_t(value @input? fits TicketFieldsTicket.DataValue "Ticket field")

-- form kCallForm: CallForm(std::string elapsed @timetextarea? fits TicketNotes.ElapsedTime "Duration",
--     std::string start @timestart?, std::string stop @timestop?)

-- form kTicketForm: TicketForm(int ticketId = 0 @TicketID, std::string name @NAME?,
--     std::string email @EMAIL?, std::string note @NOTE?, std::string subject @SUBJECT fits Tickets.Subject "Subject",
--     int box = 0 @TICKETBOX, int category = 0 @TICKETCATEGORY, int owner = 0 @OWNER,
--     int priority = 0 @PRIORITY, int closeTicket = 0 @CLOSETICKET,
--     int useTickler = 0 @chkUseTickler?, int contact = 0 @CONTACTID?, int phone = 0 @IsPhoneNote,
--     int copy = 0 @IsCopy)

-- form kContactNameForm: ContactNameForm(std::string name @url:Name)

-- A ticket is made from a message when the URL names one.
-- form kMessageSwitch: MessageSwitch(std::optional<int> messageId @url:MessageID?)

-- form kViewSwitch: ViewSwitch(std::optional<int> viewId @url:TicketBoxView?)

-- form kDialogForm: DialogForm(std::string type @url:type?, int copy = 0 @url:copy?)

-- form kMessageForm: MessageForm(int messageId = 0 @url:MessageID, std::string type @url:MessageType?,
--     int viewId = 0 @url:TicketBoxView, std::string showDest @url:ShowDest)
