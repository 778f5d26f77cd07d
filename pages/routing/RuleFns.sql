-- row MatchRow(int32_t id = 0, unsigned char location = 0, bool isRegEx = false, std::string text)
-- row CategoryRow(int32_t id = 0, std::string description)
-- kCategories "RuleFns.Categories": CategoryRow()
SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;
