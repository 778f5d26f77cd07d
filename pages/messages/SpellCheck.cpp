// The spell-check page: a user lexicon built per request from the custom dictionaries and the
// names the message is written around, the dictionaries under the install folder, then one pass
// over the text reporting each problem.
#include "pages/messages/SpellCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "db/Statement.h"
#include "domain/Ticket.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/messages/SpellCheck.sql.h"
#include "platform/SpellEngine.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"

namespace {

// The constructor opens an engine session, fills a user lexicon from the database and opens two
// dictionary files, so a finished object is ready to check. Run then sets the HTML option, adds
// the names around the message to the same lexicon and walks through the text, sharing a cursor
// with the engine. Words are lower-cased both when they enter the lexicon and when Run looks them
// up, and the two sides must stay alike. Negative engine results that are tested become exceptions
// through Fail.
constexpr int16_t kMinScore = 75;
// Sizes the score array and bounds the loop over the suggestions, so the two cannot drift apart.
constexpr int16_t kMaxSuggestions = 4;
// The engine writes a problem word (and its other word) into 80 bytes, and its suggestions,
// NUL-separated, into the list buffer.
using WordBuffer = std::array<char, 80>;
using SuggestionBuffer = std::array<char, 405>;
// Options switched on for every check, in the engine's order.
constexpr uint32_t kOptions[] = {0x40000, 0x4000, 0x8000, 0x2000, 0x100, 0x800};

[[noreturn]] void Fail(const std::string& message) {
    ORV_THROW(kErrSpellCheck, message.c_str(), 1, "");
}

// The format must take the code first, as %d. A text is optional, and a format without %s leaves
// that argument unread.
std::string Format(const char* format, int code, const std::string& text = "") {
    CORVString message;
    message.Format(format, code, text.c_str());
    return message.str();
}

// Stops at the first NUL or after room bytes, so a buffer filled to its last byte without a
// terminator is still read within its bounds.
std::string Word(const char* bytes, size_t room) {
    return std::string(bytes, strnlen(bytes, room));
}

std::string ForScript(const std::string& text) {
    CORVString s(text.c_str());
    s.EscapeJavaScript(true);
    return s.str();
}

}  // namespace

CSpellCheck::CSpellCheck(CISAPIData* request) : CXMLDataClass(request), m_engine(spell::Engine()) {
    // The destructor does not run for an object whose constructor throws, so a session that Open
    // has started must be closed here.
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
    if (session < 0) Fail(Format("Error (%d) opening spellcheck session", session));
    // Stored before the steps that can throw, because the constructor's handler closes what
    // m_session holds.
    m_session = session;

    LoadUserLexicon();

    std::string folder;
    if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "InstallPath", folder) != 0)
        Fail("Error reading InstallPath key from registry");
    // Adds a separator only where one is missing, and accepts either kind: "C:\App" becomes
    // "C:\App/" and "C:\App\" stays as it is.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    folder += "bin/spellcheck/";
    for (const char* file : {"ssceam.tlx", "ssceam2.clx"}) {
        const std::string path = folder + file;
        const int16_t r = m_engine->OpenLex(m_session, path);
        // The answer names the dictionary, never the server's folders.
        if (r < 0) Fail(Format("Error (%d) opening dictionary file %s", r, file));
    }
    // The HTML option is left to Run, since it depends on the posted form.
    for (uint32_t option : kOptions) m_engine->SetOption(m_session, option, 1);
}

void CSpellCheck::LoadUserLexicon() {
    // Entries get kIgnoreAction, the answer Run compares with to drop a reported word. Custom
    // words that are NULL are skipped.
    m_userLex = m_engine->CreateLex(m_session);
    if (m_userLex < 0) Fail("Unable to create user lexicon");

    // Lower-cased here rather than in SQL, with the function the look-ups use.
    for (const std::optional<std::string>& word : kLexicon.All(Db(), SessionAgentID()))
        if (word)
            m_engine->AddToLex(m_session, m_userLex, Utf8Lower(*word).c_str(),
                               spell::kIgnoreAction);
}

const std::vector<std::string>& CSpellCheck::Suggestions(const std::string& word) {
    // The returned reference stays valid while further words are added, as a std::map does not
    // move its elements. The key keeps its case, so "Teh" and "teh" are asked for separately.
    auto found = m_suggestions.find(word);
    if (found != m_suggestions.end()) return found->second;

    SuggestionBuffer buffer{};
    std::array<int16_t, kMaxSuggestions> scores{};
    const int16_t r =
        m_engine->Suggest(m_session, word.c_str(), 50, buffer.data(),
                          static_cast<int16_t>(buffer.size()), scores.data(), kMaxSuggestions);
    if (r < 0) Fail(Format("Error (%d) generating suggestions for %s", r, word));
    std::vector<std::string> kept;
    const char* p = buffer.data();
    const char* const end = buffer.data() + buffer.size();
    // p must move on for a dropped suggestion too, so that it stays in step with scores[i]. With
    // "the", "ten" and scores 90 and 60, "the" is kept, p moves 4 bytes, "ten" falls below 75, p
    // moves 4 more and the NUL of the zero-filled buffer ends the loop.
    for (int i = 0; i < kMaxSuggestions && p < end && *p; ++i) {
        const std::string suggestion = Word(p, end - p);
        // Kept already escaped for script, so Run writes suggestions without calling ForScript
        // again.
        if (scores[i] >= kMinScore) kept.push_back(ForScript(suggestion));
        p += suggestion.size() + 1;
    }
    return m_suggestions.emplace(word, std::move(kept)).first->second;
}

void CSpellCheck::AcceptNames(int ticketId) {
    std::vector<std::string> texts;
    std::string own;
    if (GetAgentName(SessionAgentID(), own)) texts.push_back(own);
    if (ticketId > 0) {
        // Read access is required before the contacts are queried, so their names cannot be
        // learned from which words pass the check.
        domain::CTicket(Actor(), ticketId).RequireRead(true);
        for (const NameAddressRow& contact : kTicketContacts.All(Db(), ticketId)) {
            texts.push_back(contact.name.value_or(""));
            // Each part of an address is a word of its own: "farid" of farid.haddad@...
            std::string address = contact.address.value_or("");
            std::replace(address.begin(), address.end(), '@', ' ');
            texts.push_back(address);
        }
    }
    const auto accept = [this](const std::string& text) {
        for (const std::string& word : spell::Words(text))
            m_engine->AddToLex(m_session, m_userLex, Utf8Lower(word).c_str(), spell::kIgnoreAction);
    };
    // "Haddad" alone is as much the name as "O'Brien-Haddad".
    for (std::string text : texts) {
        accept(text);
        // text is a copy made for this second pass. The hyphenated form has been accepted by now,
        // and its parts follow.
        std::replace(text.begin(), text.end(), '-', ' ');
        accept(text);
    }
}

int CSpellCheck::Run(PageEntry_t&) {
    const CheckForm form = kCheckForm.Read(*m_request);
    const std::string& text = form.text;
    // Set in both directions and before the first CheckString, since the option holds for the
    // session.
    m_engine->SetOption(m_session, spell::kOptHtml, form.html != 0 ? 1 : 0);
    AcceptNames(form.ticketId);

    CXMLDocument& doc = PageDoc();
    // A byte offset that the engine moves to the problem it reports. In "a teh cat" it stands at 2
    // for "teh", and adding the 3 bytes of the word lets the next call resume at 5.
    int32_t cursor = 0;
    for (;;) {
        WordBuffer problem{}, other{};
        const int16_t r =
            m_engine->CheckString(m_session, text.c_str(), &cursor, problem.data(), other.data());
        // Tested before the flags, because a negative number has high bits set and could pass for
        // one of them.
        if (r < 0) Fail(Format("Error (%d) during spellcheck", r));
        if (r & spell::kEndOfText) {
            CXMLChild(doc, "Summary")
                .Attr("WordCount", int(m_engine->CountStringWords(m_session, text.c_str())));
            break;
        }
        const std::string word = Word(problem.data(), problem.size());
        // An engine that reports an empty problem would never move on.
        if (word.empty() || size_t(cursor) >= text.size())
            Fail(Format("Error (%d) during spellcheck", -1));
        if (r & spell::kMisspelled) {
            WordBuffer lexOther{};
            const std::string lower = Utf8Lower(word);
            // The engine can report a word that the user lexicon holds in lower case, such as
            // "Haddad" for "haddad". Such a report is dropped here, and suggestions are asked for
            // only when the word remains a mistake.
            if (m_engine->FindLexWord(m_session, m_userLex, lower.c_str(), lexOther.data()) !=
                spell::kIgnoreAction) {
                const std::vector<std::string>& suggestions = Suggestions(word);
                CXMLScope misspelled(doc, "misspelled_word");
                misspelled.Attr("word", ForScript(word));
                for (const std::string& s : suggestions)
                    CXMLChild(doc, "suggestion").Attr("word", s);
            }
        } else if (r & spell::kDoubledWord) {
            CXMLChild(doc, "double_word").Attr("word", ForScript(word));
        }
        // Also reached for dropped words; without this step the next call would start at the same
        // word again.
        cursor += int32_t(word.size());
    }
    return 0;
}
