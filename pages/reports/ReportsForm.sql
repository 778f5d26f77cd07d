-- The choice lists of the report and schedule forms, in the order of ReportChoices.
-- kChoices[] "ReportChoices.TicketCategories": ReportChoice()
SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;

-- kChoices[] "ReportChoices.RoutingRules": ReportChoice()
SELECT RoutingRuleID,RuleDescrip FROM RoutingRules ORDER BY RuleDescrip;

-- kChoices[] "ReportChoices.StdResponseCategories": ReportChoice()
SELECT StdResponseCatID,CategoryName FROM StdResponseCategories WHERE StdResponseCatID>1
    ORDER BY CategoryName;

-- row SourceRow(int32_t id = 0, std::string description, std::string address, std::string user, int32_t port = 0)
-- kSources "ReportChoices.MessageSources": SourceRow()
SELECT MessageSourceID,Description,RemoteAddress,AuthUserName,RemotePort FROM MessageSources
    ORDER BY Description,RemoteAddress,AuthUserName;
