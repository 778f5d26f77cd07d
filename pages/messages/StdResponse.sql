-- row OwnerRow(int32_t author = 0, int32_t category = 0)
-- kOwner "StdResponse.Owner": OwnerRow(int32_t)
SELECT AgentID, StdResponseCatID FROM StandardResponses WHERE StandardResponseID=?;

-- kInsert "StdResponse.Insert": void(std::string, int32_t, std::string, int32_t, TIMESTAMP_STRUCT, std::string, TIMESTAMP_STRUCT, int32_t, bool, std::string)
INSERT INTO StandardResponses (Subject,StdResponseCatID,StandardResponse,IsApproved,AgentID,DateCreated,IsDeleted,DeletedTime,DeletedBy,Note,DateModified,ModifiedBy,UseKeywords,Keywords)
    VALUES (?,?,?,1,?,?,0,NULL,0,?,?,?,?,?);

-- kFavorite "StdResponse.Favorite": int32_t(int32_t, int32_t)
SELECT StandardResponseID FROM StdResponseFavorites WHERE StandardResponseID = ? AND AgentID = ?;

-- kAddFavorite "StdResponse.AddFavorite": void(int32_t, int32_t)
INSERT INTO StdResponseFavorites (StandardResponseID,AgentID) VALUES (?,?);

-- kRemoveFavorite "StdResponse.RemoveFavorite": void(int32_t, int32_t)
DELETE FROM StdResponseFavorites WHERE StandardResponseID = ? AND AgentID = ?;

-- kUpdate "StdResponse.Update": void(std::string, int32_t, std::string, std::string, TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE StandardResponses
    SET Subject=?,StdResponseCatID=?,StandardResponse=?,Note=?, DateModified=?, ModifiedBy=?
    WHERE StandardResponseID=?;

-- kUpdateWithKeywords "StdResponse.UpdateWithKeywords": void(std::string, int32_t, std::string, std::string, TIMESTAMP_STRUCT, int32_t, bool, std::string, int32_t)
UPDATE StandardResponses
    SET Subject=?,StdResponseCatID=?,StandardResponse=?,Note=?, DateModified=?, ModifiedBy=?, UseKeywords=?, Keywords=?
    WHERE StandardResponseID=?;

-- kUnlinkAttachment "StdResponse.UnlinkAttachment": void(int32_t, int32_t)
DELETE FROM StdResponseAttachments WHERE StandardResponseID=? AND AttachmentID=?;

-- kLinkAttachment "StdResponse.LinkAttachment": void(int32_t, int32_t)
INSERT INTO StdResponseAttachments (StandardResponseID,AttachmentID) VALUES (?,?);

-- kAddUsage "StdResponse.AddUsage": void(int32_t, int32_t, TIMESTAMP_STRUCT)
INSERT INTO StandardResponseUsage (StandardResponseID,AgentID,DateUsed) VALUES (?,?,?);

-- kMessageTicket "StdResponse.MessageTicket": std::optional<int32_t>(int32_t)
SELECT TicketID FROM OutboundMessages WHERE OutboundMessageID=?;

-- kDelete "StdResponse.Delete": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE StandardResponses SET DeletedTime=?, DeletedBy=?, IsDeleted=1 WHERE StandardResponseID=?;

-- Automatic replies that used the response are switched off with it.
-- kStopRuleReplies "StdResponse.StopRuleReplies": void(int32_t)
UPDATE RoutingRules SET AutoReplyEnable=0,AutoReplyWithStdResponse=0
    WHERE AutoReplyWithStdResponse=?;

-- kStopBoxReplies "StdResponse.StopBoxReplies": void(int32_t)
UPDATE TicketBoxes SET AutoReplyEnable=0,AutoReplyWithStdResponse=0 WHERE AutoReplyWithStdResponse=?;

-- kCategoryOf "StdResponse.CategoryOf": int32_t(int32_t)
SELECT TOP 1 StdResponseCatID FROM StandardResponses WHERE StandardResponseID = ?;

-- kFirstInCategory "StdResponse.FirstInCategory": int32_t(int32_t)
SELECT TOP 1 StandardResponseID FROM StandardResponses WHERE StdResponseCatID = ? AND IsDeleted = 0
    ORDER BY Subject;

-- The widths of Subject and Keywords: a longer text is refused.
-- form kResponseForm: ResponseForm(int category = 0 @form:CATEGORYID,
--     std::string subject @form:SUBJECT fits StandardResponses.Subject "Subject", std::string body @form:BODY,
--     std::string note @form:NOTES, std::string keywords @form:keywords? fits StandardResponses.Keywords "Keywords")

-- The response lists.
-- kFavoritesList "StdResponse.Favorites": CStdResponse::ListRow by name(int32_t)
SELECT StandardResponses.StandardResponseID, Subject, DateModified AS Changed, StandardResponse AS Body
    FROM StdResponseFavorites
    INNER JOIN StandardResponses ON StdResponseFavorites.StandardResponseID = StandardResponses.StandardResponseID
    WHERE StdResponseFavorites.AgentID = ? AND StandardResponses.IsDeleted = 0 ORDER BY Subject;

-- kMostUsedList "StdResponse.MostUsed": CStdResponse::ListRow by name(int32_t)
SELECT TOP 25 COUNT(*) AS Uses, StandardResponses.StandardResponseID, Subject, DateModified AS Changed,
    CAST(StandardResponses.StandardResponse as varchar(4000)) AS Body
    FROM StandardResponseUsage
    INNER JOIN StandardResponses on StandardResponseUsage.StandardResponseID = StandardResponses.StandardResponseID
    WHERE StandardResponseUsage.AgentID = ? AND StandardResponses.IsDeleted = 0
    GROUP BY StandardResponses.StandardResponseID, StandardResponses.Subject, StandardResponses.DateModified,
    CAST(StandardResponses.StandardResponse as varchar(4000)) ORDER BY 1 DESC;

-- kByCategoryNameList "StdResponse.ByCategoryName": CStdResponse::ListRow by name(std::string)
SELECT StandardResponses.StandardResponseID, Subject, DateModified AS Changed, StandardResponse AS Body
    FROM StandardResponses
    INNER JOIN StdResponseCategories ON StandardResponses.StdResponseCatID = StdResponseCategories.StdResponseCatID
    WHERE StdResponseCategories.CategoryName = ? AND StandardResponses.IsDeleted = 0 ORDER BY Subject;

-- Every live response an agent may use, by category: others' drafts only for those who manage
-- all (the last parameter 0).
-- kAllList "StdResponse.All": CStdResponse::ListRow by name(int32_t, int32_t)
SELECT StandardResponses.StandardResponseID,
    COALESCE(StdResponseCategories.CategoryName, CASE StandardResponses.StdResponseCatID
        WHEN 0 THEN 'Uncategorized' WHEN 1 THEN 'Drafts' ELSE '' END) AS CategoryName,
    Subject, DateModified AS Changed
    FROM StandardResponses
    LEFT JOIN StdResponseCategories ON StandardResponses.StdResponseCatID = StdResponseCategories.StdResponseCatID
    WHERE StandardResponses.IsDeleted = 0
    AND (StandardResponses.StdResponseCatID <> 1 OR StandardResponses.AgentID = ? OR ? = 0)
    ORDER BY 2, Subject;

-- kCategoryList "StdResponse.Category": CStdResponse::ListRow by name(int32_t)
SELECT StandardResponseID, Subject, DateModified AS Changed FROM StandardResponses
    WHERE StdResponseCatID = ? AND IsDeleted = 0 ORDER BY Subject;

-- Each search condition comes with a flag: a condition whose flag is 0 holds for every row, so
-- only the fields the agent filled in narrow the search. The built-in categories
-- "Uncategorized" (0) and "Drafts" (1) have no row of their own: an inner join would never find
-- their responses.
-- kSearch "StdResponse.Search": CStdResponse::ListRow by name(std::string, int32_t, std::string, int32_t, std::string, int32_t, int32_t, int32_t)
SELECT StandardResponses.StandardResponseID,
    COALESCE(StdResponseCategories.CategoryName, CASE StandardResponses.StdResponseCatID
        WHEN 0 THEN 'Uncategorized' WHEN 1 THEN 'Drafts' ELSE '' END) AS CategoryName,
    Subject, DateCreated AS Changed
    FROM StandardResponses
    LEFT JOIN StdResponseCategories ON StandardResponses.StdResponseCatID = StdResponseCategories.StdResponseCatID
    WHERE (Subject LIKE ? OR ? = 0) AND (StandardResponse LIKE ? OR ? = 0) AND (Note LIKE ? OR ? = 0)
    AND (StandardResponses.StdResponseCatID <> 1 OR StandardResponses.AgentID = ? OR ? = 0);

-- kLoad "StdResponse.Load": CStdResponse::Response(int32_t)
SELECT StandardResponseID,Subject,StdResponseCatID,StandardResponse,AgentID,DateCreated,IsDeleted,
    Note,DateModified,ModifiedBy,UseKeywords,Keywords FROM StandardResponses WHERE StandardResponseID=?;

-- form kKeywordsSwitch: KeywordsSwitch(std::optional<std::string> useKeywords @form:chkKeywords?)

-- A response put into a message being written.
-- form kInsertSwitch: InsertSwitch(std::optional<int> responseId @url:InsertResponse?)
-- form kInsertForm: InsertForm(int messageId = 0 @url:MESSAGE)

-- form kUsedSwitch: UsedSwitch(std::optional<std::string> used @url:UsedResponse?)

-- The URL's values win over the form's (the edit form posts its id in both).
-- form kPageForm: PageForm(int id = 0 @url:ID|form:ID?, std::optional<int> category @url:CATEGORYID?,
--     std::string action @url:ACTION|form:ACTION?)

-- A save names the category in its form; a page shown names it in the URL, if at all.
-- form kFormCategoryForm: CategoryForm(int category = 0 @form:CATEGORYID)
-- form kUrlCategoryForm: CategoryForm(category @url:CATEGORYID?)

-- form kListForm: ListForm(int selector = 0 @url:ID)

-- form kSearchForm: SearchForm(int exact = 0 @form:optSubject?, std::string subject @form:txtSubject?,
--     std::string content @form:txtContent?, std::string note @form:txtNote?)

-- form kShowForm: ShowForm(std::optional<int> category @url:category?)

-- form kKeptForm: KeptForm(std::vector<int> ids @form:SAVEDATTACHMENT)
