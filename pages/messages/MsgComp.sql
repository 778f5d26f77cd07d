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

-- kOwnAddresses "MsgComp.OwnAddresses": std::string(int32_t)
SELECT DataValue FROM PersonalData WHERE PersonalDataTypeID=1 AND ContactID=0 AND AgentID=?;

-- row BoxAddressRow(int32_t boxId = 0, std::string address)
-- Further addresses of a box are rows under its negated id.
-- kBoxAddresses[] "MsgComp.BoxDefaultAddresses": BoxAddressRow()
SELECT TicketBoxID,DefaultEmailAddress FROM TicketBoxes;
-- kBoxAddresses[] "MsgComp.BoxMoreAddresses": BoxAddressRow()
SELECT -AgentID, DataValue FROM PersonalData WHERE AgentID < 0;

-- row NamedAddress(std::string name, std::string address)
-- kContactAddress "MsgComp.ContactAddress": NamedAddress(int32_t)
SELECT Name, (SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID) FROM Contacts WHERE ContactID=?;

-- kTicketContactAddresses "MsgComp.TicketContactAddresses": std::string(int32_t)
SELECT (SELECT DataValue FROM PersonalData WHERE PersonalDataID = Contacts.DefaultEmailAddressID )
    FROM TicketContacts INNER JOIN Contacts ON TicketContacts.ContactID = Contacts.ContactID
    WHERE TicketID=? AND Contacts.IsDeleted=0 ORDER BY TicketContactID;

-- kAgentContacts "MsgComp.AgentContacts": NamedAddress(int32_t)
SELECT Contacts.Name,(SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID ) FROM AgentContacts
    INNER JOIN Contacts ON AgentContacts.ContactID = Contacts.ContactID
    WHERE AgentContacts.AgentID=? AND Contacts.IsDeleted=0;

-- The signatures the agent may use for a box (object type 2) or a category (6); the last one
-- found wins, so the agent's own come after the groups'.
-- kSignatures "MsgComp.Signatures": int32_t(int32_t, int32_t, int32_t, int32_t)
SELECT Signatures.SignatureID FROM Signatures
    LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID
    WHERE (Signatures.AgentID=? OR AgentGroupings.AgentID=?) AND Signatures.ObjectTypeID=? AND Signatures.ActualID=?
    ORDER BY Signatures.AgentID;

-- row FromFormatRow(int32_t boxId = 0 @ID, int32_t format = 0 @FromFormat)
-- kFromFormats "MsgComp.FromFormats": FromFormatRow()
SELECT TicketBoxID,FromFormat FROM TicketBoxes ORDER BY TicketBoxID;

-- row BoxFieldRow(int32_t boxId = 0 @TBID, int32_t fieldId = 0 @TFID, std::string name @TFNAME, unsigned char required = 0 @IsRequired, unsigned char viewed = 0 @IsViewed, unsigned char setDefault = 0 @SetDefault, std::string value @DefaultValue)
-- kBoxFields "MsgComp.BoxFields": BoxFieldRow()
SELECT tftb.TicketBoxID,tftb.TicketFieldID,tf.Description,tftb.IsRequired,tftb.IsViewed,tftb.SetDefault,tftb.DefaultValue
    FROM TicketFieldsTicketBox tftb
    INNER JOIN TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID ORDER BY TicketBoxID;

-- kBoxFieldIds "MsgComp.BoxFieldIds": int32_t(int32_t)
SELECT tftb.TicketFieldID FROM TicketFieldsTicketBox tftb
    INNER JOIN TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID WHERE tftb.TicketBoxID=?
    ORDER BY TicketBoxID;

-- row FieldValueRow(int32_t fieldId = 0 @TFID, std::string value @DataValue)
-- kTicketFieldValues "MsgComp.TicketFieldValues": FieldValueRow(int32_t)
SELECT TicketFieldID, DataValue FROM TicketFieldsTicket WHERE TicketID=?;

-- row KeywordRow(int32_t id = 0, int32_t score = 0, std::string subject, std::string body)
-- kKeywordResults "MsgComp.KeywordResults": KeywordRow(int32_t)
SELECT TOP 25 SRKeywordResults.StandardResponseID, SRKeywordResults.Score, StandardResponses.Subject, StandardResponses.StandardResponse
    FROM SRKeywordResults
    INNER JOIN StandardResponses ON SRKeywordResults.StandardResponseID = StandardResponses.StandardResponseID
    WHERE (SRKeywordResults.InboundMessageID = ?) AND StandardResponses.IsDeleted = 0
    ORDER BY SRKeywordResults.Score DESC;

-- row ViewRow(std::optional<int32_t> type, std::optional<int32_t> agentBox, std::optional<int32_t> box, std::optional<bool> owned, std::optional<bool> closed)
-- kParentView "MsgComp.ParentView": ViewRow(int32_t)
SELECT TicketBoxViewTypeID,AgentBoxID,TicketBoxID,ShowOwnedItems,ShowClosedItems FROM TicketBoxViews
    WHERE TicketBoxViewID=?;

-- row ReplyLinkRow(int32_t type = 0, std::optional<int32_t> replyTo, unsigned char inbound = 0)
-- kDraftLink "MsgComp.DraftLink": ReplyLinkRow(int32_t)
SELECT OutboundMessageTypeID, ReplyToMsgID, ReplyToIDIsInbound FROM OutboundMessages
    WHERE OutboundMessageID=?;

-- What a save may write to: the window's own unsaved message or a draft of the ticket.
-- row SavedMessageRow(int32_t deleted = 0, int32_t agent = 0, int32_t ticket = 0, int32_t state = 0, int32_t queued = 0)
-- kSavedMessage "MsgComp.SavedMessage": SavedMessageRow(int32_t)
SELECT IsDeleted, AgentID, TicketID, OutboundMessageStateID,
    (SELECT COUNT(*) FROM OutboundMessageQueue WHERE OutboundMessageQueue.OutboundMessageID = OutboundMessages.OutboundMessageID)
    FROM OutboundMessages WHERE OutboundMessageID=?;

-- row BoxFrameRow(int32_t headerId = 0, int32_t footerId = 0, unsigned char footerLocation = 0)
-- kBoxFrame "MsgComp.BoxFrame": BoxFrameRow(int32_t)
SELECT HeaderID, FooterID, FooterLocation FROM TicketBoxes WHERE TicketBoxID = ?;

-- kRequestApproval "MsgComp.RequestApproval": void(int32_t, int32_t, int32_t, int32_t)
INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,ApprovalObjectTypeID,ActualID)
    VALUES (?,?,?,1,?);

-- kLinkAttachment "MsgComp.LinkAttachment": void(int32_t, int32_t)
INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?);

-- kFieldRows "MsgComp.FieldRows": int32_t(int32_t, int32_t)
SELECT TicketFieldsTicketID FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kInsertField "MsgComp.InsertField": void(int32_t, int32_t, std::string)
INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (?,?,?);

-- kUpdateField "MsgComp.UpdateField": void(std::string, int32_t, int32_t)
UPDATE TicketFieldsTicket SET DataValue=? WHERE TicketID=? AND TicketFieldID=?;

-- kDeleteField "MsgComp.DeleteField": void(int32_t, int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketID=? AND TicketFieldID=?;

-- kSpool "MsgComp.Spool": void(int32_t, TIMESTAMP_STRUCT, bool)
INSERT INTO OutboundMessageQueue (OutboundMessageID, DateSpooled, IsApproved) VALUES (?,?,?);

-- kApprovalFrom "MsgComp.ApprovalFrom": int32_t(int32_t)
SELECT OutboundApprovalFromID FROM Agents WHERE AgentID=?;

-- kGroupMembers "MsgComp.GroupMembers": int32_t(int32_t)
SELECT AgentGroupings.AgentID FROM AgentGroupings
    INNER JOIN Groups ON AgentGroupings.GroupID = Groups.GroupID WHERE AgentGroupings.GroupID=?;

-- kApprovalAlerts "MsgComp.ApprovalAlerts": int32_t(int32_t)
SELECT AlertID FROM Alerts WHERE AgentID=? AND AlertEventID=15;

-- kTicketCategory "MsgComp.TicketCategory": int32_t(int32_t)
SELECT TicketCategoryID FROM Tickets WHERE TicketID=?;

-- What closing the window may remove, and whose it is.
-- row StateOwnerRow(int32_t deleted = 0, int32_t owner = 0)
-- kUnsavedMessage "MsgComp.UnsavedMessage": StateOwnerRow(int32_t)
SELECT IsDeleted,AgentID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kUnsavedTicket "MsgComp.UnsavedTicket": StateOwnerRow(int32_t)
SELECT IsDeleted,OwnerID FROM Tickets WHERE TicketID=?;

-- kNoteTicket "MsgComp.NoteTicket": int32_t(int32_t)
SELECT TicketID FROM TicketNotes WHERE TicketNoteID=?;

-- kDeleteNoteLinks "MsgComp.DeleteNoteLinks": void(int32_t)
DELETE FROM NoteAttachments WHERE NoteID=? AND NoteTypeID=1;

-- After the note's own attachment files are gone.
-- kNoteDeletes[] "MsgComp.DeleteNoteReads": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID=?;
-- kNoteDeletes[] "MsgComp.DeleteNote": void(int32_t)
DELETE FROM TicketNotes WHERE TicketNoteID=?;

-- kTicketDeletes[] "MsgComp.DeleteTicketNoteFiles": void(int32_t)
DELETE FROM Attachments WHERE AttachmentID IN (SELECT AttachmentID FROM NoteAttachments
    WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes WHERE TicketID=?));
-- kTicketDeletes[] "MsgComp.DeleteTicketNoteLinks": void(int32_t)
DELETE FROM NoteAttachments WHERE NoteTypeID=1 AND NoteID IN (SELECT TicketNoteID FROM TicketNotes
    WHERE TicketID=?);
-- kTicketDeletes[] "MsgComp.DeleteTicketNoteReads": void(int32_t)
DELETE FROM TicketNotesRead WHERE TicketNoteID IN (SELECT TicketNoteID FROM TicketNotes
    WHERE TicketID=?);
-- kTicketDeletes[] "MsgComp.DeleteTicketNotes": void(int32_t)
DELETE FROM TicketNotes WHERE TicketID=?;
-- kTicketDeletes[] "MsgComp.DeleteTicket": void(int32_t)
DELETE FROM Tickets WHERE TicketID=?;
-- kTicketDeletes[] "MsgComp.DeleteTicketFields": void(int32_t)
DELETE FROM TicketFieldsTicket WHERE TicketID=?;

-- A composer's save writes everything an agent edits; the archive link stays as it is.
-- kSaveMessage "MsgComp.SaveMessage": void(OutboundMessageRow by name)
UPDATE OutboundMessages SET EmailFrom=?, EmailPrimaryTo=?, Subject=?, MediaType=?, MediaSubType=?,
    EmailDateTime=?, IsDeleted=?, AgentID=?, ReplyToMsgID=?, ReplyToIDIsInbound=?,
    OutboundMessageTypeID=?, OutboundMessageStateID=?, Body=?, EmailTo=?, EmailCc=?, EmailBcc=?,
    EmailReplyTo=?, TicketBoxHeaderID=?, TicketBoxFooterID=?, PriorityID=?, SignatureID=?,
    OriginalTicketBoxID=?, TicketID=?, TicketCategoryID=?, DraftCloseTicket=?, DraftRouteToMe=?,
    FooterLocation=?, ReadReceipt=?, DeliveryConfirmation=?
    WHERE OutboundMessageID=?;

-- A new ticket's row; its id was taken when the window opened, and it may be gone since.
-- kTicketExists "MsgComp.TicketExists": int32_t(int32_t)
SELECT TicketID FROM Tickets WHERE TicketID=?;

-- kUpdateTicket "MsgComp.UpdateTicket": void(int32_t, int32_t, int32_t, std::string, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE Tickets SET TicketStateID=?, TicketBoxID=?, OwnerID=?, Subject=?, PriorityID=?,
    DateCreated=?, OpenTimestamp=?, TicketCategoryID=?, IsDeleted=0, LockedBy=0 WHERE TicketID=?;

-- kInsertTicket "MsgComp.InsertTicket": void(int32_t, int32_t, int32_t, std::string, int32_t, TIMESTAMP_STRUCT, TIMESTAMP_STRUCT, int32_t, int32_t)
SET IDENTITY_INSERT Tickets ON
    INSERT INTO Tickets (TicketStateID, TicketBoxID, OwnerID, Subject, PriorityID, DateCreated,
    OpenTimestamp, TicketCategoryID, IsDeleted, LockedBy, TicketID, Contacts)
    VALUES (?,?,?,?,?,?,?,?,0,0,?,'')
    SET IDENTITY_INSERT Tickets OFF;

-- What the window posts to save or send; the custom ticket fields ("input<id>") and the reopen
-- date (from either form) are read apart.
-- form kSaveForm: ComposedMessage(action @ACTION, ticketId @TICKETID, folderId @FOLDERID,
--     messageId @MESSAGEID, ticketBoxId @TICKETBOX, ticketPriority @TICKETPRIORITY,
--     messagePriority @MESSAGEPRIORITY, signatureId @SIGNATURE, html @USEHTML,
--     ticketState @TICKETSTATE?, closeTicket @CLOSETICKET?, categoryId @TICKETCATEGORY?,
--     ownerId @OWNER?, routeToMe @ROUTETOINBOX?, readReceipt @READRECEIPT?,
--     deliveryConfirmation @DELIVERYCONFIRMATION?, to @TO, cc @CC, bcc @BCC, from @FROM cut 255,
--     subject @SUBJECT cut 255, body @BODY, useTickler @chkUseTickler?,
--     ticklerOwnerId @OWNERID?, viewId @TicketBoxView?, parentViewId @ParentTicketBoxView?)
