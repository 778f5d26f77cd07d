-- Every ticket category by its description, read from the table (the cached list puts category 1
-- first).
-- row CategoryRow(int32_t id = 0 @ID, std::string description @Description)
-- kCategories "XMLDataClass.Categories": CategoryRow()
SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;
