-- The rules' typed texts: every text column of the rule tables is char(255).
-- limit kDescriptionLimit: AgeAlerts.Description "Description"
-- limit kToAddressLimit: AgeAlerts.EmailAddress "To address"
-- limit kFromAddressLimit: AgeAlerts.FromEmailAddress "From address"
-- limit kReplyToAddressLimit: AutoMessages.ReplyToAddress "Reply-to address"
-- limit kReplyToNameLimit: AutoMessages.ReplyToName "Reply-to name"

-- kResponseSubject "AutomationRules.ResponseSubject": std::string(int32_t)
SELECT Subject FROM StandardResponses WHERE StandardResponseID=?;

-- form kIdField: IdField(int id = 0 @url:ID)
-- form kSelectedField: SelectedField(std::string text @SELECTID)
