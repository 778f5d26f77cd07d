-- kName "StdRespCategories.Name": std::string(int32_t)
SELECT CategoryName FROM StdResponseCategories WHERE StdResponseCatID=?;

-- kInsert "StdRespCategories.Insert": void(std::string)
INSERT INTO StdResponseCategories (CategoryName) VALUES (?);

-- kRename "StdRespCategories.Rename": void(std::string, int32_t)
UPDATE StdResponseCategories SET CategoryName=? WHERE StdResponseCatID=?;

-- kDelete "StdRespCategories.Delete": void(int32_t)
DELETE FROM StdResponseCategories WHERE StdResponseCatID=?;

-- kOtherNamed "StdRespCategories.OtherNamed": int32_t(int32_t, std::string)
SELECT StdResponseCatID FROM StdResponseCategories WHERE StdResponseCatID<>? AND CategoryName=?;

-- A deleted category's responses are deleted with it or move to "Uncategorized" (0).
-- kDeleteResponses "StdRespCategories.DeleteResponses": void(TIMESTAMP_STRUCT, int32_t, int32_t)
UPDATE StandardResponses SET IsDeleted=1,StdResponseCatID=0,DeletedTime=?,DeletedBy=?
    WHERE StdResponseCatID=?;

-- kUncategorize "StdRespCategories.Uncategorize": void(int32_t)
UPDATE StandardResponses SET StdResponseCatID=0 WHERE StdResponseCatID=?;

-- form kPageForm: PageForm(std::optional<std::string> action @Action|form:Action?,
--     std::optional<int> id @url:selectId|form:selectId?)

-- form kSelectionForm: SelectionForm(int id = 0 @selectId)
-- form kNameField: NameField(std::string name @name fits StdResponseCategories.CategoryName "Name")

-- What becomes of the category's responses: a plain form's choice, else the XML form's.
-- form kOptionForm: OptionForm(std::optional<std::string> formOption @form:opt?)
-- form kXmlOptionForm: XmlOptionForm(std::string option @opt)
