// The spelling engine on Hunspell: one shared dictionary loaded once, per-session user lexicons
// and options, and a tokenizer that keeps byte offsets into the caller's text.
//
// Tokenizer policy: words are runs of letters, digits, apostrophes and non-ASCII bytes; hyphens
// split words. Words holding digits, all-capital words, and whitespace-separated chunks holding
// "@" or "://" (or starting "www.") are counted but never checked. In HTML mode tags, comments,
// entities and script/style content are skipped. A word equal (ignoring case) to the word before
// it is reported as doubled.
//
// A dictionary judges only words of the writing systems (scripts) its own words are written in: a
// word holding a letter of any other script is counted but never checked, so a sentence in a
// language no installed dictionary covers is not a list of unknown words.
#include <strings.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <fstream>
#include <hunspell/hunspell.hxx>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/BaseUtils.h"
#include "foundation/Registry.h"
#include "platform/SpellEngine.h"

namespace spell {
namespace {

constexpr size_t kMaxWord = 79;

// The code point of the UTF-8 sequence at s[i] and its length; four-byte and broken sequences
// come back as their first byte alone.
std::pair<uint32_t, size_t> CodePointAt(const std::string& s, size_t i) {
    const unsigned char c = s[i];
    if (c < 0x80) return {c, 1};
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) return {((c & 0x1F) << 6) | (s[i + 1] & 0x3F), 2};
    if ((c & 0xF0) == 0xE0 && i + 2 < s.size())
        return {((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), 3};
    return {c, 1};
}

// The letters of each script a dictionary may be written in. Code points outside the table
// (digits, punctuation, symbols, combining marks) belong to no script and never decide.
struct ScriptRange {
    uint32_t first, last;
    int script;
};
enum Script : int {
    kNoScript,
    kLatin,
    kGreek,
    kCyrillic,
    kArmenian,
    kHebrew,
    kArabic,
    kIndic,
    kThai,
    kLao,
    kTibetan,
    kGeorgian,
    kHangul,
    kKana,
    kHan,
    kEthiopic,
    kOther
};
constexpr ScriptRange kScripts[] = {
    {'A', 'Z', kLatin},          {'a', 'z', kLatin},          {0xAA, 0xAA, kLatin},
    {0xBA, 0xBA, kLatin},        {0xC0, 0xD6, kLatin},        {0xD8, 0xF6, kLatin},
    {0xF8, 0x2AF, kLatin},       {0x1E00, 0x1EFF, kLatin},    {0x370, 0x3FF, kGreek},
    {0x1F00, 0x1FFF, kGreek},    {0x400, 0x52F, kCyrillic},   {0x1C80, 0x1C8F, kCyrillic},
    {0x530, 0x58F, kArmenian},   {0x590, 0x5FF, kHebrew},     {0x600, 0x6FF, kArabic},
    {0x750, 0x77F, kArabic},     {0x8A0, 0x8FF, kArabic},     {0x900, 0xDFF, kIndic},
    {0xE00, 0xE7F, kThai},       {0xE80, 0xEFF, kLao},        {0xF00, 0xFFF, kTibetan},
    {0x1000, 0x109F, kOther},    {0x10A0, 0x10FF, kGeorgian}, {0x1100, 0x11FF, kHangul},
    {0x1200, 0x139F, kEthiopic}, {0x13A0, 0x1CFF, kOther},    {0x2D00, 0x2D2F, kGeorgian},
    {0x3040, 0x30FF, kKana},     {0x3400, 0x4DBF, kHan},      {0x4E00, 0x9FFF, kHan},
    {0xA000, 0xA4CF, kOther},    {0xAC00, 0xD7AF, kHangul},   {0xF900, 0xFAFF, kHan},
};

int ScriptOf(uint32_t cp) {
    for (const ScriptRange& r : kScripts)
        if (cp >= r.first && cp <= r.last) return r.script;
    return kNoScript;
}

using ScriptSet = std::bitset<kOther + 1>;

// The scripts of the letters of text.
ScriptSet ScriptsOf(const std::string& text) {
    ScriptSet scripts;
    for (size_t i = 0; i < text.size();) {
        const auto [cp, length] = CodePointAt(text, i);
        scripts.set(ScriptOf(cp));
        i += length;
    }
    scripts.reset(kNoScript);
    return scripts;
}

struct Token {
    size_t start, length;
    bool checkable;
};

bool WordByte(unsigned char c) {
    return std::isalnum(c) || c == '\'' || c >= 0x80;
}

bool StartsNoCase(const char* p, const char* prefix) {
    return strncasecmp(p, prefix, strlen(prefix)) == 0;
}

// Skips markup at i in HTML mode; returns the index after it, or i when there is none.
size_t SkipMarkup(const std::string& t, size_t i) {
    if (t[i] == '&') {
        size_t j = i + 1;
        while (j < t.size() && j - i < 12 && (std::isalnum((unsigned char)t[j]) || t[j] == '#'))
            ++j;
        return (j < t.size() && t[j] == ';' && j > i + 1) ? j + 1 : i;
    }
    if (t[i] != '<') return i;
    if (t.compare(i, 4, "<!--") == 0) {
        const size_t e = t.find("-->", i + 4);
        return e == std::string::npos ? t.size() : e + 3;
    }
    const size_t e = t.find('>', i);
    if (e == std::string::npos) return t.size();
    for (const char* raw : {"script", "style"}) {
        if (StartsNoCase(t.c_str() + i + 1, raw)) {
            const std::string close = std::string("</") + raw;
            size_t c = e;
            while ((c = t.find("</", c)) != std::string::npos &&
                   !StartsNoCase(t.c_str() + c, close.c_str()))
                c += 2;
            if (c == std::string::npos) return t.size();
            const size_t ce = t.find('>', c);
            return ce == std::string::npos ? t.size() : ce + 1;
        }
    }
    return e + 1;
}

std::vector<Token> Tokenize(const std::string& t, bool html) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < t.size()) {
        if (html) {
            const size_t j = SkipMarkup(t, i);
            if (j != i) {
                i = j;
                continue;
            }
        }
        const unsigned char c = t[i];
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // A whitespace-delimited chunk that looks like an address or URL is one unchecked word.
        size_t chunkEnd = i;
        while (chunkEnd < t.size() && !std::isspace((unsigned char)t[chunkEnd]) &&
               !(html && (t[chunkEnd] == '<')))
            ++chunkEnd;
        const std::string chunk = t.substr(i, chunkEnd - i);
        if (chunk.find('@') != std::string::npos || chunk.find("://") != std::string::npos ||
            StartsNoCase(chunk.c_str(), "www.")) {
            out.push_back({i, chunk.size(), false});
            i = chunkEnd;
            continue;
        }
        if (!WordByte(c) || c == '\'') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < t.size() && WordByte((unsigned char)t[j])) ++j;
        // Apostrophes belong to a word only inside it.
        while (j > i + 1 && t[j - 1] == '\'') --j;
        bool digits = false, lower = false, letters = 0;
        for (size_t k = i; k < j; ++k) {
            const unsigned char b = t[k];
            if (std::isdigit(b)) digits = true;
            if (std::islower(b) || b >= 0x80) lower = true;
            if (std::isalpha(b)) letters = true;
        }
        const bool allCaps = letters && !lower && j - i > 1;
        out.push_back({i, j - i, !digits && !allCaps && j - i <= kMaxWord});
        i = j;
    }
    return out;
}

// Edit distance with adjacent transpositions, ignoring case.
int Distance(const std::string& a0, const std::string& b0) {
    const std::string a = Lower(a0), b = Lower(b0);
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = int(i);
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = int(j);
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The dictionary is loaded once and shared; Hunspell is not documented as thread-safe.
class SharedDictionary {
public:
    static SharedDictionary& Instance() {
        static SharedDictionary d;
        return d;
    }
    // 0 loaded, negative when the files are missing or not UTF-8.
    int16_t Load() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_hunspell) return 0;
        std::string folder, language;
        if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SpellDictionaryFolder", folder) !=
                0 ||
            folder.empty())
            folder = "/usr/share/hunspell";
        if (RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SpellLanguage", language) != 0 ||
            language.empty())
            language = "en_US";
        const std::string aff = folder + "/" + language + ".aff",
                          dic = folder + "/" + language + ".dic";
        if (!std::ifstream(aff) || !std::ifstream(dic)) return -2;
        auto h = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
        if (h->get_dict_encoding() != "UTF-8") return -3;
        m_hunspell = std::move(h);
        m_scripts = DictionaryScripts(dic);
        return 0;
    }
    // The scripts the dictionary's words are written in.
    ScriptSet Scripts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_scripts;
    }
    bool Spell(const std::string& word) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hunspell && m_hunspell->spell(word);
    }
    std::vector<std::string> Suggest(const std::string& word) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hunspell) return {};
        return m_hunspell->suggest(word);
    }

private:
    // Each line of a word list is a word, followed by its flags after a '/'.
    static ScriptSet DictionaryScripts(const std::string& path) {
        ScriptSet scripts;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) scripts |= ScriptsOf(line.substr(0, line.find('/')));
        return scripts;
    }

    std::mutex m_mutex;
    std::unique_ptr<Hunspell> m_hunspell;
    ScriptSet m_scripts;
};

struct Session {
    bool html = false;
    bool dictionary = false;
    std::unordered_set<std::string> extraWords;  // from the second (word list) dictionary
    ScriptSet scripts;                           // those of both dictionaries
    std::map<int16_t, std::unordered_set<std::string>> lexicons;
};

class HunspellEngine : public ISpellEngine {
public:
    int16_t OpenSession() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int16_t id = 1; id < 0x7fff; ++id) {
            const int16_t candidate = int16_t((m_next + id) % 0x7fff);
            if (candidate > 0 && !m_sessions.count(candidate)) {
                m_sessions[candidate] = std::make_shared<Session>();
                m_next = candidate;
                return candidate;
            }
        }
        return -1;
    }
    int16_t CreateLex(int16_t session) override {
        auto s = Find(session);
        if (!s) return -1;
        const int16_t id = int16_t(s->lexicons.size() + 1);
        s->lexicons[id];
        return id;
    }
    int16_t AddToLex(int16_t session, int16_t lex, const char* word, int16_t) override {
        auto s = Find(session);
        if (!s || !s->lexicons.count(lex) || !word) return -1;
        s->lexicons[lex].insert(Lower(word));
        return 0;
    }
    int16_t OpenLex(int16_t session, const std::string& path) override {
        auto s = Find(session);
        if (!s) return -1;
        const bool main = path.size() >= 4 && path.compare(path.size() - 4, 4, ".tlx") == 0;
        if (main) {
            const int16_t r = SharedDictionary::Instance().Load();
            if (r < 0) return r;
            s->dictionary = true;
            s->scripts |= SharedDictionary::Instance().Scripts();
            return 0;
        }
        // A further dictionary is an optional word list of our own, one word a line.
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.empty()) continue;
            s->extraWords.insert(Lower(line));
            s->scripts |= ScriptsOf(line);
        }
        return 0;
    }
    int16_t SetOption(int16_t session, uint32_t option, uint32_t value) override {
        auto s = Find(session);
        if (!s) return -1;
        if (option == kOptHtml) s->html = value != 0;
        return 0;
    }
    int16_t CheckString(int16_t session, const char* text, int32_t* cursor, char* problem,
                        char* other) override {
        auto s = Find(session);
        if (!s || !text || !cursor || *cursor < 0 || !s->dictionary) return -1;
        const std::string t(text);
        if (size_t(*cursor) > t.size()) return -1;
        if (other) other[0] = 0;
        const std::vector<Token> tokens = Tokenize(t, s->html);
        std::string previous;
        for (const Token& tok : tokens) {
            const std::string word = t.substr(tok.start, tok.length);
            if (tok.start < size_t(*cursor)) {
                previous = tok.checkable ? Lower(word) : "";
                continue;
            }
            if (!tok.checkable || !Judged(*s, word)) {
                previous.clear();
                continue;
            }
            const std::string lower = Lower(word);
            int16_t bits = 0;
            if (!previous.empty() && previous == lower) bits |= kDoubledWord;
            if (!Accepted(*s, word, lower)) bits |= kMisspelled;
            previous = lower;
            if (bits) {
                memcpy(problem, word.data(), word.size());
                problem[word.size()] = 0;
                *cursor = int32_t(tok.start);
                return bits;
            }
        }
        if (problem) problem[0] = 0;
        *cursor = int32_t(t.size());
        return kEndOfText;
    }
    int16_t FindLexWord(int16_t session, int16_t lex, const char* word, char* other) override {
        auto s = Find(session);
        if (!s || !word) return -1;
        if (other) other[0] = 0;
        auto it = s->lexicons.find(lex);
        if (it == s->lexicons.end()) return -1;
        return it->second.count(word) ? kIgnoreAction : 0;
    }
    int16_t Suggest(int16_t session, const char* word, int16_t, char* buffer, int16_t size,
                    int16_t* scores, int16_t maxCount) override {
        auto s = Find(session);
        if (!s || !word || !buffer || size < 1) return -1;
        int16_t n = 0;
        size_t used = 0;
        for (const std::string& suggestion : SharedDictionary::Instance().Suggest(word)) {
            if (n >= maxCount) break;
            if (suggestion.empty() || suggestion.size() > kMaxWord ||
                used + suggestion.size() + 2 > size_t(size))
                continue;
            memcpy(buffer + used, suggestion.c_str(), suggestion.size() + 1);
            used += suggestion.size() + 1;
            // Hunspell gives no scores: 100 less 10 per edit, so distant guesses fall below 75.
            scores[n++] = int16_t(std::max(0, 100 - 10 * Distance(word, suggestion)));
        }
        buffer[used] = 0;
        return n;
    }
    int32_t CountStringWords(int16_t session, const char* text) override {
        auto s = Find(session);
        if (!s || !text) return -1;
        return int32_t(Tokenize(text, s->html).size());
    }
    int16_t CloseSession(int16_t session) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sessions.erase(session) ? 0 : -1;
    }

private:
    std::shared_ptr<Session> Find(int16_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sessions.find(id);
        return it == m_sessions.end() ? nullptr : it->second;
    }
    // Every script of the word is one of the dictionaries'.
    static bool Judged(const Session& s, const std::string& word) {
        const ScriptSet scripts = ScriptsOf(word);
        return (scripts & s.scripts) == scripts;
    }
    static bool Accepted(const Session& s, const std::string& word, const std::string& lower) {
        if (s.extraWords.count(lower)) return true;
        for (const auto& [id, words] : s.lexicons)
            if (words.count(lower)) return true;
        return SharedDictionary::Instance().Spell(word);
    }

    std::mutex m_mutex;
    std::map<int16_t, std::shared_ptr<Session>> m_sessions;
    int16_t m_next = 0;
};

std::mutex g_engineMutex;
std::shared_ptr<ISpellEngine> g_engine;

uint32_t LowerCodePoint(uint32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
    if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149) {
        // Latin Extended-A alternates capital/small, with the parity switched in 0x139-0x148
        // and 0x179-0x17E.
        const bool oddCapital = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if ((cp % 2 == 1) == oddCapital) return cp + 1;
        return cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    return cp;
}

}  // namespace

std::string Lower(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto [cp, n] = CodePointAt(s, i);
        const uint32_t lower = LowerCodePoint(cp);
        if (lower == cp || (n == 1 && cp >= 0x80))
            out.append(s, i, n);
        else
            AppendUtf8(out, lower);
        i += n;
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (const Token& token : Tokenize(text, false))
        words.push_back(text.substr(token.start, token.length));
    return words;
}

std::shared_ptr<ISpellEngine> MakeHunspellEngine() {
    return std::make_shared<HunspellEngine>();
}

std::shared_ptr<ISpellEngine> Engine() {
    std::lock_guard<std::mutex> lock(g_engineMutex);
    if (!g_engine) g_engine = MakeHunspellEngine();
    return g_engine;
}

void SetEngine(std::shared_ptr<ISpellEngine> engine) {
    std::lock_guard<std::mutex> lock(g_engineMutex);
    g_engine = std::move(engine);
}

}  // namespace spell
