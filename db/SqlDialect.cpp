// Translation of SQL Server texts into the SQLite and PostgreSQL dialects: a tokenizer, a
// splitter for several statements in one text and token rewrites, cached per text.
#include "db/SqlDialect.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "foundation/Utf8.h"

namespace {

// Comments become Space tokens, so later passes skip them like blanks but still write them out.
// Punct holds exactly one character, so ">=" arrives as two tokens and tests for an operator look
// at its first character only.
enum class Kind { Space, Word, Number, String, Quoted, Param, Punct };

struct Token {
    Kind kind;
    std::string text;   // as written (strings keep their quotes)
    // Filled for Word tokens only. It stays empty for every other kind, which is why keyword tests
    // go through IsWord and never match a quoted name or a string.
    std::string upper;  // words: upper-cased, for keyword tests
};

// '@' and '#' keep variables, @@IDENTITY and temporary table names in one Word. Bytes from 0x80 up
// count as letters so that a UTF-8 name is not cut in the middle of a character.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentPart(char c) {
    return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

// Cuts the text into tokens without dropping a byte: joining the texts of all tokens gives the
// input back. Rewriting relies on this, since whatever is not edited is written out as it was
// read. An unterminated string, quoted name or block comment simply runs to the end of the text.
std::vector<Token> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = sql.size();
    auto push = [&](Kind kind, size_t from, size_t to) {
        // The token owns a copy of its characters, so it stays valid after the buffer behind sql
        // is gone.
        Token t{kind, std::string(sql.substr(from, to - from)), {}};
        if (kind == Kind::Word) t.upper = AsciiUpper(t.text);
        tokens.push_back(std::move(t));
    };
    while (i < n) {
        const char c = sql[i];
        const size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            push(Kind::Space, start, i);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
            push(Kind::Space, start, i);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            push(Kind::Space, start, i);
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && sql[i + 1] == '\'')) {
            // Steps over the opening quote, or over N and the quote. The N'...' test has to come
            // before the identifier test, otherwise the N would be read as a Word of its own.
            i += c == '\'' ? 1 : 2;
            while (i < n) {
                if (sql[i] == '\'') {
                    // A doubled quote stands for one quote inside the string and does not end it:
                    // 'it''s' is one token of seven characters.
                    if (i + 1 < n && sql[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Kind::String, start, i);
        } else if (c == '"' || c == '[') {
            // A bracketed name ends at ']' and a double-quoted one at '"'. In both, doubling the
            // closing character keeps it as part of the name, as in [a]]b].
            const char close = c == '"' ? '"' : ']';
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Kind::Quoted, start, i);
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentPart(sql[i])) ++i;
            push(Kind::Word, start, i);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            push(Kind::Number, start, i);
        } else if (c == '?') {
            ++i;
            push(Kind::Param, start, i);
        } else {
            ++i;
            push(Kind::Punct, start, i);
        }
    }
    return tokens;
}

bool IsPunct(const Token& t, char c) {
    return t.kind == Kind::Punct && t.text[0] == c;
}
bool IsWord(const Token& t, const char* upper) {
    return t.kind == Kind::Word && t.upper == upper;
}

// Canonical names of SQL Server's date parts; the SQL functions of both databases take these.
std::optional<std::string> CanonicalDatePart(const std::string& upper) {
    // Short forms that are easily confused: M is month while MI and N are minute, and Y is the day
    // of the year while YY is the year. The lookup is case-sensitive, so callers pass upper-cased
    // text; an unknown word gives nullopt and the caller leaves it as written.
    static const std::pair<const char*, const char*> kParts[] = {
        {"YEAR", "year"},       {"YY", "year"},
        {"YYYY", "year"},       {"QUARTER", "quarter"},
        {"QQ", "quarter"},      {"Q", "quarter"},
        {"MONTH", "month"},     {"MM", "month"},
        {"M", "month"},         {"DAYOFYEAR", "dayofyear"},
        {"DY", "dayofyear"},    {"Y", "dayofyear"},
        {"DAY", "day"},         {"DD", "day"},
        {"D", "day"},           {"WEEK", "week"},
        {"WK", "week"},         {"WW", "week"},
        {"WEEKDAY", "weekday"}, {"DW", "weekday"},
        {"W", "weekday"},       {"HOUR", "hour"},
        {"HH", "hour"},         {"MINUTE", "minute"},
        {"MI", "minute"},       {"N", "minute"},
        {"SECOND", "second"},   {"SS", "second"},
        {"S", "second"},        {"MILLISECOND", "millisecond"},
        {"MS", "millisecond"},
    };
    for (const auto& [alias, name] : kParts)
        if (upper == alias) return std::string(name);
    return std::nullopt;
}

// Words that SQLite or PostgreSQL refuse as bare names where SQL Server texts use them.
bool IsReservedName(const std::string& upper) {
    // Consulted only for a bare word after AS, so these words keep their keyword meaning
    // everywhere else in a statement.
    static const char* const kWords[] = {"FROM",  "TO",     "ORDER", "GROUP", "USER",
                                         "WHERE", "SELECT", "TABLE", "CHECK", "LIMIT",
                                         "ALL",   "AND",    "OR",    "END",   "OFFSET"};
    for (const char* w : kWords)
        if (upper == w) return true;
    return false;
}

// One statement of the text: a token range plus the edits made to it.
class Rewriter {
public:
    // The edit arrays run parallel to m_tokens and are indexed by token. Tokens are never inserted
    // or erased; an edit marks one as removed, gives it a replacement or hangs a suffix on it.
    // Indexes noted by one rewrite therefore stay valid for all later ones.
    Rewriter(SqlDialect dialect, std::vector<Token> tokens)
        : m_dialect(dialect), m_tokens(std::move(tokens)) {
        m_removed.assign(m_tokens.size(), false);
        m_replace.assign(m_tokens.size(), std::nullopt);
        m_suffix.assign(m_tokens.size(), std::string());
        MatchParens();
    }

private:
    // Records each parenthesis' partner and each token's nesting depth. Both parentheses carry the
    // depth outside them: "f(a)" gets the depths 0, 0, 1, 0. An unpaired parenthesis keeps the
    // partner -1. The partner of an opening parenthesis comes after it, so the test "m_match > 0"
    // used below means that it is closed.
    void MatchParens() {
        m_match.assign(m_tokens.size(), -1);
        m_depth.assign(m_tokens.size(), 0);
        std::vector<size_t> open;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            m_depth[i] = static_cast<int>(open.size());
            if (IsPunct(m_tokens[i], '(')) {
                open.push_back(i);
            } else if (IsPunct(m_tokens[i], ')') && !open.empty()) {
                m_match[open.back()] = static_cast<int>(i);
                m_match[i] = static_cast<int>(open.back());
                open.pop_back();
                m_depth[i] = static_cast<int>(open.size());
            }
        }
    }

    // Gives an index at or past the end when nothing solid follows, so callers compare it with the
    // token count before using it. Tokens marked as removed are still found.
    size_t NextSolid(size_t i) const {
        while (i < m_tokens.size() && m_tokens[i].kind == Kind::Space) ++i;
        return i;
    }
    // The last non-space token before `end` (exclusive), not before `from`.
    size_t LastSolidBefore(size_t end, size_t from) const {
        size_t i = end;
        while (i > from) {
            --i;
            if (m_tokens[i].kind != Kind::Space && !m_removed[i]) return i;
        }
        return from;
    }
    void RemoveWithSpace(size_t i) {
        m_removed[i] = true;
        for (size_t j = i + 1; j < m_tokens.size() && m_tokens[j].kind == Kind::Space; ++j)
            m_removed[j] = true;
    }
    // End (exclusive) of the scope a token at `i` sits in: its closing parenthesis or the end.
    size_t ScopeEnd(size_t i) const {
        // A closing parenthesis has the depth of the text outside it, so the first one shallower
        // than the token at i closes its scope. At depth 0 there is none and the scope ends with
        // the statement.
        const int depth = m_depth[i];
        for (size_t j = i + 1; j < m_tokens.size(); ++j)
            if (IsPunct(m_tokens[j], ')') && m_depth[j] < depth) return j;
        return m_tokens.size();
    }
    std::string QuoteName(std::string name) const {
        // PostgreSQL folds unquoted names to lower case but takes quoted ones literally. Without
        // the folding, [OrderId] would become "OrderId" and miss a column created as orderid.
        if (m_dialect == SqlDialect::PostgreSQL) name = AsciiLower(name);
        std::string out = "\"";
        for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    }

    // Edits for the token at i, called from left to right. A keyword may also edit or remove
    // tokens further on, which are visited later in their turn; the check for removed tokens keeps
    // those from being rewritten again.
    void RewriteAt(size_t i) {
        Token& t = m_tokens[i];
        if (m_removed[i]) return;
        if (t.kind == Kind::String && (t.text[0] == 'N' || t.text[0] == 'n')) {
            // Drops the N prefix; the quoted text itself is unchanged.
            m_replace[i] = t.text.substr(1);
            return;
        }
        if (t.kind == Kind::Quoted && t.text[0] == '[') {
            std::string name = t.text.substr(1, t.text.size() - 2);
            size_t pos = 0;
            while ((pos = name.find("]]", pos)) != std::string::npos) name.erase(pos++, 1);
            m_replace[i] = QuoteName(name);
            return;
        }
        if (t.kind != Kind::Word) return;
        const size_t next = NextSolid(i + 1);
        // A name counts as a call even with spaces or a comment before its parenthesis. Without
        // one, a column called Year or Day is left alone.
        const bool call = next < m_tokens.size() && IsPunct(m_tokens[next], '(');

        if (t.upper == "@@IDENTITY") {
            // The replacement brings its own parentheses because @@IDENTITY has none.
            // SCOPE_IDENTITY() keeps the pair from the text, so only its name is replaced there.
            m_replace[i] = m_dialect == SqlDialect::SQLite ? "last_insert_rowid()" : "lastval()";
        } else if (t.upper == "SELECT") {
            RewriteTop(i);
        } else if (t.upper == "AS" && next < m_tokens.size()) {
            const Token& alias = m_tokens[next];
            if (alias.kind == Kind::String) {
                // SQL Server accepts a string as an alias: AS 'Total' becomes AS "Total" for
                // SQLite and AS "total" for PostgreSQL.
                m_replace[next] = QuoteName(alias.text.substr(1, alias.text.size() - 2));
            } else if (alias.kind == Kind::Word && IsReservedName(alias.upper)) {
                m_replace[next] = QuoteName(alias.text);
            }
        } else if (t.upper == "DELETE" && next < m_tokens.size() &&
                   m_tokens[next].kind == Kind::Word && m_tokens[next].upper != "FROM") {
            // SQL Server lets FROM be left out: "DELETE Orders" becomes "DELETE FROM Orders".
            m_suffix[i] += " FROM";
        } else if (t.upper == "WITH" && call) {
            const size_t inner = NextSolid(next + 1);
            // Only a parenthesis that opens with NOLOCK is taken for a table hint, and it is
            // removed up to its partner together with the space token before WITH. A common table
            // expression has a name after WITH, so it does not get here.
            if (inner < m_tokens.size() && IsWord(m_tokens[inner], "NOLOCK") && m_match[next] > 0) {
                for (size_t j = i; j <= static_cast<size_t>(m_match[next]); ++j)
                    m_removed[j] = true;
                if (i > 0 && m_tokens[i - 1].kind == Kind::Space) m_removed[i - 1] = true;
            }
        } else if (t.upper == "LIKE" && m_dialect == SqlDialect::SQLite) {
            // SQLite's LIKE has no default escape character; PostgreSQL's is the backslash.
            // The pattern is a placeholder, a text or a function of one (orv_fold(?)).
            size_t operand = next;
            // A word is accepted as the operand only when it is a call, and the suffix then goes
            // behind the closing parenthesis. For a bare column or anything else, operand is set
            // to the token count, which means that nothing is added.
            if (operand < m_tokens.size() && m_tokens[operand].kind == Kind::Word) {
                const size_t open = NextSolid(operand + 1);
                operand =
                    open < m_tokens.size() && IsPunct(m_tokens[open], '(') && m_match[open] > 0
                        ? static_cast<size_t>(m_match[open])
                        : m_tokens.size();
            } else if (operand < m_tokens.size() && m_tokens[operand].kind != Kind::Param &&
                       m_tokens[operand].kind != Kind::String) {
                operand = m_tokens.size();
            }
            if (operand < m_tokens.size()) {
                const size_t after = NextSolid(operand + 1);
                // An ESCAPE already in the text wins, since a second one would be a syntax error.
                if (after >= m_tokens.size() || !IsWord(m_tokens[after], "ESCAPE"))
                    m_suffix[operand] += " ESCAPE '\\'";
            }
        } else if (t.upper == "OFFSET" && m_dialect == SqlDialect::SQLite) {
            RewriteOffsetFetch(i);
        } else if (call) {
            RewriteCall(i, next);
        }
    }

    // The end (inclusive) of a row-count operand at `i`: a number, a placeholder or a
    // parenthesised expression; 0 when there is none.
    size_t OperandEnd(size_t i) const {
        // Zero can mean "none" because an operand is looked for after OFFSET, so a real one has an
        // index of at least 1.
        if (i >= m_tokens.size()) return 0;
        if (m_tokens[i].kind == Kind::Number || m_tokens[i].kind == Kind::Param) return i;
        if (IsPunct(m_tokens[i], '(') && m_match[i] > 0) return static_cast<size_t>(m_match[i]);
        return 0;
    }

    // OFFSET a ROWS [FETCH NEXT|FIRST b ROWS|ROW ONLY] -> LIMIT a, b (or LIMIT -1 OFFSET a):
    // SQLite's comma form takes the offset first, so placeholders keep their order.
    void RewriteOffsetFetch(size_t offset) {
        // "OFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY" becomes "LIMIT 20, 10". All positions are
        // worked out first and edits are made only once the form is recognised, so a text that
        // does not fit is left unchanged. PostgreSQL accepts the original wording, so this runs
        // for SQLite only.
        const size_t a = NextSolid(offset + 1);
        const size_t aEnd = OperandEnd(a);
        if (!aEnd) return;
        const size_t rows = NextSolid(aEnd + 1);
        if (rows >= m_tokens.size() ||
            !(IsWord(m_tokens[rows], "ROWS") || IsWord(m_tokens[rows], "ROW")))
            return;
        const size_t fetch = NextSolid(rows + 1);
        const size_t which = NextSolid(fetch + 1);
        const size_t b = NextSolid(which + 1);
        const size_t bEnd = OperandEnd(b);
        const size_t rows2 = NextSolid(bEnd + 1);
        const size_t only = NextSolid(rows2 + 1);
        // bEnd has to be part of this test: it is 0 when the count is missing, and the positions
        // derived from it then mean nothing.
        const bool withFetch =
            fetch < m_tokens.size() && IsWord(m_tokens[fetch], "FETCH") &&
            which < m_tokens.size() &&
            (IsWord(m_tokens[which], "NEXT") || IsWord(m_tokens[which], "FIRST")) && bEnd &&
            rows2 < m_tokens.size() &&
            (IsWord(m_tokens[rows2], "ROWS") || IsWord(m_tokens[rows2], "ROW")) &&
            only < m_tokens.size() && IsWord(m_tokens[only], "ONLY");
        if (!withFetch) {
            // SQLite has no OFFSET without LIMIT, and a negative limit means no limit: "OFFSET 20
            // ROWS" becomes "LIMIT -1 OFFSET 20".
            m_replace[offset] = "LIMIT -1 OFFSET";
            m_removed[rows] = true;
            if (m_tokens[rows - 1].kind == Kind::Space) m_removed[rows - 1] = true;
            return;
        }
        m_replace[offset] = "LIMIT";
        // Removes everything between the two operands; the comma hung on the first one takes its
        // place. The operands themselves stay in m_tokens, so calls inside a parenthesised one are
        // still rewritten.
        for (size_t j = aEnd + 1; j < b; ++j) m_removed[j] = true;
        m_suffix[aEnd] += ", ";
        for (size_t j = bEnd + 1; j <= only; ++j) m_removed[j] = true;
    }

    // SELECT [DISTINCT|ALL] TOP n | TOP (n) -> ... LIMIT n at the end of the select's scope.
    void RewriteTop(size_t select) {
        size_t i = NextSolid(select + 1);
        if (i < m_tokens.size() && (IsWord(m_tokens[i], "DISTINCT") || IsWord(m_tokens[i], "ALL")))
            i = NextSolid(i + 1);
        if (i >= m_tokens.size() || !IsWord(m_tokens[i], "TOP")) return;
        const size_t top = i;
        size_t value = NextSolid(top + 1);
        if (value >= m_tokens.size()) return;
        std::string count;
        size_t last = value;
        if (m_tokens[value].kind == Kind::Number || m_tokens[value].kind == Kind::Param) {
            count = m_tokens[value].text;
        } else if (IsPunct(m_tokens[value], '(') && m_match[value] > 0) {
            last = static_cast<size_t>(m_match[value]);
            for (size_t j = value; j <= last; ++j) count += m_tokens[j].text;
        } else {
            return;
        }
        // Removes TOP, its count and the space behind it, so that "SELECT TOP 5 a" leaves "SELECT
        // a" with a single space. A count in parentheses keeps them: TOP (5) gives LIMIT (5).
        for (size_t j = top; j <= last; ++j) m_removed[j] = true;
        for (size_t j = last + 1; j < m_tokens.size() && m_tokens[j].kind == Kind::Space; ++j)
            m_removed[j] = true;
        const size_t end = ScopeEnd(select);
        // The limit is noted here and attached in PlaceLimits, because later rewrites may still
        // hang text on the same token. A subquery gets its limit before its own closing
        // parenthesis, since ScopeEnd stops there.
        m_limitAt.push_back({LastSolidBefore(end, select), " LIMIT " + count});
    }

    void RewriteCall(size_t name, size_t open) {
        const std::string& fn = m_tokens[name].upper;
        const size_t close = m_match[open] > 0 ? static_cast<size_t>(m_match[open]) : 0;
        if (fn == "DATEPART" || fn == "DATEDIFF" || fn == "DATEADD") {
            // Turns the bare date part into a string argument: DATEADD(dd, 1, x) becomes
            // dateadd('day', 1, x). A part already written as a string goes through the same
            // table, so 'dd' also ends as 'day'.
            m_replace[name] = AsciiLower(fn);
            const size_t part = NextSolid(open + 1);
            if (part < m_tokens.size() &&
                (m_tokens[part].kind == Kind::Word || m_tokens[part].kind == Kind::String)) {
                std::string word =
                    m_tokens[part].kind == Kind::String
                        ? AsciiUpper(m_tokens[part].text.substr(1, m_tokens[part].text.size() - 2))
                        : m_tokens[part].upper;
                if (auto canonical = CanonicalDatePart(word))
                    m_replace[part] = "'" + *canonical + "'";
            }
        } else if (fn == "YEAR" || fn == "MONTH" || fn == "DAY") {
            // YEAR(x) becomes datepart('year', x): the new first argument is hung on the opening
            // parenthesis, so x stays in place and is rewritten on its own.
            m_replace[name] = "datepart";
            m_suffix[open] += "'" + AsciiLower(fn) + "', ";
        } else if (fn == "ISNULL") {
            m_replace[name] = "coalesce";
        } else if (fn == "AVG") {
            // SQL Server's AVG of integers is an integer (truncated); orv_avg does the same.
            m_replace[name] = "orv_avg";
        } else if (fn == "SCOPE_IDENTITY" && close) {
            m_replace[name] = m_dialect == SqlDialect::SQLite ? "last_insert_rowid" : "lastval";
        } else if (fn == "CAST" && close && m_dialect == SqlDialect::SQLite) {
            RewriteCastToVarchar(name, open, close);
        }
    }

    // SQLite ignores the length of CAST(x AS varchar(n)); SQL Server cuts the text to it.
    void RewriteCastToVarchar(size_t name, size_t open, size_t close) {
        size_t as = 0;
        // Looks only one level inside this CAST, so the AS of a CAST nested in the argument is not
        // taken for its own. An AS cannot come before the opening parenthesis, which lets 0 stand
        // for "not found".
        for (size_t j = open + 1; j < close; ++j)
            if (m_depth[j] == m_depth[open] + 1 && IsWord(m_tokens[j], "AS")) as = j;
        if (!as) return;
        const size_t type = NextSolid(as + 1);
        if (type >= close || m_tokens[type].kind != Kind::Word) return;
        const std::string& tn = m_tokens[type].upper;
        if (tn != "VARCHAR" && tn != "NVARCHAR" && tn != "CHAR" && tn != "NCHAR") return;
        const size_t lp = NextSolid(type + 1);
        if (lp >= close || !IsPunct(m_tokens[lp], '(')) return;
        const size_t len = NextSolid(lp + 1);
        if (len >= close || m_tokens[len].kind != Kind::Number) return;
        m_replace[name] = "substr(CAST";
        m_replace[type] = "TEXT";
        // Drops the length with its parentheses and stops before close, which must survive as the
        // end of the inner CAST. The suffix then adds the remaining arguments of substr and its
        // closing parenthesis.
        for (size_t j = type + 1; j < close; ++j) m_removed[j] = true;
        m_suffix[close] += ", 1, " + m_tokens[len].text + ")";
        m_replace[close] = ")";
    }

    // SQL Server sorts NULLs first in ascending order and last in descending order.
    void AddNullOrdering() {
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            if (!IsWord(m_tokens[i], "ORDER")) continue;
            const size_t by = NextSolid(i + 1);
            if (by >= m_tokens.size() || !IsWord(m_tokens[by], "BY")) continue;
            const int depth = m_depth[i];
            size_t itemStart = by + 1;
            size_t j = by + 1;
            for (;; ++j) {
                // The list ends at the parenthesis enclosing it (a subquery or an OVER clause) or
                // at a word that starts the next clause on the same level. The bounds test has to
                // come first, as the other tests index with j.
                const bool atEnd = j >= m_tokens.size() ||
                                   (IsPunct(m_tokens[j], ')') && m_depth[j] < depth) ||
                                   (m_depth[j] == depth &&
                                    (IsPunct(m_tokens[j], ';') || IsWord(m_tokens[j], "LIMIT") ||
                                     IsWord(m_tokens[j], "OFFSET") || IsWord(m_tokens[j], "FOR") ||
                                     IsWord(m_tokens[j], "UNION")));
                // Only commas on the level of ORDER separate items, so "ORDER BY f(a, b), c" has
                // two items and not three.
                const bool comma = !atEnd && m_depth[j] == depth && IsPunct(m_tokens[j], ',');
                if (atEnd || comma) {
                    CloseOrderItem(itemStart, j);
                    itemStart = j + 1;
                }
                if (atEnd) break;
            }
            // Continues with the token that ended the list, so a later ORDER BY in the same
            // statement is found too.
            i = j > 0 ? j - 1 : j;
        }
    }
    // An order item that is one column which the statement's own WHERE compares with a value
    // (`Key>?` in a chain of ANDs) can hold no NULL: its ordering needs no NULLS clause, and
    // without one PostgreSQL walks the column's index instead of sorting the whole table.
    bool ExcludesNulls(size_t from, size_t last) const {
        const size_t first = NextSolid(from);
        if (first > last) return false;
        std::string column;
        for (size_t k = first; k <= last; ++k) {
            // A space inside the item means that more than a column is there. "Key DESC" therefore
            // returns false and gets its NULLS clause even when WHERE compares Key.
            if (m_tokens[k].kind == Kind::Space) return false;
            if (m_tokens[k].kind != Kind::Word && !IsPunct(m_tokens[k], '.')) return false;
            column += m_tokens[k].upper.empty() ? m_tokens[k].text : m_tokens[k].upper;
        }
        const int depth = m_depth[first];
        size_t where = m_tokens.size();
        // Walks back to the WHERE on the item's own level and gives up on leaving the scope. An
        // ORDER BY inside OVER (...) thus does not borrow the WHERE of the query around it.
        for (size_t k = first; k-- > 0;) {
            if (m_depth[k] < depth) break;
            if (m_depth[k] == depth && IsWord(m_tokens[k], "WHERE")) {
                where = k;
                break;
            }
        }
        if (where == m_tokens.size()) return false;
        bool compared = false;
        for (size_t k = where + 1; k < from; ++k) {
            // Conditions in parentheses are skipped. In a chain of ANDs they can only narrow the
            // result further, so an OR inside them does no harm to a comparison found outside.
            if (m_depth[k] != depth) continue;
            const Token& t = m_tokens[k];
            if (IsWord(t, "GROUP") || IsWord(t, "HAVING") || IsWord(t, "ORDER")) break;
            // Either can let a row whose column is NULL through.
            if (IsWord(t, "OR") || IsWord(t, "CASE")) return false;
            if (t.kind != Kind::Word) continue;
            // Puts a dotted name together so that it compares as a whole: with "ORDER BY Key", a
            // condition on t.Key does not count, and neither does the reverse. Setting k behind
            // the name afterwards keeps its last part from being read again as a bare column.
            std::string name = t.upper;
            size_t k2 = k + 1;
            while (k2 + 1 < from && IsPunct(m_tokens[k2], '.') &&
                   m_tokens[k2 + 1].kind == Kind::Word) {
                name += "." + m_tokens[k2 + 1].upper;
                k2 += 2;
            }
            const size_t op = NextSolid(k2);
            // The column has to stand directly before the operator, so "? < Key" is not
            // recognised. Since operators are split into characters, >=, <= and <> pass by their
            // first one. An unrecognised form costs only the index walk, because the item then
            // gets its NULLS clause.
            if (name == column && op < from &&
                (IsPunct(m_tokens[op], '>') || IsPunct(m_tokens[op], '<') ||
                 IsPunct(m_tokens[op], '=')))
                compared = true;
            k = k2 - 1;
        }
        return compared;
    }
    void CloseOrderItem(size_t from, size_t end) {
        bool hasNulls = false;
        for (size_t k = from; k < end; ++k)
            if (IsWord(m_tokens[k], "NULLS")) hasNulls = true;
        // An ordering of NULLs written in the text is kept.
        if (hasNulls) return;
        size_t last = end;
        while (last > from) {
            --last;
            if (m_tokens[last].kind != Kind::Space) break;
        }
        if (last < from || m_tokens[last].kind == Kind::Space) return;
        if (ExcludesNulls(from, last)) return;
        m_suffix[last] =
            (IsWord(m_tokens[last], "DESC") ? " NULLS LAST" : " NULLS FIRST") + m_suffix[last];
    }

public:
    // Limits go after everything else that was appended at the same place.
    void PlaceLimits() {
        // On PostgreSQL this gives "ORDER BY a NULLS FIRST LIMIT 5". On SQLite it puts the limit
        // behind the ", 1, 10)" of a rewritten CAST that ends the statement.
        for (const auto& [at, text] : m_limitAt) m_suffix[at] += text;
    }
    // To be called once per Rewriter: suffixes and limits accumulate, so a second call would write
    // them twice. The NULLS clauses must be added before the limits, which have to end the select.
    std::string Render() {
        for (size_t i = 0; i < m_tokens.size(); ++i) RewriteAt(i);
        if (m_dialect == SqlDialect::PostgreSQL) AddNullOrdering();
        PlaceLimits();
        std::string out;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            // Removal wins over a replacement, but a suffix is written even for a removed token.
            // "SELECT TOP 5 a FROM t WITH (NOLOCK)" depends on it: the limit hangs on the hint's
            // closing parenthesis, which is removed later, and the result is still "SELECT a FROM
            // t LIMIT 5".
            if (!m_removed[i]) out += m_replace[i] ? *m_replace[i] : m_tokens[i].text;
            out += m_suffix[i];
        }
        return out;
    }

private:
    SqlDialect m_dialect;
    std::vector<Token> m_tokens;
    std::vector<bool> m_removed;
    std::vector<std::optional<std::string>> m_replace;
    std::vector<std::string> m_suffix;
    std::vector<int> m_match;
    std::vector<int> m_depth;
    std::vector<std::pair<size_t, std::string>> m_limitAt;
};

// A statement of the text as a token range, with what the splitter learnt about it.
struct Piece {
    std::vector<Token> tokens;
    bool control = false;  // a SET or transaction statement, already translated into `text`
    // Stays empty for a control statement that needs no SQL in the target dialect, such as SET
    // NOCOUNT ON; such a piece then vanishes from the result.
    std::vector<std::string> text;
    bool hasParams = false;
};

// Length of a SET or transaction statement starting at `i` (counted in solid tokens), or 0.
size_t ControlLength(const std::vector<const Token*>& solid, size_t i) {
    auto word = [&](size_t k, const char* w) { return k < solid.size() && IsWord(*solid[k], w); };
    auto isTran = [&](size_t k) { return word(k, "TRAN") || word(k, "TRANSACTION"); };
    if (word(i, "SET") && i + 1 < solid.size()) {
        if (word(i + 1, "IDENTITY_INSERT")) return 4;
        if (word(i + 1, "ROWCOUNT") || word(i + 1, "DATEFIRST") || word(i + 1, "NOCOUNT")) return 3;
        return 0;
    }
    if (word(i, "BEGIN") && isTran(i + 1)) {
        // An optional transaction name follows unless another statement starts there.
        return 2;
    }
    // ROLLBACK TO SAVEPOINT undoes part of a transaction: a statement of its own, as written.
    if (word(i, "ROLLBACK") && word(i + 1, "TO")) return 0;
    if ((word(i, "COMMIT") || word(i, "ROLLBACK"))) return isTran(i + 1) ? 2 : 1;
    return 0;
}

// What the main statement is, from its first word. Only plain queries and row changes are
// kept prepared: transaction control and schema changes run once and are not worth a handle.
void ClassifyMain(const std::vector<Token>& tokens, TranslatedSql& out) {
    // Only the first word decides, so leading comments do not matter. INSERT and WITH are reusable
    // but set neither isQuery nor isWrite. A text without any word leaves the defaults of out.
    for (const Token& t : tokens)
        if (t.kind == Kind::Word) {
            out.isWrite = t.upper == "UPDATE" || t.upper == "DELETE";
            out.isQuery = t.upper == "SELECT";
            out.reusable = out.isWrite || out.isQuery || t.upper == "INSERT" || t.upper == "WITH";
            return;
        }
}

}  // namespace

TranslatedSql CSqlTranslator::TranslateText(SqlDialect dialect, std::string_view sql) {
    TranslatedSql out;
    if (dialect == SqlDialect::PassThrough) {
        out.main = std::string(sql);
        // The text goes through unsplit and unchanged; the tokens serve only to classify it.
        const auto tokens = Tokenize(sql);
        ClassifyMain(tokens, out);
        return out;
    }

    // Split into statements: at ';' on the outer level and around SET/transaction statements,
    // which SQL Server texts run together without separators.
    std::vector<Token> tokens = Tokenize(sql);
    // Holds pointers into tokens, which must therefore not grow or be moved from while the split
    // is running. solidIndex leads from a solid token back to its place among the spaces.
    std::vector<const Token*> solid;
    std::vector<size_t> solidIndex;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != Kind::Space) {
            solid.push_back(&tokens[i]);
            solidIndex.push_back(i);
        }

    std::vector<Piece> pieces;
    Piece current;
    int depth = 0;
    // Closes the current piece. One with nothing but space or comments is dropped, so a trailing
    // ';' or ";;" produces no empty statement.
    auto flush = [&]() {
        bool any = false;
        for (const Token& t : current.tokens) any = any || t.kind != Kind::Space;
        if (any) pieces.push_back(std::move(current));
        current = Piece();
    };
    size_t ti = 0;  // index into tokens
    for (size_t s = 0; s < solid.size(); ++s) {
        const size_t at = solidIndex[s];
        // Copy the space before this solid token into the current piece.
        for (; ti < at; ++ti) current.tokens.push_back(tokens[ti]);
        const Token& t = *solid[s];
        if (depth == 0 && IsPunct(t, ';')) {
            flush();
            ti = at + 1;
            continue;
        }
        // Looked for on the outer level only, at every solid token, because the statement before
        // it may have no separator: "UPDATE t SET a = 1 COMMIT" gives two pieces.
        const size_t control = depth == 0 ? ControlLength(solid, s) : 0;
        if (control) {
            flush();
            Piece piece;
            piece.control = true;
            // A statement cut off at the end of the text is shorter than its nominal length, hence
            // the min here and the size checks where w[2] and w[3] are read. The piece keeps solid
            // tokens only, so these fixed positions hold.
            const size_t end = std::min(solid.size(), s + control);
            for (size_t k = s; k < end; ++k) piece.tokens.push_back(*solid[k]);
            pieces.push_back(std::move(piece));
            s = end - 1;
            ti = solidIndex[s] + 1;
            continue;
        }
        if (IsPunct(t, '(')) ++depth;
        // A stray ')' does not push the depth below 0, which would stop every later ';' from being
        // seen as a separator.
        if (IsPunct(t, ')') && depth > 0) --depth;
        if (t.kind == Kind::Param) current.hasParams = true;
        current.tokens.push_back(t);
        ti = at + 1;
    }
    for (; ti < tokens.size(); ++ti) current.tokens.push_back(tokens[ti]);
    flush();

    // Translate the control statements; find the main statement among the others.
    int mainIndex = -1;
    int withParams = 0;
    for (size_t p = 0; p < pieces.size(); ++p) {
        Piece& piece = pieces[p];
        if (piece.control) {
            const auto& w = piece.tokens;
            const std::string& first = w[0].upper;
            if (first == "SET") {
                const std::string& what = w[1].upper;
                if (what == "IDENTITY_INSERT") {
                    // SQLite takes explicit keys as they are; PostgreSQL must move the key's
                    // sequence past them once they are written.
                    if (dialect == SqlDialect::PostgreSQL && w.size() > 3 && w[3].upper == "OFF") {
                        // The name goes into a string literal, so its brackets or quotes are taken
                        // off, it is lower-cased as PostgreSQL folds names, and single quotes are
                        // doubled. Only OFF produces a statement; ON produces none.
                        std::string table = w[2].text;
                        if (w[2].kind == Kind::Quoted) table = table.substr(1, table.size() - 2);
                        std::string quoted;
                        for (char c : AsciiLower(table))
                            quoted += c == '\'' ? std::string("''") : std::string(1, c);
                        piece.text.push_back("SELECT orv_reset_identity('" + quoted + "')");
                    }
                } else if (what == "ROWCOUNT") {
                    if (w.size() > 2 && w[2].kind == Kind::Number)
                        out.rowLimit = std::stoi(w[2].text);
                    else
                        out.error = "SET ROWCOUNT needs a number";
                } else if (what == "DATEFIRST") {
                    // Week days are counted from Sunday, as with SQL Server's default of 7.
                    if (w.size() < 3 || w[2].text != "7")
                        out.error = "Only SET DATEFIRST 7 is supported";
                }
            } else if (first == "BEGIN") {
                // SQLite: take the write lock at once, or two readers that both write deadlock.
                piece.text.push_back(dialect == SqlDialect::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
            } else {
                piece.text.push_back(first == "COMMIT" ? "COMMIT" : "ROLLBACK");
            }
            continue;
        }
        if (piece.hasParams) {
            ++withParams;
            mainIndex = static_cast<int>(p);
        }
    }
    // The caller binds values to one statement, the main one. With placeholders in two of them
    // there would be no telling which values belong where, so the result carries only the error
    // and no main text.
    if (withParams > 1) {
        out.error = "Placeholders in more than one statement of a text";
        return out;
    }
    // Without placeholders the last ordinary statement is the main one: in "INSERT ...; SELECT
    // ..." that is the SELECT.
    if (mainIndex < 0) {
        for (size_t p = pieces.size(); p-- > 0;)
            if (!pieces[p].control) {
                mainIndex = static_cast<int>(p);
                break;
            }
    }
    if (mainIndex < 0) {
        // Only control statements: the last one that runs anything is the main statement.
        for (size_t p = pieces.size(); p-- > 0;)
            if (!pieces[p].text.empty()) {
                mainIndex = static_cast<int>(p);
                break;
            }
    }
    // Sorts the texts around the main statement in their original order. For SQLite, "BEGIN TRAN
    // UPDATE t SET a = ? COMMIT" gives "BEGIN IMMEDIATE" in before, the UPDATE as main and
    // "COMMIT" in after.
    for (size_t p = 0; p < pieces.size(); ++p) {
        Piece& piece = pieces[p];
        std::vector<std::string> texts;
        if (piece.control) {
            texts = piece.text;
        } else {
            Rewriter rewriter(dialect, std::move(piece.tokens));
            texts.push_back(TrimmedText(rewriter.Render()));
        }
        if (static_cast<int>(p) == mainIndex && !texts.empty()) {
            out.main = texts.back();
            texts.pop_back();
            for (auto& t : texts) out.before.push_back(std::move(t));
        } else {
            auto& target = static_cast<int>(p) < mainIndex ? out.before : out.after;
            for (auto& t : texts) target.push_back(std::move(t));
        }
    }
    // Classifies the translated text, so a main statement that is only BEGIN or COMMIT is not
    // marked reusable. main is empty when nothing has to run, as with SET NOCOUNT ON alone.
    if (!out.main.empty()) ClassifyMain(Tokenize(out.main), out);
    return out;
}

void CSqlTranslator::SetDialect(SqlDialect dialect) {
    if (dialect != m_dialect) {
        m_dialect = dialect;
        // Entries are keyed by the text alone, so translations for the old dialect would otherwise
        // be served for the new one. References handed out by Translate end here.
        m_cache.clear();
    }
}

// Returns a reference into the cache. It may end with a later call that finds the cache full, or
// with a change of dialect, so copy what must outlive the next call. A null text is treated as an
// empty one.
const TranslatedSql& CSqlTranslator::Translate(const char* sql) {
    // Heterogeneous lookup would avoid this copy; texts are short and the hit path stays cheap.
    thread_local std::string key;
    key.assign(sql ? sql : "");
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return it->second;
    // A full cache is emptied as a whole, so no order of use has to be kept. This happens on a
    // miss only; a known text does not disturb the others.
    if (m_cache.size() >= kMaxCacheEntries) m_cache.clear();
    return m_cache.emplace(key, TranslateText(m_dialect, key)).first->second;
}

// All three forms answer for the current connection, so the query has to run on the one that did
// the insert. The texts are literals and need no freeing.
const char* LastInsertIdSql(SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::SQLite:
            return "SELECT last_insert_rowid()";
        case SqlDialect::PostgreSQL:
            return "SELECT lastval()";
        default:
            return "SELECT @@identity";
    }
}
