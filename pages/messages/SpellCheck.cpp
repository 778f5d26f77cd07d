// The spell-check page: a user lexicon built per request from the custom dictionaries, the
// dictionaries under the install folder, then one pass over the text reporting each problem.
#include "pages/messages/SpellCheck.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "db/ODBCQuery.h"
#include "db/Statement.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/XMLDocument.h"
#include "platform/SpellEngine.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

constexpr int kEngineError = 1796;
constexpr int16_t kMinScore = 75;
constexpr int16_t kMaxSuggestions = 4;
// Options switched on for every check, in the engine's order.
constexpr uint32_t kOptions[] = {0x40000, 0x4000, 0x8000, 0x2000, 0x100, 0x800};

[[noreturn]] void Fail(int line, const std::string& message) {
    throw CORVException("SpellCheck", line, kEngineError, message.c_str(), 1, "");
}

std::string Format(const char* format, int code, const std::string& text = "") {
    char buffer[600];
    snprintf(buffer, sizeof buffer, format, code, text.c_str());
    return buffer;
}

std::string ForScript(const std::string& text) {
    CORVString s(text.c_str());
    s.EscapeJavaScript(true);
    return s.str();
}

// The shared words (agent 0) and the agent's own.
const CStatement<std::optional<std::string>(int32_t)> kLexicon{
    "SpellCheck.Lexicon", "SELECT Word FROM CustomDictionary WHERE AgentID IN (0,?)"};

}  // namespace

CSpellCheck::CSpellCheck(CISAPIData* request) : CXMLDataClass(request), m_engine(spell::Engine()) {
    try {
        Open();
    } catch (...) {
        // No session outlives a failed opening.
        if (m_session >= 0) m_engine->CloseSession(m_session);
        m_session = -1;
        throw;
    }
}

CSpellCheck::~CSpellCheck() {
    if (m_session >= 0) m_engine->CloseSession(m_session);
}

void CSpellCheck::Open() {
    const int16_t session = m_engine->OpenSession();
    if (session < 0) Fail(__LINE__, Format("Error (%d) opening spellcheck session", session));
    m_session = session;

    LoadUserLexicon();

    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "InstallPath", folder) != 0)
        Fail(__LINE__, "Error reading InstallPath key from registry");
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    folder += "bin/spellcheck/";
    for (const char* file : {"ssceam.tlx", "ssceam2.clx"}) {
        const std::string path = folder + file;
        const int16_t r = m_engine->OpenLex(m_session, path);
        if (r < 0) Fail(__LINE__, Format("Error (%d) opening dictionary file %s", r, path));
    }
    for (uint32_t option : kOptions) m_engine->SetOption(m_session, option, 1);
}

void CSpellCheck::LoadUserLexicon() {
    m_userLex = m_engine->CreateLex(m_session);
    if (m_userLex < 0) Fail(__LINE__, "Unable to create user lexicon");

    // Lower-cased here rather than in SQL, with the function the look-ups use.
    for (const std::optional<std::string>& word : kLexicon.All(Db(), SessionAgentID()))
        if (word)
            m_engine->AddToLex(m_session, m_userLex, spell::Lower(*word).c_str(),
                               spell::kIgnoreAction);
}

const std::vector<std::string>& CSpellCheck::Suggestions(const std::string& word) {
    auto found = m_suggestions.find(word);
    if (found != m_suggestions.end()) return found->second;

    char buffer[405] = {};
    int16_t scores[kMaxSuggestions] = {};
    const int16_t r = m_engine->Suggest(m_session, word.c_str(), 50, buffer, sizeof buffer, scores,
                                        kMaxSuggestions);
    if (r < 0) Fail(__LINE__, Format("Error (%d) generating suggestions for %s", r, word));
    std::vector<std::string> kept;
    const char* p = buffer;
    for (int i = 0; i < kMaxSuggestions && *p && p < buffer + sizeof buffer; ++i) {
        const std::string suggestion(p, strnlen(p, buffer + sizeof buffer - p));
        if (scores[i] >= kMinScore) kept.push_back(ForScript(suggestion));
        p += suggestion.size() + 1;
    }
    return m_suggestions.emplace(word, std::move(kept)).first->second;
}

int CSpellCheck::Run(PageEntry_t&) {
    std::string text;
    m_request->GetFormString("BODYTEXT", text, false);
    int html = 0;
    m_request->GetFormInt("ishtml", html, true);
    m_engine->SetOption(m_session, spell::kOptHtml, html != 0 ? 1 : 0);

    CXMLDocument& doc = PageDoc();
    int32_t cursor = 0;
    for (;;) {
        char problem[80] = {};
        char other[80] = {};
        const int16_t r = m_engine->CheckString(m_session, text.c_str(), &cursor, problem, other);
        if (r < 0) Fail(__LINE__, Format("Error (%d) during spellcheck", r));
        if (r & spell::kEndOfText) {
            doc.AddElement("Summary", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "WordCount",
                             int(m_engine->CountStringWords(m_session, text.c_str())));
            break;
        }
        const std::string word(problem, strnlen(problem, sizeof problem));
        // An engine that reports an empty problem would never move on.
        if (word.empty() || size_t(cursor) >= text.size())
            Fail(__LINE__, Format("Error (%d) during spellcheck", -1));
        if (r & spell::kMisspelled) {
            char lexOther[80] = {};
            const std::string lower = spell::Lower(word);
            if (m_engine->FindLexWord(m_session, m_userLex, lower.c_str(), lexOther) !=
                spell::kIgnoreAction) {
                const std::vector<std::string>& suggestions = Suggestions(word);
                doc.AddElement("misspelled_word", nullptr, false, true);
                doc.EnterElement();
                doc.SetAttribute(doc.GetCurrent(), "word", ForScript(word));
                for (const std::string& s : suggestions) {
                    doc.AddElement("suggestion", nullptr, false, true);
                    doc.SetAttribute(doc.GetChild(), "word", s);
                }
                doc.LeaveElement();
            }
        } else if (r & spell::kDoubledWord) {
            doc.AddElement("double_word", nullptr, false, true);
            doc.SetAttribute(doc.GetChild(), "word", ForScript(word));
        }
        cursor += int32_t(word.size());
    }
    return 0;
}
