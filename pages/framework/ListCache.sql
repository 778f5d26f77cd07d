-- The lists of ids and texts (TextList).
-- kActiveAgentNames "CachedLists.ActiveAgentNames": IdTextColumns()
SELECT AgentID, Name FROM Agents WHERE AgentID > 1 AND IsDeleted = 0 ORDER BY Name;

-- kTicketBoxNames "CachedLists.TicketBoxNames": IdTextColumns()
SELECT TicketBoxID, Name FROM TicketBoxes ORDER BY Name;

-- kTicketCategoryNames "CachedLists.TicketCategoryNames": IdTextColumns()
SELECT TicketCategoryID, Description FROM TicketCategories ORDER BY Description;

-- kAutoMessageNames "CachedLists.AutoMessageNames": IdTextColumns()
SELECT AutoMessageID, Description FROM AutoMessages ORDER BY Description;

-- kAutoResponseNames "CachedLists.AutoResponseNames": IdTextColumns()
SELECT AutoResponseID, Description FROM AutoResponses ORDER BY Description;

-- kAgeAlertNames "CachedLists.AgeAlertNames": IdTextColumns()
SELECT AgeAlertID, Description FROM AgeAlerts ORDER BY Description;

-- kWaterMarkAlertNames "CachedLists.WaterMarkAlertNames": IdTextColumns()
SELECT WaterMarkAlertID, Description FROM WaterMarkAlerts ORDER BY Description;

-- kDefaultEmailAddressNames "CachedLists.DefaultEmailAddressNames": IdTextColumns()
SELECT TicketBoxID, DefaultEmailAddressName FROM TicketBoxes
    ORDER BY DefaultEmailAddressName;

-- kGroupNames "CachedLists.GroupNames": IdTextColumns()
SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 ORDER BY GroupName;

-- Group 2 is the administrators group.
-- kNonAdminGroupNames "CachedLists.NonAdminGroupNames": IdTextColumns()
SELECT GroupID, GroupName FROM Groups WHERE IsDeleted = 0 AND GroupID <> 2
    ORDER BY GroupName;

-- kRoutingRules "CachedLists.RoutingRules": IdTextColumns()
SELECT RoutingRuleID, RuleDescrip FROM RoutingRules ORDER BY OrderIndex;

-- kProcessingRules "CachedLists.ProcessingRules": IdTextColumns()
SELECT ProcessingRuleID, RuleDescrip FROM ProcessingRules ORDER BY OrderIndex;

-- kTicketBoxHeaders "CachedLists.TicketBoxHeaders": IdTextColumns()
SELECT HeaderID, Description FROM TicketBoxHeaders WHERE IsDeleted = 0
    ORDER BY Description;

-- kTicketBoxFooters "CachedLists.TicketBoxFooters": IdTextColumns()
SELECT FooterID, Description FROM TicketBoxFooters WHERE IsDeleted = 0
    ORDER BY Description;

-- The lists of whole table rows (TableList), each read into the table's row of db/rows/Rows.h.
-- kTicketStates "CachedLists.TicketStates": TicketStatesRow()
SELECT TicketStateID, Description, HTMLColorName FROM TicketStates ORDER BY TicketStateID;

-- kOutboundMsgStates "CachedLists.OutboundMsgStates": OutboundMessageStatesRow()
SELECT OutboundMsgStateID, MessageStateName FROM OutboundMessageStates
    ORDER BY OutboundMsgStateID;

-- kTicketPriorities "CachedLists.TicketPriorities": PrioritiesRow()
SELECT PriorityID, Name, SortIndex FROM Priorities ORDER BY PriorityID;

-- kMessageSourceTypes "CachedLists.MessageSourceTypes": MessageSourceTypesRow()
SELECT MessageSourceTypeID, Description FROM MessageSourceTypes ORDER BY MessageSourceTypeID;

-- kLogSeverities "CachedLists.LogSeverities": LogSeverityRow()
SELECT LogSeverityID, Description FROM LogSeverity ORDER BY LogSeverityID;

-- kLogEntryTypes "CachedLists.LogEntryTypes": LogEntryTypesRow()
SELECT LogEntryTypeID, TypeDescrip, SeverityLevels FROM LogEntryTypes ORDER BY LogEntryTypeID;

-- kPersonalDataTypes "CachedLists.PersonalDataTypes": PersonalDataTypesRow()
SELECT PersonalDataTypeID, TypeName, BuiltIn FROM PersonalDataTypes ORDER BY PersonalDataTypeID;

-- kAutoActionTypes "CachedLists.AutoActionTypes": AutoActionTypesRow()
SELECT AutoActionTypeID, TypeName, BuiltIn FROM AutoActionTypes ORDER BY AutoActionTypeID;

-- kAutoActionEvents "CachedLists.AutoActionEvents": AutoActionEventsRow()
SELECT AutoActionEventID, EventName, BuiltIn FROM AutoActionEvents ORDER BY AutoActionEventID;

-- kTicketCategories "CachedLists.TicketCategories": TicketCategoriesRow()
SELECT TicketCategoryID, Description, ObjectID, BuiltIn FROM TicketCategories
    ORDER BY Description;

-- kTicketBoxOwners "CachedLists.TicketBoxOwners": TicketBoxOwnersRow()
SELECT TicketBoxOwnerID, Description, BuiltIn FROM TicketBoxOwners ORDER BY Description;

-- kObjectTypes "CachedLists.ObjectTypes": ObjectTypesRow()
SELECT ObjectTypeID, Description FROM ObjectTypes ORDER BY ObjectTypeID;

-- kTicketBoxViewTypes "CachedLists.TicketBoxViewTypes": TicketBoxViewTypesRow()
SELECT TicketBoxViewTypeID, Name FROM TicketBoxViewTypes ORDER BY TicketBoxViewTypeID;

-- kAlertMethods "CachedLists.AlertMethods": AlertMethodsRow()
SELECT AlertMethodID, Description FROM AlertMethods ORDER BY AlertMethodID;

-- kAlertEvents "CachedLists.AlertEvents": AlertEventsRow()
SELECT AlertEventID, Description, NeedTicketBoxID FROM AlertEvents ORDER BY AlertEventID;

-- kStyleSheets "CachedLists.StyleSheets": StyleSheetsRow()
SELECT StyleSheetID, Name, Filename FROM StyleSheets ORDER BY StyleSheetID;

-- The id lists (CRefIdList).
-- kAgentIDs "CachedLists.AgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 ORDER BY Name;

-- kEnabledAgentIDs "CachedLists.EnabledAgentIDs": std::optional<int32_t>()
SELECT AgentID FROM Agents WHERE IsDeleted = 0 AND IsEnabled = 1 ORDER BY Name;

-- kTicketBoxIDs "CachedLists.TicketBoxIDs": std::optional<int32_t>()
SELECT TicketBoxID FROM TicketBoxes ORDER BY Name;

-- kTicketCategoryIDs "CachedLists.TicketCategoryIDs": std::optional<int32_t>()
SELECT TicketCategoryID FROM TicketCategories ORDER BY Description;
