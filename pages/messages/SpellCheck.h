// CSpellCheck: the page "spellcheck" checks a message text and answers with its misspelled
// words (with suggestions), doubled words and the word count. Each page object holds one
// engine session with a user lexicon of the agent's and the shared custom words; the form's
// optional "TicketID" adds the names of that ticket's contacts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/framework/XMLDataClass.h"

namespace spell {
class ISpellEngine;
}

class CSpellCheck : public CXMLDataClass {
public:
    // Opens the engine session and loads the lexicons; throws kErrSpellCheck on an engine failure.
    explicit CSpellCheck(CISAPIData* request);
    ~CSpellCheck() override;

    int Run(PageEntry_t& entry) override;

private:
    void Open();
    void LoadUserLexicon();
    // The names a message is written around are no spelling mistakes: the agent's own and, for
    // a message of a ticket he may read, those of the ticket's contacts with their addresses.
    void AcceptNames(int ticketId);
    const std::vector<std::string>& Suggestions(const std::string& word);

    std::shared_ptr<spell::ISpellEngine> m_engine;
    int16_t m_session = -1;
    int16_t m_userLex = -1;
    // Suggestions per word as reported, so each distinct word is sent to the suggester once.
    std::map<std::string, std::vector<std::string>> m_suggestions;
};
