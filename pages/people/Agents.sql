-- row ListRow(int32_t id = 0 @ID, std::string name @Name, bool enabled = false @IsEnabled, std::string login @LoginName, int32_t isNTUser = 0 @IsNTUser, std::string domain @NTDomain, std::string address @DefaultEmailAddress, int32_t alerts = 0 @AlertCount)
-- kList "Agents.List": ListRow()
SELECT Agents.AgentID,Name,IsEnabled,LoginName,IsNTUser,NTDomain,DataValue, (SELECT COUNT(*)
    FROM Alerts WHERE Alerts.AgentID=Agents.AgentID) FROM Agents
    LEFT OUTER JOIN PersonalData ON Agents.DefaultAgentAddressID = PersonalData.PersonalDataID
    WHERE IsDeleted=0 ORDER BY Name;

-- kGroupsOf "Agents.GroupsOf": int32_t(int32_t)
SELECT GroupID FROM AgentGroupings WHERE AgentID=?;

-- The agent's personal data rows, its default address among them.
-- kPersonalData "Agents.PersonalData": PersonalDataRow by column(int32_t)
SELECT PersonalDataID,ContactID,AgentID,PersonalDataTypeID,DataValue,Note FROM PersonalData
    WHERE AgentID = ?;

-- kDefaultAddressOf "Agents.DefaultAddressOf": int32_t(int32_t)
SELECT DefaultAgentAddressID FROM Agents WHERE AgentID = ?;

-- row GroupRow(int32_t id = 0 @ID, std::string name @GroupName)
-- kEscalationGroups "Agents.EscalationGroups": GroupRow()
SELECT GroupID,GroupName FROM Groups WHERE IsDeleted=0 AND IsEscalationGroup=1 ORDER BY GroupName;

-- kApprovalGroups "Agents.ApprovalGroups": GroupRow()
SELECT GroupID,GroupName FROM Groups WHERE IsDeleted=0 ORDER BY GroupName;

-- kObjectOf "Agents.ObjectOf": int32_t(int32_t)
SELECT ObjectID FROM Agents WHERE AgentID=?;

-- What detaches a deleted agent from everything that named it, in this order.
-- kDetach[] "Agents.DetachGroupings": void(int32_t)
DELETE FROM AgentGroupings WHERE AgentID=?;
-- kDetach[] "Agents.DetachAccess": void(int32_t)
DELETE FROM AccessControl WHERE AgentID=?;
-- kDetach[] "Agents.DetachAlerts": void(int32_t)
UPDATE Alerts SET AgentID=1 WHERE AgentID=?;
-- kDetach[] "Agents.DetachIPRanges": void(int32_t)
DELETE FROM IPRanges WHERE AgentID=?;
-- kDetach[] "Agents.DetachSignatures": void(int32_t)
DELETE FROM Signatures WHERE AgentID=?;
-- kDetach[] "Agents.DetachResponseUsage": void(int32_t)
DELETE FROM StandardResponseUsage WHERE AgentID=?;
-- kDetach[] "Agents.DetachFavorites": void(int32_t)
DELETE FROM StdResponseFavorites WHERE AgentID=?;
-- kDetach[] "Agents.DetachFolders": void(int32_t)
DELETE FROM Folders WHERE AgentID=?;
-- kDetach[] "Agents.DetachRouting": void(int32_t)
UPDATE RoutingRules SET AssignToAgent=0 WHERE AssignToAgent=?;
-- kDetach[] "Agents.DetachForwarding": void(int32_t)
UPDATE RoutingRules SET ForwardEnable=0 WHERE ForwardFromAgent=?;

-- kMarkDeleted "Agents.MarkDeleted": void(int32_t)
UPDATE Agents SET IsEnabled=0,IsDeleted=1 WHERE AgentID=?;

-- kReleaseObject[] "Agents.DeleteObjectAccess": void(int32_t)
DELETE FROM AccessControl WHERE ObjectID=?;
-- kReleaseObject[] "Agents.DefaultRights": void(int32_t)
UPDATE Objects SET UseDefaultRights=1 WHERE ObjectID=?;

-- kNameTaken "Agents.NameTaken": int32_t(int32_t, std::string, std::string)
SELECT AgentID FROM Agents WHERE AgentID<>? AND IsDeleted=0 AND (LoginName=? OR Name=?);

-- kReveal "Agents.Reveal": void(int32_t, int32_t)
UPDATE Agents SET IsDeleted=0, DefaultAgentAddressID=? WHERE AgentID=?;

-- kSetDefaultAddress "Agents.SetDefaultAddress": void(int32_t, int32_t)
UPDATE Agents SET DefaultAgentAddressID=? WHERE AgentID=?;

-- The three saves of an existing agent: a directory account keeps its domain, a local one its
-- password unless a new one was posted.
-- kUpdateDirectoryAgent "Agents.UpdateDirectoryAgent": void(std::string, std::string, bool, std::string, int32_t, int32_t, int32_t, bool, int32_t)
UPDATE Agents
    SET LoginName=?,Name=?,IsEnabled=?,NTDomain=?,IsNTUser=?,EscalateToAgentID=?,OutboundApprovalFromID=?,RequireGetOldest=?
    WHERE AgentID=?;

-- kUpdateWithPassword "Agents.UpdateWithPassword": void(std::string, std::string, bool, std::string, int32_t, int32_t, int32_t, bool, int32_t)
UPDATE Agents
    SET LoginName=?,Name=?,IsEnabled=?,Password=?,IsNTUser=?,EscalateToAgentID=?,OutboundApprovalFromID=?,RequireGetOldest=?
    WHERE AgentID=?;

-- kUpdate "Agents.Update": void(std::string, std::string, bool, int32_t, int32_t, int32_t, bool, int32_t)
UPDATE Agents
    SET LoginName=?,Name=?,IsEnabled=?,IsNTUser=?,EscalateToAgentID=?,OutboundApprovalFromID=?,RequireGetOldest=?
    WHERE AgentID=?;

-- kJoin "Agents.Join": void(int32_t, int32_t)
INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (?,?);

-- kLeave "Agents.Leave": void(int32_t, int32_t)
DELETE FROM AgentGroupings WHERE AgentID=? AND GroupID=?;

-- A new agent: what the edit page sets, the rest as every agent starts; hidden until complete.
-- kAddAgent "Agents.AddAgent": void(std::string, std::string, std::string, bool, int32_t, std::string, int32_t, int32_t, int32_t, bool, unsigned char, unsigned char)
INSERT INTO Agents (LoginName,Password,Name,IsEnabled,ObjectID,DefaultAgentAddressID,MaxReportRowsPerPage,StdResponseApprovalsRequired,MessageApprovalsRequired,QuoteMsgInReply,ReplyQuotedPrefix,NTDomain,IsNTUser,StyleSheetID,IsDeleted,UseIM,NewMessageFormat,UseAutoFill,EscalateToAgentID,OutboundApprovalFromID,RequireGetOldest,HasLoggedIn,DefaultSignatureID,DefaultTicketBoxID,ReadReceipt,DeliveryConfirmation,DefaultTicketDblClick,ForceSpellCheck,SignatureTopReply,ShowMessagesInbound,UsePreviewPane,CloseTicket,RouteToInbox,OutboxHoldTime,UseMarkAsRead,MarkAsReadSeconds)
    VALUES (?,?,?,?,?,0,25,0,0,1,'>',?,?,1,1,1,0,0,?,?,?,0,0,1,0,0,0,1,1,1,1,?,?,0,0,5);

-- kOwnerAccess "Agents.OwnerAccess": void(int32_t, int32_t)
INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (?,0,3,?);

-- The edit form in the order it is read; between kAgentHead and kAccount come the fields that
-- earlier choices ask for (ReadForm).
-- form kAgentHead: AgentForm(int id = 0 @AgentID, bool enabled = false @Enabled,
--     std::string name @FirstName fits Agents.Name "Name", std::string escalateKind @AgentOrGroup,
--     std::string approverKind, int escalateTo = 0, int approver = 0, int userType = 0,
--     std::string domain, std::string password, std::string login, std::vector<int> groups,
--     int personalMaxId = 0, std::vector<int> personalIds, std::string defaultEmail,
--     bool requireGetOldest = false)

-- The fields an earlier choice asks for, each read where it is asked for.
-- form kEscalateAgentField: AgentForm(escalateTo @Agent)
-- form kEscalateGroupField: AgentForm(escalateTo @Group)
-- form kApproverKindField: AgentForm(approverKind @AppAgentOrGroup)
-- form kApproverAgentField: AgentForm(approver @AgentApp)
-- form kApproverGroupField: AgentForm(approver @GroupApp)
-- form kUserTypeField: AgentForm(userType @UserType)
-- form kDomainField: AgentForm(domain @Domain fits Agents.NTDomain "Domain")
-- form kPasswordField: AgentForm(password @Password)

-- form kAccount: AgentForm(login @Username fits Agents.LoginName "Login name", groups @GroupIDCollection,
--     personalMaxId @PersonalDataMaxID, personalIds @PersonalDataIDCollection)

-- One personal data row, numbered by its id: "PersonalDataType12", "PersonalData12".
-- form kPersonalForm: PersonalDataRow(PersonalDataTypeID @PersonalDataType, DataValue @PersonalData fits PersonalData.DataValue "Value")

-- form kAgentTail: AgentForm(defaultEmail @DefaultEmail fits PersonalData.DataValue "Default e-mail address",
--     requireGetOldest @RequireGetOldest)

-- kAgent "Agents.Agent": CAgents::AgentRow(int32_t)
SELECT LoginName,Name,IsEnabled,MaxReportRowsPerPage,StdResponseApprovalsRequired,
    MessageApprovalsRequired,QuoteMsgInReply,ReplyQuotedPrefix,NTDomain,IsNTUser,UseIM,
    NewMessageFormat,EscalateToAgentID,DefaultAgentAddressID,RequireGetOldest,
    OutboundApprovalFromID,UseAutoFill FROM Agents WHERE AgentID=? AND IsDeleted=0;

-- The target as the agents' pages post it: the action of the XML form, else of the form; the
-- id of the XML form, else of the URL, else the first of the form's list.
-- form kTargetForm: TargetForm(std::string action @Action|form:Action?,
--     std::string ids @selectId|url:selectId|form:selectId?)
