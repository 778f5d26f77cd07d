-- The shared words (agent 0) and the agent's own.
-- kLexicon "SpellCheck.Lexicon": std::optional<std::string>(int32_t)
SELECT Word FROM CustomDictionary WHERE AgentID IN (0,?);
