-- The lists the composer window offers.

-- row NamedAddress(std::string name, std::string address)
-- kAgentContacts "MsgCompLists.AgentContacts": NamedAddress(int32_t)
SELECT Contacts.Name,(SELECT DataValue FROM PersonalData
    WHERE PersonalDataID = Contacts.DefaultEmailAddressID ) FROM AgentContacts
    INNER JOIN Contacts ON AgentContacts.ContactID = Contacts.ContactID
    WHERE AgentContacts.AgentID=? AND Contacts.IsDeleted=0;

-- The signatures the agent may use for a box (object type 2) or a category (6); the last one
-- found wins, so the agent's own come after the groups'.
-- kSignatures "MsgCompLists.Signatures": int32_t(int32_t, int32_t, int32_t, int32_t)
SELECT Signatures.SignatureID FROM Signatures
    LEFT OUTER JOIN AgentGroupings ON Signatures.GroupID = AgentGroupings.GroupID
    WHERE (Signatures.AgentID=? OR AgentGroupings.AgentID=?) AND Signatures.ObjectTypeID=? AND Signatures.ActualID=?
    ORDER BY Signatures.AgentID;

-- row FromFormatRow(int32_t boxId = 0 @ID, int32_t format = 0 @FromFormat)
-- kFromFormats "MsgCompLists.FromFormats": FromFormatRow()
SELECT TicketBoxID,FromFormat FROM TicketBoxes ORDER BY TicketBoxID;

-- row BoxFieldRow(int32_t boxId = 0 @TBID, int32_t fieldId = 0 @TFID, std::string name @TFNAME, unsigned char required = 0 @IsRequired, unsigned char viewed = 0 @IsViewed, unsigned char setDefault = 0 @SetDefault, std::string value @DefaultValue)
-- kBoxFields "MsgCompLists.BoxFields": BoxFieldRow()
SELECT tftb.TicketBoxID,tftb.TicketFieldID,tf.Description,tftb.IsRequired,tftb.IsViewed,tftb.SetDefault,tftb.DefaultValue
    FROM TicketFieldsTicketBox tftb
    INNER JOIN TicketFields tf ON tftb.TicketFieldID=tf.TicketFieldID ORDER BY TicketBoxID;

-- row FieldValueRow(int32_t fieldId = 0 @TFID, std::string value @DataValue)
-- kTicketFieldValues "MsgCompLists.TicketFieldValues": FieldValueRow(int32_t)
SELECT TicketFieldID, DataValue FROM TicketFieldsTicket WHERE TicketID=?;

-- row KeywordRow(int32_t id = 0, int32_t score = 0, std::string subject, std::string body)
-- kKeywordResults "MsgCompLists.KeywordResults": KeywordRow(int32_t)
SELECT TOP 25 SRKeywordResults.StandardResponseID, SRKeywordResults.Score, StandardResponses.Subject, StandardResponses.StandardResponse
    FROM SRKeywordResults
    INNER JOIN StandardResponses ON SRKeywordResults.StandardResponseID = StandardResponses.StandardResponseID
    WHERE (SRKeywordResults.InboundMessageID = ?) AND StandardResponses.IsDeleted = 0
    ORDER BY SRKeywordResults.Score DESC;

-- kTicketCategory "MsgCompLists.TicketCategory": int32_t(int32_t)
SELECT TicketCategoryID FROM Tickets WHERE TicketID=?;
