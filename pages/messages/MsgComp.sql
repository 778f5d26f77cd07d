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

-- kLinkAttachment "MsgComp.LinkAttachment": void(int32_t, int32_t)
INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (?,?);

-- kTicketCategory "MsgComp.TicketCategory": int32_t(int32_t)
SELECT TicketCategoryID FROM Tickets WHERE TicketID=?;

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
