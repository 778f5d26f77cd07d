// The spelling engine the spell-check page drives: sessions, in-memory user lexicons, dictionary
// files, string checking and suggestions. Results are 16-bit; negative means an error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace spell {

// Result bits of CheckString.
constexpr int16_t kMisspelled = 0x1;
constexpr int16_t kEndOfText = 0x40;
constexpr int16_t kDoubledWord = 0x80;
// Lexicon action and FindLexWord answer for an ignored (accepted) word.
constexpr int16_t kIgnoreAction = 105;
constexpr uint32_t kOptHtml = 0x200000;

// Lower case used both for stored custom words and for look-ups, so the two always agree.
// Handles ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; other bytes pass unchanged.
std::string Lower(const std::string& utf8);
// The words of a plain text as the checker finds them (an address or a link is one word).
std::vector<std::string> Words(const std::string& text);

class ISpellEngine {
public:
    virtual ~ISpellEngine() = default;
    virtual int16_t OpenSession() = 0;
    virtual int16_t CreateLex(int16_t session) = 0;
    virtual int16_t AddToLex(int16_t session, int16_t lex, const char* word, int16_t action) = 0;
    virtual int16_t OpenLex(int16_t session, const std::string& path) = 0;
    virtual int16_t SetOption(int16_t session, uint32_t option, uint32_t value) = 0;
    // Scans text from *cursor; on a problem *cursor is its byte offset and problem (80 bytes)
    // holds its exact bytes.
    virtual int16_t CheckString(int16_t session, const char* text, int32_t* cursor, char* problem,
                                char* other) = 0;
    virtual int16_t FindLexWord(int16_t session, int16_t lex, const char* word, char* other) = 0;
    // Up to maxCount NUL-separated suggestions (ended by an empty string), a score each.
    virtual int16_t Suggest(int16_t session, const char* word, int16_t depth, char* buffer,
                            int16_t size, int16_t* scores, int16_t maxCount) = 0;
    virtual int32_t CountStringWords(int16_t session, const char* text) = 0;
    virtual int16_t CloseSession(int16_t session) = 0;
};

// The engine pages use: the Hunspell backend unless a test installed another.
std::shared_ptr<ISpellEngine> Engine();
void SetEngine(std::shared_ptr<ISpellEngine> engine);
std::shared_ptr<ISpellEngine> MakeHunspellEngine();

}  // namespace spell
