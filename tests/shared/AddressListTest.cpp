// Address headers: the parser's cases, refused addresses, writing lists back, normalising
// stored headers without losing recipients, and the contact text of tickets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "domain/ContactFns.h"
#include "foundation/Exceptions.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // (name, address)

// Turning the list into plain string pairs lets one EXPECT_EQ compare it whole and print both
// sides. The order is kept, so a case also fails when recipients come back in another order.
Entries EntriesOf(const domain::EmailAddressList_t& list) {
    Entries out;
    for (const domain::EmailAddress_t& e : list)
        out.emplace_back(e.m_name.str(), e.m_address.str());
    return out;
}

struct ParseCase {
    const char* header;
    bool noValidate;
    int result;
    Entries entries;
    const char* rewritten;  // the text after parsing, when it matters
};

// The parser runs here with throwing switched off, so refusals show only in the return value and
// the list.
TEST(AddressListParser, Cases) {
    const ParseCase cases[] = {
        {"Bob Smith  <bob@x.com>", false, 1, {{"Bob Smith", "bob@x.com"}}, nullptr},
        {"<bob@x.com>", false, 1, {{"", "bob@x.com"}}, nullptr},
        {"a@x.com, b@y.com", false, 2, {{"", "a@x.com"}, {"", "b@y.com"}}, "a@x.com; b@y.com"},
        {"a@x.com;;, b@y.com", false, 2, {{"", "a@x.com"}, {"", "b@y.com"}}, nullptr},
        {"\"Smith, Bob\" <bob@x.com>", false, 1, {{"Smith, Bob", "bob@x.com"}}, nullptr},
        {"\"Bob\" junk <bob@x.com>", false, -1, {}, nullptr},
        // The legacy comment form: the name in round brackets after the address.
        {"bob@x.com (Bob Smith)", false, 1, {{"Bob Smith", "bob@x.com"}}, "bob@x.com <Bob Smith>"},
        {"Bob (bob@x.com)", false, 1, {{"Bob", "bob@x.com"}}, "Bob <bob@x.com>"},
        {"[bob@x.com]", false, 1, {{"", "bob@x.com"}}, nullptr},
        {"Bob <a@x.com> <b@x.com>", false, 1, {{"Bob", "b@x.com"}}, nullptr},
        {"Bob <bob@x.com", false, 1, {{"Bob", "bob@x.com"}}, nullptr},
        {"\"Bob\" <bob@x.com", false, -1, {}, nullptr},
        {"\"Bob <bob@x.com>, c@x.com", false, -1, {}, nullptr},
        {"", false, 0, {}, nullptr},
        {" ,; , ", false, 0, {}, nullptr},
        {"\"Say \\\"hi\\\"\" <a@x.com>", false, 1, {{"Say \"hi\"", "a@x.com"}}, nullptr},
        // Entries already read stay when a later one is malformed.
        {"a@x.com, \"B\" x <b@x.com>", false, -1, {{"", "a@x.com"}}, nullptr},
        // Validation turns down the second entry; without it both pass.
        {"a@x.com, nobody", false, 1, {{"", "a@x.com"}}, "a@x.com; nobody"},
        {"a@x.com, nobody", true, 2, {{"", "a@x.com"}, {"", "nobody"}}, nullptr},
        // Control characters inside an address or a name are refused even unvalidated.
        {"bob@x.com\r\nBcc: eve@y.com", true, 0, {}, nullptr},
        {"\"Bob\r\nBcc: eve@y.com\" <bob@x.com>, c@x.com", true, 1, {{"", "c@x.com"}}, nullptr},
        {"\tbob@x.com\r\n", false, 1, {{"", "bob@x.com"}}, nullptr},
        // Names beyond Latin-1 are names like any other.
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2 "
         "<ivan@example.com>, \"O\xE2\x80\x99"
         "Brien \xE2\x80\x93 \xE2\x82\xAC\" <ob@x.com>",
         false,
         2,
         {{"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
           "ivan@example.com"},
          {"O\xE2\x80\x99"
           "Brien \xE2\x80\x93 \xE2\x82\xAC",
           "ob@x.com"}},
         nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.header);
        // The parser edits its input in place, so each case needs its own writable copy; a string
        // literal must never be handed over.
        std::string text = c.header;
        domain::EmailAddressList_t list;
        EXPECT_EQ(domain::ParseAddressList(text.data(), list, false, c.noValidate), c.result);
        EXPECT_EQ(EntriesOf(list), c.entries);
        if (c.rewritten) EXPECT_EQ(text, c.rewritten);
    }
}

// With the third argument true, a refusal becomes an exception. Code 771 stands for an invalid
// address or name and 1539 for one that is too long. A line break in a refused address appears as
// "?" in the message, and a refused name is reported by its address, not by repeating the name.
TEST(AddressListParser, RefusalsThrowWhenAsked) {
    // 250 letters plus the six characters of "@x.com" make 256.
    const std::string longAddress = std::string(250, 'a') + "@x.com";
    const std::string longName = std::string(256, 'n');
    struct Case {
        std::string header;
        int code;
        std::string text;
    };
    const Case cases[] = {
        {"Bob <nope>", 771, "The email address (nope) is invalid"},
        {longAddress, 1539, "Email address exceeded maximum length"},
        {longName + " <a@x.com>", 1539, "Email address real name exceeded maximum length"},
        {"a@x.com\nBcc: e@y.com", 771, "The email address (a@x.com?Bcc: e@y.com) is invalid"},
        {"\"A\rB\" <a@x.com>", 771, "The display name of the email address (a@x.com) is invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::string text = c.header;
        domain::EmailAddressList_t list;
        try {
            domain::ParseAddressList(text.data(), list, true, false);
            // Without this line a parser that returned normally would pass the case unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, c.code);
            EXPECT_EQ(std::string(e.GetMessageText()), c.text);
            EXPECT_EQ(e.m_log, 0);
        }
    }
}

// The writer gets a null buffer and allocates it itself; the caller owns the result and releases
// it with free(). Names are put in quotes, while an entry without a name is written as the bare
// address.
TEST(AddressListWriter, WritesQuotedNamesIntoARecordBuffer) {
    domain::EmailAddressList_t list;
    list.emplace_back("Bob", "b@x.com");
    list.emplace_back("", "c@y.com");
    char* buffer = nullptr;
    int length = -1, allocated = 0;
    domain::AddressListToBuffer(list, &buffer, &length, &allocated);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "\"Bob\" <b@x.com>; c@y.com");
    // The length leaves out the terminator: 15 characters for the first entry, 2 for "; " and 7
    // for the second make 24. The allocation must have room for one more.
    EXPECT_EQ(length, 24);
    EXPECT_GE(allocated, 25);
    std::free(buffer);
}

// Each name after the first holds characters that mean something to the parser, such as
// separators, quotes, a backslash or brackets. If the writer failed to quote or escape them, the
// text would split into other entries or be refused, so names must come back exactly and in order.
TEST(AddressListWriter, NamesRoundTrip) {
    const char* names[] = {"Bob",         "Smith, Bob", "He said \"hi\"",
                           "Back\\slash", "Zoë <z>",    "a;b (c) [d]"};
    domain::EmailAddressList_t list;
    for (const char* name : names) list.emplace_back(name, "x@y.com");
    std::string text;
    domain::AddressListToBuffer(list, text);
    domain::EmailAddressList_t back;
    ASSERT_EQ(domain::ParseAddressList(text.data(), back, true, false), 6) << text;
    EXPECT_EQ(EntriesOf(back), EntriesOf(list));
}

// Normalising parses the text and writes it back in the writer's form. It must be all or nothing:
// a header that breaks off at its second entry would otherwise be stored with only the first.
TEST(AddressListWriter, NormalisingKeepsEveryRecipient) {
    struct Case {
        const char* stored;
        // The expected return value. True means the text was parsed whole, not that it changed:
        // "not-an-address" and the empty text give true and stay the same.
        bool rewritten;
        const char* result;
    };
    const Case cases[] = {
        {"Bob <b@x.com>, c@y.com", true, "\"Bob\" <b@x.com>; c@y.com"},
        {"bob@x.com (Bob)", true, "\"Bob\" <bob@x.com>"},
        {"not-an-address", true, "not-an-address"},
        {"", true, ""},
        // Anything that does not parse whole stays as it was.
        {"a@x.com, \"Bob\" junk <b@x.com>, c@y.com", false, nullptr},
        {"a@x.com, \"Bob <b@x.com>", false, nullptr},
        {"a@x.com, \"B\nob\" <b@x.com>", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string text = c.stored;
        EXPECT_EQ(domain::NormalizeAddressList(text), c.rewritten);
        EXPECT_EQ(text, c.result ? c.result : c.stored);

        // The raw-buffer form behaves the same.
        const size_t size = std::strlen(c.stored) + 1;
        char* raw = static_cast<char*>(std::malloc(size));
        std::memcpy(raw, c.stored, size);
        int length = int(size - 1), allocated = int(size);
        EXPECT_EQ(domain::NormalizeAddressList(&raw, &length, &allocated), c.rewritten);
        EXPECT_EQ(raw, text);
        EXPECT_EQ(length, int(text.size()));
        std::free(raw);
    }
}

// The separator ", " is written only when there is text before it, and it counts towards the
// limit: 250 + 2 leaves three characters of "Robert". The cut must fall between characters, not
// bytes, since "é" takes two bytes in UTF-8 and a byte limit could split it.
TEST(ContactText, AppendsUpTo255Characters) {
    struct Case {
        std::string text;
        const char* name;
        std::string expected;
    };
    const std::string full(256, 't');
    const Case cases[] = {
        {"", "Ann", "Ann"},
        {"Ann", "Bob", "Ann, Bob"},
        {std::string(250, 'a'), "Robert", std::string(250, 'a') + ", Rob"},
        {full, "Bob", full},  // already past the limit: unchanged
        // The limit counts characters of any script: 252 + ", " + "é" is 255.
        {std::string(252, 'a'), "éé", std::string(252, 'a') + ", é"},
        {"Ж", "Жанна Ёлкина", "Ж, Жанна Ёлкина"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        domain::AppendContactName(text, c.name);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

}  // namespace
