// The spelling engine on Hunspell: one shared dictionary loaded once, per-session user lexicons
// and options, and a tokenizer that keeps byte offsets into the caller's text.
//
// Tokenizer policy: words are found by the Unicode word rules (ICU's word break iterator), so
// punctuation and symbols (dashes, typographic quotes, "€", "…") are never words; a hyphen
// between two words joins them into one ("well-known"). Numbers and words holding digits,
// all-capital words, and whitespace-separated chunks holding "@" or "://" (or starting "www.")
// are counted but never checked. In HTML mode tags, comments, entities and script/style content
// are skipped. A word equal (ignoring case) to the word before it is reported as doubled.
//
// A dictionary judges only words of the writing systems (scripts) its own words are written in: a
// word holding a letter of any other script is counted but never checked, so a sentence in a
// language no installed dictionary covers is not a list of unknown words.
#include <strings.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <fstream>
#include <hunspell/hunspell.hxx>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/Utf8.h"
#include "platform/SpellEngine.h"

namespace spell {
namespace {

constexpr size_t kMaxWord = 79;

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
        const Utf8Char c = NextUtf8(text, i);
        scripts.set(ScriptOf(c.cp));
        i += c.length;
    }
    scripts.reset(kNoScript);
    return scripts;
}

struct Token {
    size_t start, length;
    bool checkable;
};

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

// A word of a text by the Unicode word rules: letters with what joins them inside a word
// ("don't", "it’s", "e.g"), or a number ("20", "3.5"). Punctuation, symbols, emoji and the
// spaces between words are no words. start and length count bytes.
struct Word {
    size_t start = 0;
    size_t length = 0;
    bool letters = false;  // false for a number
};

std::vector<Word> UnicodeWords(std::string_view text) {
    std::vector<Word> words;
    if (text.empty()) return words;
    UErrorCode status = U_ZERO_ERROR;
    // UText over UTF-8 counts its positions in bytes, so the boundaries index text directly.
    const std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status),
        utext_close);
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_WORD, "", nullptr, 0, &status), ubrk_close);
    if (U_SUCCESS(status)) ubrk_setUText(breaks.get(), utext.get(), &status);
    if (U_FAILURE(status)) ORV_THROW(kErrSpellCheck, "The word rules could not be loaded", 1, "");
    for (int32_t start = ubrk_first(breaks.get()), end = ubrk_next(breaks.get()); end != UBRK_DONE;
         start = end, end = ubrk_next(breaks.get())) {
        // The rule that ended the segment says what it is: below UBRK_WORD_NUMBER, no word.
        const int32_t kind = ubrk_getRuleStatus(breaks.get());
        if (kind < UBRK_WORD_NUMBER) continue;
        words.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start),
                         kind >= UBRK_WORD_LETTER});
    }
    return words;
}

// A hyphen between two words makes them one: U+002D, U+2010 and U+2011.
bool IsHyphen(std::string_view between) {
    return between == "-" || between == "\u2010" || between == "\u2011";
}

// Whether a word is one the dictionary judges: letters only, not all capitals, short enough.
bool Checkable(std::string_view word) {
    bool upper = false, lower = false;
    for (size_t i = 0; i < word.size();) {
        const Utf8Char c = NextUtf8(word, i);
        if (u_isdigit(UChar32(c.cp))) return false;
        upper = upper || u_isupper(UChar32(c.cp));
        lower = lower || u_islower(UChar32(c.cp));
        i += c.length;
    }
    const bool allCaps = upper && !lower && Utf8Length(word) > 1;
    return !allCaps && word.size() <= kMaxWord;
}

// Inside a word only apostrophes join letters: the points the word rules also allow there
// ("e.g", "a:b", "snake_case") part it into words of their own.
bool JoinsLetters(char32_t c) {
    const int8_t type = u_charType(UChar32(c));
    return u_isalnum(UChar32(c)) || type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_COMBINING_SPACING_MARK || c == U'\'' || c == U'\u2019';
}

std::vector<Word> Pieces(std::string_view text, const std::vector<Word>& words) {
    std::vector<Word> pieces;
    for (const Word& word : words) {
        if (!word.letters) {
            pieces.push_back(word);
            continue;
        }
        size_t start = word.start;
        const size_t end = word.start + word.length;
        for (size_t i = start; i < end;) {
            const Utf8Char c = NextUtf8(text, i);
            if (!JoinsLetters(c.cp)) {
                if (i > start) pieces.push_back({start, i - start, true});
                start = i + c.length;
            }
            i += c.length;
        }
        if (end > start) pieces.push_back({start, end - start, true});
    }
    return pieces;
}

std::vector<Token> Tokenize(const std::string& t, bool html) {
    // What is no text (markup) and what is one unchecked word (an address or a link) become
    // blanks of the same length, so that the words found in the rest keep their offsets.
    std::string text = t;
    for (size_t i = 0; html && i < text.size();) {
        const size_t j = SkipMarkup(text, i);
        if (j == i) {
            ++i;
            continue;
        }
        std::fill(text.begin() + i, text.begin() + j, ' ');
        i = j;
    }
    std::vector<Token> out;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view chunk(text.data() + i, end - i);
        if (chunk.find('@') != std::string::npos || chunk.find("://") != std::string::npos ||
            StartsNoCase(chunk.data(), "www.")) {
            out.push_back({i, chunk.size(), false});
            std::fill(text.begin() + i, text.begin() + end, ' ');
        }
        i = end + 1;
    }
    const std::vector<Word> words = Pieces(text, UnicodeWords(text));
    for (size_t w = 0; w < words.size(); ++w) {
        const size_t start = words[w].start;
        size_t end = start + words[w].length;
        while (words[w].letters && w + 1 < words.size() && words[w + 1].letters &&
               IsHyphen(std::string_view(text).substr(end, words[w + 1].start - end))) {
            ++w;
            end = words[w].start + words[w].length;
        }
        const std::string_view word(t.data() + start, end - start);
        out.push_back({start, end - start, words[w].letters && Checkable(word)});
    }
    std::sort(out.begin(), out.end(),
              [](const Token& a, const Token& b) { return a.start < b.start; });
    return out;
}

// Edit distance with adjacent transpositions, ignoring case.
int Distance(const std::string& a0, const std::string& b0) {
    const std::string a = Utf8Lower(a0), b = Utf8Lower(b0);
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
    // The page checks one text from problem to problem and then counts its words: the text is
    // read once, not once per problem.
    std::string tokenized;
    bool tokenizedHtml = false;
    std::vector<Token> tokens;

    const std::vector<Token>& Tokens(const std::string& text) {
        if (text != tokenized || html != tokenizedHtml) {
            tokens = Tokenize(text, html);
            tokenized = text;
            tokenizedHtml = html;
        }
        return tokens;
    }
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
        s->lexicons[lex].insert(Utf8Lower(word));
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
            s->extraWords.insert(Utf8Lower(line));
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
        const std::vector<Token>& tokens = s->Tokens(t);
        std::string previous;
        for (const Token& tok : tokens) {
            const std::string word = t.substr(tok.start, tok.length);
            if (tok.start < size_t(*cursor)) {
                previous = tok.checkable ? Utf8Lower(word) : "";
                continue;
            }
            if (!tok.checkable || !Judged(*s, word)) {
                previous.clear();
                continue;
            }
            const std::string lower = Utf8Lower(word);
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
        return int32_t(s->Tokens(text).size());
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

}  // namespace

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
