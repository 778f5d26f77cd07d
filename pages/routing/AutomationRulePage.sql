-- kResponseSubject "AutomationRules.ResponseSubject": std::string(int32_t)
SELECT Subject FROM StandardResponses WHERE StandardResponseID=?;
