// CORVString: formatting, numbered texts, list readers, checks and escapes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TempConfig.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"

namespace {
// Returns the code of the CORVException that f throws, or 0 when it throws nothing. Other
// exception types pass through and fail the test.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CORVException& e) {
        return e.m_code;
    }
    return 0;
}
}  // namespace

TEST(ORVString, FormatKeepsResultsAroundTheFirstBufferSize) {
    // The lengths step over 256, where a buffer of that size no longer holds the text with its
    // terminator, and 5000 goes far beyond it.
    for (size_t len : {0u, 255u, 256u, 257u, 5000u}) {
        std::string expected(len, 'x');
        CORVString s;
        s.Format("%s", expected.c_str());
        EXPECT_EQ(s.str(), expected) << len;
    }
    CORVString self("abc");
    // The old text must stay alive until formatting is done, since the "%s" argument points into
    // it.
    self.Format("%s-%d", self.c_str(), 7);  // a format argument may point into the text
    EXPECT_EQ(self.str(), "abc-7");
}

TEST(ORVString, FormatFailureThrows773AndLeavesItsText) {
    CORVString s("old");
    // A null format makes formatting fail. The old text is not kept: the object then holds the
    // failure message.
    EXPECT_EQ(CodeOf([&] { s.FormatV(nullptr, nullptr); }), 773);
    EXPECT_EQ(s.str(), "Unable to format string");
}

TEST(ORVString, NumberedTexts) {
    TempConfig config;
    // The loaded catalogue outlives a test's configuration, so it is dropped first; otherwise
    // texts loaded by an earlier test could answer here.
    UnloadResourceDLL();
    CORVString s("keep");
    EXPECT_EQ(CodeOf([&] { s.LoadString(5); }), 774);  // "ResourceDLL" not configured
    EXPECT_EQ(s.str(), "Unable to load string");

    TempConfig::SetString("ResourceDLL", config.Dir() + "/missing.txt");
    // Loading reports a missing file by a non-zero result, not by an exception.
    EXPECT_NE(LoadResourceDLL(), 0);

    TempConfig::SetString("ResourceDLL", std::string(ORV_SOURCE_DIR) + "/platform/texts.txt");
    EXPECT_EQ(LoadResourceDLL(), 0);
    // The unsigned argument selects the constructor that loads a text by its number.
    EXPECT_FALSE(CORVString(9u).empty());
    s.FormatResource(120, "TicketID");
    EXPECT_NE(s.str().find("TicketID"), std::string::npos);

    try {
        // The catalogue is loaded now, so the failure is 522, number not found, unlike 774 above,
        // where there was no catalogue.
        s.LoadString(60000);
        ADD_FAILURE();
    } catch (const CORVException& e) {
        EXPECT_EQ(e.m_code, 522);
        EXPECT_STREQ(e.GetMessageText(), "Unable to find string (60000) in resource DLL");
        EXPECT_EQ(e.m_log, 1);
    }
    // The object gets the general failure text; the number appears just in the exception's
    // message.
    EXPECT_EQ(s.str(), "Unable to load string");
    // FormatResource passes on the code 522 but leaves its own failure text in the object.
    EXPECT_EQ(CodeOf([&] { s.FormatResource(60000, 1); }), 522);
    EXPECT_EQ(s.str(), "Unable to format string");
    UnloadResourceDLL();
}

// The catalogue's escapes: a malformed one stands as it is written.
TEST(ORVString, NumberedTextEscapes) {
    TempConfig config;
    UnloadResourceDLL();
    const std::string path = config.Dir() + "/texts.txt";
    // Each line is a number, a tab and the text. Backslashes are doubled for C++, so the first
    // text in the file reads a\x41b\x7e.
    std::ofstream(path) << "1\ta\\x41b\\x7e\n"
                           "2\ta\\xzzb\n"
                           "3\ta\\x4\n"
                           "4\tend\\x\n"
                           "5\t\\n\\t\\q\\\\\n"
                           "6\tlast\\\n";
    TempConfig::SetString("ResourceDLL", path);
    ASSERT_EQ(LoadResourceDLL(), 0);
    // "\x" needs two hex digits: "\x41" is "A", while "\xzz" and "\x4" at the end of a line stay
    // as written. "\n", "\t" and "\\" are translated, an unknown escape such as "\q" drops its
    // backslash, and a lone backslash at the end stays.
    const std::pair<unsigned, const char*> cases[] = {
        {1, "aAb~"}, {2, "a\\xzzb"}, {3, "a\\x4"}, {4, "end\\x"}, {5, "\n\tq\\"}, {6, "last\\"},
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(CORVString(id).str(), text) << id;
    UnloadResourceDLL();
}

TEST(ORVString, EveryNumberedTextOfTheCatalogueIsAValidFormat) {
    TempConfig config;
    UnloadResourceDLL();
    TempConfig::SetString("ResourceDLL", std::string(ORV_SOURCE_DIR) + "/platform/texts.txt");
    // Texts used with arguments take exactly these conversions, in this order.
    struct Case {
        // A text whose conversions differ from its caller's arguments would make the formatting
        // read the wrong number or type of values. A new or changed text with arguments needs its
        // entry here to match.
        unsigned id;
        const char* conversions;
    } cases[] = {
        {1, "ss"},   {2, "ss"},   {3, "ss"},   {4, "ss"},   {5, ""},    {8, ""},      {9, ""},
        {12, "s"},   {107, "ss"}, {108, ""},   {111, ""},   {113, ""},  {120, "s"},   {121, "s"},
        {152, ""},   {153, ""},   {154, ""},   {155, ""},   {156, ""},  {214, "sss"}, {215, ""},
        {216, ""},   {217, ""},   {218, ""},   {219, "ss"}, {220, "s"}, {235, ""},    {236, ""},
        {237, ""},   {238, ""},   {239, ""},   {240, ""},   {241, ""},  {245, ""},    {247, "s"},
        {248, "sd"}, {250, "sd"}, {256, "ss"}, {267, ""},
    };
    for (const auto& c : cases) {
        CORVString text(c.id);
        std::string conversions;
        // Collects the character after each "%"; "++i" steps over it so that it is not examined
        // again. A text with "%s" and then "%d" yields "sd". Flags and widths are not skipped:
        // "%5d" would yield "5" and fail, and so would "%%".
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text.str()[i] == '%') conversions += text.str()[++i];
        EXPECT_EQ(conversions, c.conversions) << c.id << ": " << text.str();
    }
    UnloadResourceDLL();
}

TEST(ORVString, ListReaders) {
    CORVString s("12,,x");
    int v = -1;
    // Each call takes one item off the front. "12" gives true and 12; the empty item gives false
    // and 0; "x" gives true and 0, so the result tells whether an item was there, not whether it
    // was a number. At the end the result is false again, but v keeps its value, which tells the
    // end from an empty item.
    EXPECT_TRUE(s.GetNextInt(v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(s.GetNextInt(v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(s.GetNextInt(v));
    EXPECT_EQ(v, 0);
    v = 99;
    EXPECT_FALSE(s.GetNextInt(v));
    EXPECT_EQ(v, 99);  // nothing left: untouched

    // The same rules for text: an empty item clears out, the end leaves it alone, and spaces
    // inside an item are kept.
    CORVString strings("a b,,c");
    std::string out = "old";
    EXPECT_TRUE(strings.GetNextString(out));
    EXPECT_EQ(out, "a b");
    EXPECT_FALSE(strings.GetNextString(out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(strings.GetNextString(out));
    EXPECT_EQ(out, "c");
    out = "kept";
    EXPECT_FALSE(strings.GetNextString(out));
    EXPECT_EQ(out, "kept");

    // Batches hold at most count items, without the spaces around them: four items by three give
    // "1,2,3" and then "4". The trailing comma in "1,2," adds no empty item.
    struct Case {
        const char* text;
        int count;
        std::vector<std::string> batches;
    } cases[] = {
        {"1, 2,3,4", 3, {"1,2,3", "4"}},
        {" 4 , 5 ,6", 2, {"4,5", "6"}},
        {"1,2,", 5, {"1,2"}},
        {"", 2, {}},
    };
    for (const auto& c : cases) {
        CORVString list(c.text);
        std::vector<std::string> batches;
        // The junk must be gone afterwards even for an empty list: unlike the readers above,
        // GetNextItems clears its output when nothing is left.
        std::string batch = "junk";
        while (list.GetNextItems(c.count, batch)) batches.push_back(batch);
        EXPECT_EQ(batches, c.batches) << c.text;
        EXPECT_EQ(batch, "") << c.text;
    }
}

TEST(ORVString, GetDateAcceptsOnlyRealDates) {
    // The order is month, day, year. The day is checked against the month and leap years, so 2,29
    // passes for 2024 and fails for 2023; a missing or a fourth field is refused as well.
    struct Case {
        const char* text;
        bool ok;
        int month = 0, day = 0, year = 0;
    } cases[] = {
        {"12,31,2013", true, 12, 31, 2013},
        {"2,29,2024", true, 2, 29, 2024},
        {"13,1,2014", false},
        {"1,32,2014", false},
        {"1,1", false},
        {"1,1,-5", false},
        {"0,10,2014", false},
        {"4,0,2014", false},
        {"4,31,2014", false},
        {"2,29,2023", false},
        {"1,1,0", false},
        {"", false},
        {"x,1,2014", false},
        {"1,1,2014,5", false},
    };
    for (const auto& c : cases) {
        CORVString s(c.text);
        TIMESTAMP_STRUCT ts{};
        // Set beforehand to show that GetDate fills in the date fields and leaves the hour.
        ts.hour = 23;
        int code = CodeOf([&] { s.GetDate(ts); });
        if (c.ok) {
            EXPECT_EQ(code, 0) << c.text;
            EXPECT_EQ(ts.month, c.month);
            EXPECT_EQ(ts.day, c.day);
            EXPECT_EQ(ts.year, c.year);
            EXPECT_EQ(ts.hour, 23);  // the time of day is the caller's
        } else {
            // Each refused text gives the same code, whichever field is wrong.
            EXPECT_EQ(code, 770) << c.text;
        }
    }
}

TEST(ORVString, ShapeChecks) {
    // Just the shape is checked: one "@" and a dot, neither of them first or last. The dot may
    // stand on either side of the "@", so "a.b@c" passes.
    struct Case {
        const char* text;
        bool valid;
    } emails[] = {
        {"a@b.c", true},
        {"a.b@c", true},
        {"a@bc", false},
        {"ab.c", false},
        {"@ab.c", false},
        {"ab.c@", false},
        {"a@b@c.d", false},
        {".a@bc", false},
        {"a@bc.", false},
        {"a@b.", false},
        {"a@b.c\r\nBcc: x@y.z", false},
    };
    for (const auto& c : emails)
        EXPECT_EQ(CORVString(c.text).IsValidEmailAddress(), c.valid) << c.text;
}

TEST(ORVString, Escapes) {
    using Op = std::function<void(CORVString&)>;
    // In the default LIKE form each special character goes in brackets, so "%" becomes "[%]" and
    // "[" becomes "[[]", while "]" needs nothing. The backslash form must also double the
    // backslash itself, and it leaves brackets alone.
    struct Case {
        const char* name;
        Op op;
        const char* in;
        // TextToHtml turns both CRLF and a lone LF into "<br/>" plus a newline, but a lone CR into
        // "<br/>" alone. LFToCRLF adds a CR just where none precedes the LF, so "\r\n" is not
        // doubled.
        const char* out;
    } cases[] = {
        {"quotes", [](CORVString& s) { s.EscapeQuotes(); }, "a\"b\"\"", "a\"\"b\"\"\"\""},
        {"like", [](CORVString& s) { s.EscapeLikePattern(); }, "50%_[x]", "50[%][_][[]x]"},
        {"like escape",
         [](CORVString& s) { s.EscapeLikePattern(CORVString::LikeDialect::BackslashEscape); },
         "50%_[x]\\", "50\\%\\_[x]\\\\"},
        {"js", [](CORVString& s) { s.EscapeJavaScript(false); }, "a\"b\r\nc\xC3\xA9",
         "a\\\"bc\xC3\xA9"},
        {"js newlines", [](CORVString& s) { s.EscapeJavaScript(true); }, "a\r\nb'\\",
         "a\\r\\nb\\'\\\\"},
        {"js markup", [](CORVString& s) { s.EscapeJavaScript(false); }, "</script><b>&amp;",
         "\\u003C/script\\u003E\\u003Cb\\u003E\\u0026amp;"},
        // Text that looks like a character reference stays text as typed.
        {"js references", [](CORVString& s) { s.EscapeJavaScript(false); },
         "&#x41;&#65;&#70000;&lt;", "\\u0026#x41;\\u0026#65;\\u0026#70000;\\u0026lt;"},
        {"js line separator", [](CORVString& s) { s.EscapeJavaScript(false); }, "a\xE2\x80\xA8",
         "a\\u2028"},
        {"text to html", [](CORVString& s) { s.TextToHtml(); }, "a<b>\r\n\"&'",
         "a&lt;b&gt;<br/>\n&quot;&amp;'"},
        {"text to html, unix lines", [](CORVString& s) { s.TextToHtml(); }, "a\nb\r\n\nc\rd",
         "a<br/>\nb<br/>\n<br/>\nc<br/>d"},
        {"text to html, any language", [](CORVString& s) { s.TextToHtml(); },
         "\u201c\u20ac 5\u201d \u0426\u0435\u043d\u0430\r",
         "\u201c\u20ac 5\u201d \u0426\u0435\u043d\u0430<br/>"},
        {"lf to crlf", [](CORVString& s) { s.LFToCRLF(); }, "a\nb\r\nc\n\n", "a\r\nb\r\nc\r\n\r\n"},
        {"content editable", [](CORVString& s) { s.DisableContentEditable(); },
         "<div contentEditable=true>", "<div contentEditable=false>"},
        {"conditional comments", [](CORVString& s) { s.DisarmConditionalComments(); },
         "<!--[if IE]>x<![endif]-->", "<!-- [if IE]>x<![endif] -->"},
        {"trim", [](CORVString& s) { s.Trim(); }, " \t\r\n a b \v\f", "a b"},
        {"trim blank", [](CORVString& s) { s.Trim(); }, " \t ", ""},
    };
    for (const auto& c : cases) {
        CORVString s(c.in);
        c.op(s);
        EXPECT_EQ(s.str(), c.out) << c.name;
    }
}

TEST(ORVString, FormatSize) {
    // The unit follows from the exact byte count, before rounding: 1073741823 is one byte short of
    // a gigabyte, so it stays in MB and its 1023.999999 rounds to "1024.0 MB". From 1024 up the
    // number is padded to five places, hence the spaces in "  1.0 KB"; smaller and negative counts
    // are printed as plain bytes.
    struct Case {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {1023, "1023 Bytes"},     {1024, "  1.0 KB"}, {1073741823, "1024.0 MB"},
        {1073741824, "  1.0 GB"}, {-1, "-1 Bytes"},   {0, "0 Bytes"},
    };
    for (const auto& c : cases) {
        CORVString s;
        s.FormatSize(c.bytes);
        EXPECT_EQ(s.str(), c.text) << c.bytes;
    }
}
