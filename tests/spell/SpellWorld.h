// Shared set-up of the spell tests: a page world with the install folder configured and a
// scripted engine that records its calls, for the page rules the real dictionary cannot pin.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/Registry.h"
#include "platform/SpellEngine.h"
#include "tests/framework/FrameworkFixture.h"

// Posts a URL-encoded form to path.
inline void BeginForm(PageWorld& w, const std::string& path, const std::string& form) {
    w.http = std::make_unique<FakeRequest>();
    w.http->path = path;
    w.http->method = "POST";
    w.http->body = form;
    w.http->vars["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    w.request.Init(w.http->Prepare());
    w.request.m_agentSession = &w.agent;
}

// Reports the problems it was given, in order, then the end of the text.
class CScriptedSpellEngine : public spell::ISpellEngine {
public:
    struct Problem {
        int32_t offset;
        std::string word;
        int16_t bits;
    };
    std::vector<Problem> problems;
    std::map<std::string, std::vector<std::pair<std::string, int16_t>>> suggestions;
    std::vector<std::string> lexicon, opened, suggested;
    std::map<uint32_t, uint32_t> options;
    int16_t openResult = 1, lexResult = 1, openLexResult = 0, checkResult = 0, suggestResult = 0;
    int32_t wordCount = 0;
    int openSessions = 0;

    int16_t OpenSession() override {
        if (openResult >= 0) ++openSessions;
        return openResult;
    }
    int16_t CreateLex(int16_t) override { return lexResult; }
    int16_t AddToLex(int16_t, int16_t, const char* word, int16_t) override {
        lexicon.push_back(word);
        return 0;
    }
    int16_t OpenLex(int16_t, const std::string& path) override {
        opened.push_back(path);
        return openLexResult;
    }
    int16_t SetOption(int16_t, uint32_t option, uint32_t value) override {
        options[option] = value;
        return 0;
    }
    int16_t CheckString(int16_t, const char*, int32_t* cursor, char* problem, char*) override {
        if (checkResult < 0) return checkResult;
        for (const Problem& p : problems)
            if (p.offset >= *cursor) {
                *cursor = p.offset;
                snprintf(problem, 80, "%s", p.word.c_str());
                return p.bits;
            }
        return spell::kEndOfText;
    }
    int16_t FindLexWord(int16_t, int16_t, const char* word, char*) override {
        for (const std::string& w : lexicon)
            if (w == word) return spell::kIgnoreAction;
        return 0;
    }
    int16_t Suggest(int16_t, const char* word, int16_t, char* buffer, int16_t size, int16_t* scores,
                    int16_t maxCount) override {
        suggested.push_back(word);
        if (suggestResult < 0) return suggestResult;
        int16_t n = 0;
        char* p = buffer;
        for (const auto& [text, score] : suggestions[word]) {
            if (n == maxCount || p + text.size() + 2 > buffer + size) break;
            memcpy(p, text.c_str(), text.size() + 1);
            p += text.size() + 1;
            scores[n++] = score;
        }
        *p = 0;
        return n;
    }
    int32_t CountStringWords(int16_t, const char*) override { return wordCount; }
    int16_t CloseSession(int16_t) override {
        --openSessions;
        return 0;
    }
};

// Points the product's install folder at a temporary folder and restores the real engine after.
class SpellWorld {
public:
    explicit SpellWorld(CTestDb::Kind kind = CTestDb::Kind::SQLite) : w(kind) {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "InstallPath", "/srv/orv");
    }
    ~SpellWorld() { spell::SetEngine(nullptr); }
    PageWorld w;
};
