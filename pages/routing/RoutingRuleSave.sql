-- An address of a list its column cannot hold is refused, as are the rule's typed texts (below).
-- limit kAddressLimit: MatchToAddresses.EmailAddress "E-mail address"

-- kAddAgent "RoutingRules.AddAgent": void(int32_t, int32_t)
INSERT INTO AgentRouting (AgentID,RoutingRuleID) VALUES(?,?);

-- kAddTicketBox "RoutingRules.AddTicketBox": void(int32_t, int32_t, int32_t)
INSERT INTO TicketBoxRouting (Percentage,TicketBoxID,RoutingRuleID) VALUES(?,?,?);

-- kClearRouting[] "RoutingRules.ClearAgents": void(int32_t)
DELETE FROM AgentRouting WHERE RoutingRuleID=?;
-- kClearRouting[] "RoutingRules.ClearTicketBoxes": void(int32_t)
DELETE FROM TicketBoxRouting WHERE RoutingRuleID=?;

-- kMaxOrder "RoutingRules.MaxOrder": int32_t()
SELECT MAX(OrderIndex) FROM RoutingRules;

-- The forward sender's address, name and in-ticket flag follow the form every time: with
-- forwarding off they go back to empty and on, while the sender choice and the forward
-- addresses stay for when forwarding is switched on again.
-- kUpdateRule "RoutingRules.Update": void(std::string, bool, bool, bool, int32_t, int32_t, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, bool, bool, int32_t, std::string, bool, bool, bool, int32_t, int32_t, std::string, std::string, bool, bool, bool, int32_t)
UPDATE RoutingRules
    SET RuleDescrip=?,IsEnabled=?,AutoReplyEnable=?,ForwardEnable=?,AssignToTicketBoxAlg=?,AssignToAgentAlg=?,DeleteImmediatelyEnable=?,PriorityID=?,MessageSourceTypeID=?,AssignToAgent=?,AssignToTicketBox=?,AssignUniqueTicketID=?, AssignToTicketCategory=?,AlertEnable=?,AlertIncludeSubject=?,AlertToAgentID=?,AlertText=?,ToOrFrom=?,ConsiderAllOwned=?,DoProcessingRules=?,LastOwnerID=?,MatchMethod=?,ForwardFromEmail=?,ForwardFromName=?,ForwardInTicket=?,AutoReplyInTicket=?,AllowRemoteReply=?
    WHERE RoutingRuleID=?;

-- kUpdateDelete "RoutingRules.UpdateDelete": void(unsigned char, int32_t)
UPDATE RoutingRules SET DeleteImmediately=? WHERE RoutingRuleID=?;

-- kUpdateAutoReply "RoutingRules.UpdateAutoReply": void(int32_t, bool, bool, std::string, bool, bool, int32_t)
UPDATE RoutingRules
    SET AutoReplyWithStdResponse=?,AutoReplyQuoteMsg=?,AutoReplyCloseTicket=?,AutoReplyFrom=?,AutoReplyInTicket=?,AllowRemoteReply=?
    WHERE RoutingRuleID=?;

-- kUpdateForward "RoutingRules.UpdateForward": void(int32_t, bool, bool, int32_t)
UPDATE RoutingRules SET ForwardFromAgent=?,ForwardFromContact=?,ForwardInTicket=? WHERE RoutingRuleID=?;

-- kMatchToSelect "RoutingRules.MatchToSelect": CRoutingRules::Address(int32_t)
SELECT MatchID,EmailAddress FROM MatchToAddresses WHERE RoutingRuleID=? ORDER BY MatchID;

-- kMatchToDelete "RoutingRules.MatchToDelete": void(int32_t)
DELETE FROM MatchToAddresses WHERE MatchID=?;

-- kMatchToInsert "RoutingRules.MatchToInsert": void(std::string, int32_t)
INSERT INTO MatchToAddresses (EmailAddress,RoutingRuleID) VALUES (?,?);

-- kMatchFromSelect "RoutingRules.MatchFromSelect": CRoutingRules::Address(int32_t)
SELECT MatchID,EmailAddress FROM MatchFromAddresses WHERE RoutingRuleID=? ORDER BY MatchID;

-- kMatchFromDelete "RoutingRules.MatchFromDelete": void(int32_t)
DELETE FROM MatchFromAddresses WHERE MatchID=?;

-- kMatchFromInsert "RoutingRules.MatchFromInsert": void(std::string, int32_t)
INSERT INTO MatchFromAddresses (EmailAddress,RoutingRuleID) VALUES (?,?);

-- kForwardToSelect "RoutingRules.ForwardToSelect": CRoutingRules::Address(int32_t)
SELECT AddressID,EmailAddress FROM ForwardToAddresses WHERE RoutingRuleID=? ORDER BY AddressID;

-- kForwardToDelete "RoutingRules.ForwardToDelete": void(int32_t)
DELETE FROM ForwardToAddresses WHERE AddressID=?;

-- kForwardToInsert "RoutingRules.ForwardToInsert": void(std::string, int32_t)
INSERT INTO ForwardToAddresses (EmailAddress,RoutingRuleID) VALUES (?,?);

-- kForwardCcSelect "RoutingRules.ForwardCcSelect": CRoutingRules::Address(int32_t)
SELECT AddressID,EmailAddress FROM ForwardCCAddresses WHERE RoutingRuleID=? ORDER BY AddressID;

-- kForwardCcDelete "RoutingRules.ForwardCcDelete": void(int32_t)
DELETE FROM ForwardCCAddresses WHERE AddressID=?;

-- kForwardCcInsert "RoutingRules.ForwardCcInsert": void(std::string, int32_t)
INSERT INTO ForwardCCAddresses (EmailAddress,RoutingRuleID) VALUES (?,?);

-- The rule's switches and numbers, all required, each group read where the form asks for it:
-- switches are bytes as posted (so 256 is off), numbers integers.
-- form kEnabledForm: RuleSettings(unsigned char enabled = 0 @RuleEnabled,
--     unsigned char autoReply = 0 @AutoReplyEnabled, int autoReplyResponse = 0,
--     unsigned char forward = 0, int forwardFrom = 0, unsigned char forwardInTicket = 0,
--     int ownerAlgorithm = 0, int owner = 0, unsigned char shred = 0, int sourceType = 0,
--     int priority = 0, unsigned char quote = 0, unsigned char closeTicket = 0,
--     unsigned char replyInTicket = 0, unsigned char remoteReply = 0, int dbMatchTextMaxId = 0,
--     int matchTextMaxId = 0, unsigned char newTickets = 0, int matchMethod = 0, int category = 0,
--     unsigned char alert = 0, unsigned char alertSubject = 0, unsigned char toOrFrom = 0,
--     unsigned char allOwned = 0, unsigned char processingRules = 0)
-- form kAutoReplyResponseField: RuleSettings(autoReplyResponse @AutoReplyStandardResponseId)
-- form kForwardField: RuleSettings(forward @ForwardCopyEnabled)
-- form kForwardSenderForm: RuleSettings(forwardFrom @ForwardFromId, forwardInTicket @ForwardInTicket)
-- form kOwnerForm: RuleSettings(ownerAlgorithm @AssignOwnership, owner @AssignToAgentId,
--     shred @ShredEnabled)
-- form kSettingsForm: RuleSettings(sourceType @MessageSourceTypeId, priority @PriorityID,
--     quote @AutoReplyQuoteMsg, closeTicket @AutoReplyCloseTicket, replyInTicket @AutoReplyInTicket,
--     remoteReply @AllowRemoteReply, dbMatchTextMaxId @DBMatchTextMaxID,
--     matchTextMaxId @MatchTextMaxID, newTickets @chkCreateNewTickets, matchMethod @MatchMethod,
--     category @AssignToTicketCategoryId, alert @AlertEnable, alertSubject @AlertIncludeSubject,
--     toOrFrom @ToOrFrom, allOwned @ConsiderAllOwned, processingRules @DoProcessingRules)
-- form kDescriptionField: RoutingRulesRow(RuleDescrip @RuleDescrip
--     fits RoutingRules.RuleDescrip "Description")
-- form kForwardFromForm: RoutingRulesRow(ForwardFromEmail @ForwardFromEmail?
--     fits RoutingRules.ForwardFromEmail "Forwarding address",
--     ForwardFromName @ForwardFromName? fits RoutingRules.ForwardFromName "Forwarding name")
-- form kAutoReplyFromField: RoutingRulesRow(AutoReplyFrom @AutoReplyEmailAddress?
--     fits RoutingRules.AutoReplyFrom "Sender address")
-- form kAlertTextField: RoutingRulesRow(AlertText @AlertText? fits RoutingRules.AlertText "Alert text")
-- The address lists, each a comma list.
-- form kMatchToField: AddressList(std::string text @MatchToAddressCollection)
-- form kMatchFromField: AddressList(text @MatchFromAddressCollection)
-- form kForwardToField: AddressList(text @ForwardToAddressCollection)
-- form kForwardCcField: AddressList(text @ForwardCcAddressCollection)
-- form kDeleteOptionField: RoutingRulesRow(DeleteImmediately @DeleteOptionId)
-- form kBoxAssignForm: BoxAssignForm(int algorithm = 1 @AssignTicketBox?, int box = 0 @AssignToTicketBoxId?)
-- form kAlertKindField: AlertKindField(std::string kind @AgentOrGroup)
-- form kAgentRoutesField: AgentRoutesField(std::string list @AGRouteCollection)
-- form kBoxRoutesField: BoxRoutesField(std::string list @TBRouteCollection)

-- form kAlertAgentField: AlertTarget(int id = 0 @Agent)
-- form kAlertGroupField: AlertTarget(id @Group)
