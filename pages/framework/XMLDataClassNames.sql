-- Every ticket category by its description, read from the table (the cached list puts category 1
-- first).
-- row CategoryRow(int32_t id = 0 @ID, std::string description @Description)
-- kCategories "XMLDataClass.Categories": CategoryRow()
SELECT TicketCategoryID,Description FROM TicketCategories ORDER BY Description;

-- The responses an automatic reply or message may send, by subject: the live ones, drafts
-- (category 1) left out.
-- row ChoiceRow(int32_t id = 0 @ID, std::string description @Description)
-- kStdResponseChoices "XMLDataClass.StdResponseChoices": ChoiceRow()
SELECT StandardResponseID,Subject FROM StandardResponses
    WHERE IsDeleted=0 AND StdResponseCatID<>1 ORDER BY Subject;
