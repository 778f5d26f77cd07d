-- row SignatureOwner(int32_t groupId = 0, int32_t agentId = 0)
-- kSignatureOwner "AgentPreferences.SignatureOwner": SignatureOwner(int32_t)
SELECT GroupID, AgentID FROM Signatures WHERE SignatureID = ?;

-- kName "AgentPreferences.Name": std::string(int32_t)
SELECT Name FROM Agents WHERE Agents.AgentID=? AND IsDeleted=0;

-- kSavePreferences "AgentPreferences.Save": void(int32_t, bool, int32_t, std::string, bool, bool, bool, bool, bool, unsigned char, unsigned char, int32_t, bool, int32_t, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
UPDATE Agents
    SET MaxReportRowsPerPage=?,QuoteMsgInReply=?,StyleSheetID=?,ReplyQuotedPrefix=?,NewMessageFormat=?,ForceSpellCheck=?,SignatureTopReply=?,UsePreviewPane=?,ShowMessagesInbound=?,CloseTicket=?,RouteToInbox=?,OutboxHoldTime=?,UseMarkAsRead=?,MarkAsReadSeconds=?,UseAutoFill=?,DefaultTicketBoxID=?,DefaultTicketDblClick=?,ReadReceipt=?,DeliveryConfirmation=?
    WHERE AgentID=?;

-- kAddView "AgentPreferences.AddView": void(int32_t, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)
INSERT INTO TicketBoxViews (AgentID,TicketBoxViewTypeID,ShowState,ShowPriority, ShowNumNotes,ShowTicketID,ShowNumMsgs,ShowSubject,ShowContact, ShowDate,ShowCategory,ShowOwner,ShowTicketBox)
    VALUES (?,9,?,?,?,?,?,?,?,?,?,?,?);

-- kSaveView "AgentPreferences.SaveView": void(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, bool, int32_t)
UPDATE TicketBoxViews
    SET ShowState=?,ShowPriority=?,ShowNumNotes=?,ShowTicketID=?,ShowNumMsgs=?,ShowSubject=?,ShowContact=?,ShowDate=?,ShowCategory=?,ShowOwner=?,ShowTicketBox=?
    WHERE AgentID=? AND TicketBoxViewTypeID=9;

-- kStyleSheetOf "AgentPreferences.StyleSheetOf": int32_t(int32_t)
SELECT StyleSheetID FROM Agents WHERE AgentID=?;

-- kDefaultSignatureOf "AgentPreferences.DefaultSignatureOf": std::optional<int32_t>(int32_t)
SELECT DefaultSignatureID FROM Agents WHERE AgentID=?;

-- kSetDefaultSignature "AgentPreferences.SetDefaultSignature": void(int32_t, int32_t)
UPDATE Agents SET DefaultSignatureID=? WHERE AgentID=?;

-- kDeleteSignature "AgentPreferences.DeleteSignature": void(int32_t)
DELETE FROM Signatures WHERE SignatureID=?;

-- The quote prefix follows the switch that quotes.
-- form kQuotePrefixField: CAgents::Agent(replyQuotedPrefix @ReplyQuotedPrefix
--     fits Agents.ReplyQuotedPrefix "Quote prefix")
-- The signature page names the agent in its URL and the signature in its XML form.
-- form kSignatureForm: SignatureForm(std::string action @Action, int agentId = 0 @url:SelectID,
--     int signatureId = 0)
-- form kSignatureIdForm: SignatureForm(signatureId @SelectID)

-- kPreferencesOf "AgentPreferences.Preferences": CAgents::PreferencesRow(int32_t)
SELECT MaxReportRowsPerPage,QuoteMsgInReply,ReplyQuotedPrefix,UseIM,NewMessageFormat,
    StyleSheetID,ForceSpellCheck,SignatureTopReply,UsePreviewPane,ShowMessagesInbound,
    CloseTicket,RouteToInbox,OutboxHoldTime, UseMarkAsRead, MarkAsReadSeconds,UseAutoFill,
    DefaultTicketBoxID,DefaultTicketDblClick,ReadReceipt,DeliveryConfirmation FROM Agents
    WHERE Agents.AgentID=? AND IsDeleted=0;

-- The agent's default view: its eleven column switches.
-- kView "AgentPreferences.View": CAgents::ViewRow(int32_t)
SELECT ShowState,ShowPriority,ShowNumNotes,ShowTicketID,ShowNumMsgs, ShowSubject,
    ShowContact,ShowDate,ShowCategory,ShowOwner,ShowTicketBox FROM TicketBoxViews
    WHERE AgentID=? AND TicketBoxViewTypeID=9;
