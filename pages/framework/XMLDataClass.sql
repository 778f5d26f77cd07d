-- kCategoriesNotOwn "XMLDataClass.CategoriesNotOwn": int32_t(int32_t)
SELECT COUNT(*) FROM TicketCategories WHERE TicketCategoryID NOT IN (SELECT TicketCategoryID FROM
    AgentTicketCategories WHERE AgentID = ?);

-- kBoxIds "XMLDataClass.BoxIds": int32_t()
SELECT TicketBoxID FROM TicketBoxes;

-- form kMaxLinesForm: MaxLinesForm(int lines = 0 @url:MAXLINES)
-- form kOptionalMaxLines: MaxLinesForm(lines @url:MAXLINES?)
