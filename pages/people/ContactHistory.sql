-- kContact "ContactHistory.Contact": ContactAddressRow(int32_t)
SELECT Contacts.ContactID, Contacts.Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?;

-- The contact's tickets that the agent may read ({readable}, domain/TicketReadRule.h), counted
-- and listed. The rows up to the page's last are read; the TOP clause bounds what is skipped.
-- kCount "ContactHistory.Count": int32_t(int32_t, SqlValues)
-- fill readable:
SELECT COUNT(*) FROM Tickets WHERE IsDeleted=0
    AND TicketID IN (SELECT TicketID FROM TicketContacts WHERE ContactID=?){readable};

-- row TicketRow(int32_t ticketId = 0, int32_t boxId = 0, int32_t ownerId = 0, int32_t lockedBy = 0, int32_t priorityId = 0, int32_t stateId = 0, std::string subject, std::string contacts, std::optional<TIMESTAMP_STRUCT> opened, bool useTickler = false, int32_t msgCount = 0, int32_t noteCount = 0)
-- kRows "ContactHistory.Rows": TicketRow(int32_t, SqlValues)
-- fill top: 1
-- fill readable:
SELECT TOP {top} Tickets.TicketID, Tickets.TicketBoxID, Tickets.OwnerID, Tickets.LockedBy,
    Tickets.PriorityID, Tickets.TicketStateID, Tickets.Subject, Tickets.Contacts,
    Tickets.OpenTimestamp, Tickets.UseTickler,
    (SELECT COUNT(*) FROM InboundMessages
        WHERE Tickets.TicketID = InboundMessages.TicketID AND IsDeleted=0)
    + (SELECT COUNT(*) FROM OutboundMessages
        WHERE Tickets.TicketID = OutboundMessages.TicketID AND IsDeleted=0) as MsgCount,
    (SELECT COUNT(*) FROM TicketNotes WHERE Tickets.TicketID = TicketNotes.TicketID) as NoteCount
    FROM Tickets WHERE Tickets.IsDeleted=0
    AND Tickets.TicketID IN (SELECT TicketID FROM TicketContacts WHERE ContactID=?){readable}
    ORDER BY OpenTimeStamp DESC, TicketID DESC;

-- The URL's action wins over the form's.
-- form kActionForm: ActionForm(std::string action @url:Action|Action?)
-- form kSelectField: SelectField(std::string ids @selectId)
-- form kEmailField: EmailField(std::string email @url:Email?)
-- form kRequiredContact: RequiredContact(int contactId = 0 @url:ContactID)
-- form kViewField: ViewField(std::optional<int> view @url:TicketBoxView?)
