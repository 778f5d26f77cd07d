// String functions: strict IP texts, ticket tags with their cuts, record text buffers and the
// administrator test on both databases.
#include <cstdlib>
#include <cstring>
#include <string>

#include "ConfigFixture.h"
#include "domain/AgentFns.h"
#include "foundation/Exceptions.h"
#include "foundation/StringFns.h"
#include "tests/support/TestDb.h"

// Checks the string helpers against tables of inputs and expected results, and the administrator
// test against real rows. Addresses are converted both ways, and a refused text has to end in an
// exception with its code and message. The SubjectTags loops write their switches before each
// case, because a value set for one case would otherwise carry into the next. RecordBuffers is one
// sequence on a single buffer, where each step starts from the size the step before it left.
TEST(IPText, Conversions) {
    const struct {
        const char* text;
        DWORD address;
        const char* shown;
    } valid[] = {
        {"192.168.0.1", 0xC0A80001, "192.168.0.1"},
        {"10.1", 0x0A010000, "10.1.0.0"},
        {"10.1.0.0", 0x0A010000, "10.1.0.0"},
        {" 1.2.3.4\t", 0x01020304, "1.2.3.4"},
        {"0.0.0.0", 0, "0.0.0.0"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"010.001.0.9", 0x0A010009, "10.1.0.9"},
    };
    for (const auto& c : valid) {
        EXPECT_EQ(StringToIP(c.text), c.address) << c.text;
        char shown[16];
        IPToString(c.address, shown);
        EXPECT_STREQ(shown, c.shown);
    }
    // Up to four parts are accepted, each a plain decimal number from 0 to 255; an empty part, a
    // sign, an inner blank or a trailing letter refuses the whole text.
    const char* refused[] = {"10.1.2.256", "1.2.3.-1", "10abc.1", "1.2.3.4.5", "",
                             "  ",         "1..2",     "1.2.",    ".1",        "+1.2.3.4",
                             "1234.1",     "1. 2.3.4", "1.2.3.4x"};
    for (const char* text : refused) {
        try {
            StringToIP(text);
            ADD_FAILURE() << "accepted: '" << text << "'";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 770) << text;
            EXPECT_STREQ(e.GetMessageText(), "Invalid IP Address");
        }
    }
}

using SubjectTags = ConfigFixture;

TEST_F(SubjectTags, RemovedAndAdded) {
    const std::string a300(300, 'a');
    // A removed tag leaves the blanks on both sides of it, hence the double spaces expected.
    // Before a tag the subject may keep 230 characters, dots included (227 + 3). With
    // UseTicketNoInSubject it is 219, lower by the 11 characters of "Ticket No. ", even where
    // parentheses win and the tag written is the short one. With noTag the cut is at 255, without
    // dots.
    const struct {
        DWORD par, ticketNo;
        std::string subject;
        int noTag;
        std::string expected;  // ticket 12, outbound message 40
    } cases[] = {
        {0, 0, "Help [12:34]", 0, "Help  [12:40]"},
        {0, 1, "Order [Ticket No. 5:9]", 0, "Order  [Ticket No. 12:40]"},
        {0, 0, "Order [Ticket No. 5:9]", 0, "Order [Ticket No. 5:9] [12:40]"},
        {0, 0, "Meeting [10:30]", 0, "Meeting  [12:40]"},
        {1, 0, "Re (5:9) [1:2]", 0, "Re   (12:40)"},
        {0, 0, "Re (5:9)", 0, "Re (5:9) [12:40]"},
        {1, 1, "x [Ticket No. 1:2]", 0, "x  (12:40)"},
        {0, 0, "A [1:2] B [3:4][5:6]", 1, "A  B "},  // noTag still removes
        {0, 0, "[12] [:] [1:2x]", 1, "[12]  [1:2x]"},
        {0, 0, a300, 0, std::string(227, 'a') + "... [12:40]"},
        {0, 0, std::string(230, 'a'), 0, std::string(230, 'a') + " [12:40]"},
        {0, 1, std::string(219, 'a'), 0, std::string(219, 'a') + " [Ticket No. 12:40]"},
        {0, 1, std::string(220, 'a'), 0, std::string(216, 'a') + "... [Ticket No. 12:40]"},
        {1, 1, std::string(220, 'a'), 0, std::string(216, 'a') + "... (12:40)"},
        {0, 0, a300, 1, std::string(255, 'a')},
    };
    for (const auto& c : cases) {
        SetSwitch("UseParInSubject", c.par);
        SetSwitch("UseTicketNoInSubject", c.ticketNo);
        std::string subject = c.subject;
        AddTicketTagToSubject(12, 40, subject, c.noTag);
        EXPECT_EQ(subject, c.expected) << c.subject << " " << c.par << c.ticketNo;
    }
}

// The lengths count characters of any width: a Cyrillic subject is cut where a Latin one of as
// many letters is, and a tag reaches past 128 characters, not bytes.
TEST_F(SubjectTags, LengthsCountCharacters) {
    // Repeats a whole UTF-8 sequence, so n counts characters: 230 of the two-byte letter are 460
    // bytes.
    auto times = [](const char* character, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += character;
        return out;
    };
    // The tag in the last case is 104 characters but 204 bytes long, so a search limited to 128
    // bytes would miss its end.
    const struct {
        DWORD ticketNo;
        std::string subject;
        int noTag;
        std::string expected;
    } cases[] = {
        {0, times("\xD0\x96", 230), 0, times("\xD0\x96", 230) + " [12:40]"},
        {0, times("\xD0\x96", 300), 0, times("\xD0\x96", 227) + "... [12:40]"},
        {1, times("\xD0\x96", 220), 0, times("\xD0\x96", 216) + "... [Ticket No. 12:40]"},
        {0, times("\xF0\x9F\x98\x80", 300), 1, times("\xF0\x9F\x98\x80", 255)},
        {1, "x [" + times("\xD0\x96", 100) + ":1] y", 1, "x  y"},
    };
    for (const auto& c : cases) {
        SetSwitch("UseTicketNoInSubject", c.ticketNo);
        std::string subject = c.subject;
        AddTicketTagToSubject(12, 40, subject, c.noTag);
        EXPECT_EQ(subject, c.expected) << c.subject.size();
    }
}

TEST_F(SubjectTags, MissingSwitchesMeanPlainForm) {
    // No switch is written in this test, so only the square-bracket pair of numbers is taken for a
    // tag.
    std::string s = "Re: [7:8] (7:8) [Ticket No. 7:8]";
    RemoveTicketTags(s);
    EXPECT_EQ(s, "Re:  (7:8) [Ticket No. 7:8]");
}

TEST(RecordBuffers, CopyTextToBuffer) {
    char* buffer = nullptr;
    int allocated = 0;
    // Copying nothing into a null buffer allocates nothing, so the pointer stays null.
    CopyTextToBuffer(0, &allocated, "", &buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(allocated, 0);

    StringToBuffer("hello", &buffer, &allocated);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(allocated, 6);
    char* first = buffer;
    StringToBuffer("hi", &buffer, &allocated);  // fits: the buffer is kept
    EXPECT_EQ(buffer, first);
    EXPECT_STREQ(buffer, "hi");
    EXPECT_EQ(allocated, 6);
    CopyTextToBuffer(3, &allocated, "abcdefgh", &buffer);  // terminated at the length
    EXPECT_STREQ(buffer, "abc");
    // Needs 13 characters and a terminator, more than the 6 bytes held. Growing may move the
    // buffer, so the pointer saved in first is not used again.
    StringToBuffer("a longer text", &buffer, &allocated);
    EXPECT_STREQ(buffer, "a longer text");
    EXPECT_EQ(allocated, 14);
    // Unlike the null buffer at the start, an existing one is kept and only emptied.
    StringToBuffer("", &buffer, &allocated);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(allocated, 14);
    std::free(buffer);
}

TEST(AgentAdmin, MembershipOfGroupTwo) {
    for (CTestDb::Kind kind : CTestDb::AvailableKinds()) {
        // A new database for each kind, so the table never exists yet.
        CTestDb db(kind);
        db.Exec(
            "CREATE TABLE AgentGroupings (AgentGroupingID INTEGER, AgentID INTEGER, "
            "GroupID INTEGER)");
        db.Exec("INSERT INTO AgentGroupings VALUES (1, 1, 2)");
        // Agent 5 has a row whose own ID is 2 but no membership of group 2, and agent 2 has no
        // row, so a query on the wrong column would fail here.
        db.Exec("INSERT INTO AgentGroupings VALUES (2, 5, 1)");
        db.Exec("INSERT INTO AgentGroupings VALUES (3, 5, 3)");
        EXPECT_TRUE(domain::IsAgentAdmin(db.Conn(), 1)) << CTestDb::KindName(kind);
        EXPECT_FALSE(domain::IsAgentAdmin(db.Conn(), 5)) << CTestDb::KindName(kind);
        EXPECT_FALSE(domain::IsAgentAdmin(db.Conn(), 2)) << CTestDb::KindName(kind);
    }
}
