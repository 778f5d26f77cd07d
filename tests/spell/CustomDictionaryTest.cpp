// The custom dictionary page on both databases: who may list and change which dictionary, the
// one-word-per-dictionary rule, and batched deletes that never reach another dictionary.
#include "domain/AccessLevels.h"
#include "pages/messages/CustomDictionary.h"
#include "tests/spell/SpellWorld.h"
#include "tests/support/Golden.h"

namespace {

// Each test gets a fresh world on one kind of database, with the people seeded and the
// administrator signed in. Run sends a single request through the page and returns its failure
// text, empty on success. Insert builds on Run, while Words reads the table directly, so a check
// on what was stored does not depend on the page's own listing.
class CustomDictionaryPage : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        // Skipping leaves SetUp before the world is built and keeps the test body from running, so
        // the null pointer is not used.
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        s = std::make_unique<SpellWorld>(GetParam());
        // Turns an exception during seeding into a failure that carries its description.
        try {
            SeedPeople(s->w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        s->w.As(1, true, "Administrator");
    }

    std::string Run(const std::string& query, const std::string& form = "") {
        s->w.Begin("/customdictionary.orv", query, form);
        PageEntry_t entry;
        return ServePage<CCustomDictionary>(s->w.request, entry);
    }
    // The word goes into the XML as it stands, so tests must pass words without markup characters.
    std::string Insert(int agent, const std::string& word) {
        return Run("POSTXML=1&AgentID=" + std::to_string(agent),
                   "<action>insert</action><WORD>" + word + "</WORD>");
    }
    int Words(const std::string& where) {
        return s->w.Count("SELECT COUNT(*) FROM CustomDictionary WHERE " + where);
    }

    std::unique_ptr<SpellWorld> s;
};

TEST_P(CustomDictionaryPage, ListsTheDictionaryWithTheLevel) {
    ASSERT_EQ(Insert(3, "frimble"), "");
    ASSERT_EQ(Insert(3, "Zorblax"), "");
    ASSERT_EQ(Insert(2, "other"), "");
    // The words are inserted as administrator first, because agent 2 may list dictionary 3 but not
    // add to it.
    s->w.As(2, false, "Dana");
    s->w.Exec(
        {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(2,0,2,103)"});
    // The access levels live in one shared instance. It is cleared so that the row just written
    // straight to the table counts for the next request.
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Run("AgentID=3"), "");
    ExpectGolden(s->w.Xml(), "spell/customdictionary-list", {"ID"});
}

TEST_P(CustomDictionaryPage, AccessByDictionaryAndAction) {
    s->w.Exec(
        {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(2,0,2,103)"});
    domain::CAccessLevels::Instance().Clear();
    s->w.As(2, false, "Dana");
    struct Case {
        const char* query;
        const char* form;
        // Says just whether error 1283 is absent from the answer; it does not promise that the
        // request did its work.
        bool allowed;
    } cases[] = {
        {"AgentID=3", "", true},
        {"POSTXML=1&AgentID=3", "<action>insert</action><WORD>w</WORD>", false},
        {"POSTXML=1&AgentID=3", "<action>delete</action><selectID>1</selectID>", false},
        // An action matches in any letter case, and asks its rights in every spelling.
        {"POSTXML=1&AgentID=3", "<action>INSERT</action><WORD>w</WORD>", false},
        {"POSTXML=1&AgentID=3", "<action>Delete</action><selectID>1</selectID>", false},
        {"AgentID=0", "", false},
        {"POSTXML=1&AgentID=0", "<action>insert</action><WORD>w</WORD>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + c.form);
        const std::string error = Run(c.query, c.form);
        EXPECT_EQ(error.find("1283") == std::string::npos, c.allowed) << error;
    }
    // Without an AgentID the page does not fall back to a dictionary of its own choice but fails
    // with 1536.
    EXPECT_NE(Run("").find("1536"), std::string::npos);
}

TEST_P(CustomDictionaryPage, AWordOncePerDictionary) {
    ASSERT_EQ(Insert(2, "frimble"), "");
    const std::string again = Insert(2, "frimble");
    EXPECT_NE(again.find("1541"), std::string::npos) << again;
    EXPECT_NE(again.find("The specified word already exists in the custom dictionary"),
              std::string::npos);
    EXPECT_EQ(Insert(3, "frimble"), "");
    EXPECT_EQ(Insert(0, "frimble"), "");
    // One row each for dictionaries 2, 3 and 0. The refused second insert into dictionary 2 must
    // not have left a fourth.
    EXPECT_EQ(Words("Word='frimble'"), 3);
    EXPECT_NE(Run("POSTXML=1&AgentID=2", "<action>insert</action>").find("1537"),
              std::string::npos);
}

TEST_P(CustomDictionaryPage, DeletesInBatchesOnlyFromTheDictionary) {
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Insert(2, "w" + std::to_string(i)), "");
    ASSERT_EQ(Insert(3, "keep"), "");
    const int first = s->w.Count("SELECT MIN(CustomDictionaryID) FROM CustomDictionary");
    std::string ids;
    // The bound is inclusive, so the list has 61 IDs: the 60 words of dictionary 2 and, as the
    // last, the word of dictionary 3. This counts on the identities being consecutive.
    for (int id = first; id <= first + 60; ++id)
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
    // The foreign ID causes no error; it is passed over, and the word in dictionary 3 survives.
    ASSERT_EQ(Run("POSTXML=1&AgentID=2", "<action>delete</action><selectID>" + ids + "</selectID>"),
              "");
    EXPECT_EQ(Words("AgentID=2"), 0);
    EXPECT_EQ(Words("AgentID=3"), 1);
    EXPECT_NE(Run("POSTXML=1&AgentID=2", "<action>delete</action>").find("1537"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, CustomDictionaryPage,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
