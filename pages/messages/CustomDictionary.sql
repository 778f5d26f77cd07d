-- row WordRow(int32_t id = 0, std::string word)
-- kWords "CustomDictionary.Words": WordRow(int32_t)
SELECT CustomDictionaryID, Word FROM CustomDictionary WHERE AgentID=?;

-- kWordId "CustomDictionary.WordId": int32_t(int32_t, std::string)
SELECT CustomDictionaryID FROM CustomDictionary WHERE AgentID=? AND Word=?;

-- kAddWord "CustomDictionary.AddWord": void(int32_t, std::string)
INSERT INTO CustomDictionary (AgentID,Word) VALUES (?,?);

-- The posted entries go in batches, and only those of the page's dictionary.
-- kDeleteWords "CustomDictionary.DeleteWords": void(int32_t, IdSpan)
-- fill ids: ?
DELETE FROM CustomDictionary WHERE AgentID=? AND CustomDictionaryID IN ({ids});

-- form kDeleteForm: DeleteForm(std::vector<int> ids @selectID)
-- form kWordField: WordField(std::string word @WORD fits CustomDictionary.Word "New word")
