// Access levels from AccessControl rows: own and group rights, default objects, the type loads and
// the rights-filtered ticket-box list, on SQLite and PostgreSQL.
#include "domain/AccessLevels.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/AccessCache.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Checks which access level an agent gets on an object, and which ticket boxes a list offers him,
// against real tables on two kinds of database. SetUp builds a seeded world, a test adds
// AccessControl rows by SQL, then asks domain::CAccessLevels or CAccessCache and compares the
// answer. Levels are kept in the CAccessLevels singleton, so rows must be in place before an
// object's first check, or Clear must run before a changed row counts.
class AccessLevels : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    // The skip comes before the world is built, so a run without PostgreSQL needs no server. An
    // exception while seeding becomes a fatal failure. After a skip or a fatal failure here
    // GoogleTest leaves out the test body, which would otherwise work on a null or half-seeded w.
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        try {
            w = std::make_unique<PageWorld>(GetParam());
            SeedPeople(*w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }
    // actual is the id within its type, not the ObjectID: box 7 is asked for as type 2, actual 7,
    // while its rows name object 107.
    unsigned Level(int agent, int type, int actual) {
        return domain::CAccessLevels::Instance().Level(*w->db.Query().GetConnection(), agent, type,
                                                       actual);
    }
    std::unique_ptr<PageWorld> w;
};

TEST_P(AccessLevels, RuleOverOwnGroupAndDefaultRights) {
    w->Exec({
        // Box 7: Dana 2 of her own, her group 3; Eli nothing.
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,107)",
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,3,107)",
        // Box 8 uses the default rights: rows of its own do not count.
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,4,108)",
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,1,2)",
        // Dana is given only 1 on her own agent object; Eli may view agent 2.
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,1,102)",
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,2,1)",
        // Contacts (type 3, default object 3) for the group.
        "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,3)",
    });
    // Box 7 gives Dana 3, as her group's row beats her own 2. Box 8 gives her 1 and not the 4 on
    // object 108, because default rights lead to object 2, where her group has 1. On her own agent
    // object the row says 1, yet she gets 3.
    struct Case {
        const char* what;
        int agent, type, actual;
        unsigned level;
    } cases[] = {
        {"group row above own row", 2, 2, 7, 3},
        {"no rows, no group", 3, 2, 7, 0},
        {"box on default rights takes the default object's level", 2, 2, 8, 1},
        {"box on default rights, agent without default rights", 3, 2, 8, 0},
        {"own agent object is at least change", 2, 1, 2, 3},
        {"agent on default rights", 3, 1, 2, 2},
        {"box without Objects row answers the type default", 2, 2, 99, 1},
        {"group without Objects row", 2, 4, 99, 0},
        {"default-only type through the group", 2, 3, 0, 2},
        {"default-only type, no rights", 3, 3, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Level(c.agent, c.type, c.actual), c.level) << c.what;
    // A group id without object is asked again each time: nothing is stored for it.
    const size_t before = domain::CAccessLevels::Instance().Size();
    Level(2, 4, 99);
    EXPECT_EQ(domain::CAccessLevels::Instance().Size(), before);
}

TEST_P(AccessLevels, ChangesAreSeenAfterClearAndNewItemsAtOnce) {
    w->Exec(
        {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(3,0,2,107)"});
    // This check also loads the level; without it the later "still 2" would find nothing cached
    // and read the new 4.
    EXPECT_EQ(Level(3, 2, 7), 2u);
    w->Exec({"UPDATE AccessControl SET AccessLevel=4 WHERE AgentID=3 AND ObjectID=107",
             // A box created after the load.
             "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
             "VALUES (109,9,2,0,0)",
             "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
             "(9,'Returns','',109,0)",
             "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
             "(3,0,3,109)"});
    // Box 7 is asked before box 9, so this result rests on the first load alone and not on
    // whatever the check of the new box loads.
    EXPECT_EQ(Level(3, 2, 7), 2u) << "cached until cleared";
    EXPECT_EQ(Level(3, 2, 9), 3u) << "a new box is loaded at its first check";
    domain::CAccessLevels::Instance().Clear();
    EXPECT_EQ(Level(3, 2, 7), 4u);
}

TEST_P(AccessLevels, TicketBoxListFiltersByLevelAndPutsBoxOneFirst) {
    // Eli gets 2 on Sales and 3 on object 28, whose own rows count only once UseDefaultRights is
    // 0. Box 8 stays on the default rights, where he has none.
    w->Exec(
        {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(3,0,2,107)",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
         "(3,0,3,28)",
         "UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=28"});
    auto list = [&](unsigned char min, int selected, int& count) {
        CXMLDocument doc;
        doc.SetDocument("<root/>");
        doc.FindElement();
        count = CAccessCache::Instance().ListTicketBoxNames(*w->db.Query().GetConnection(), doc,
                                                            &w->cache, 3, min, selected);
        return doc.Text();
    };
    int count = 0;
    // Box 1 ("Inbox") sorts after "Billing" by name but stands first.
    std::string all = list(0, 0, count);
    EXPECT_EQ(count, 3);
    EXPECT_LT(all.find("\"Inbox\""), all.find("\"Billing\"")) << all;
    EXPECT_LT(all.find("\"Billing\""), all.find("\"Sales\"")) << all;

    // The minimum is inclusive: Sales at exactly 2 stays, while Billing at 0 drops out.
    std::string view = list(2, 0, count);
    EXPECT_EQ(count, 2);
    EXPECT_NE(view.find("\"Sales\""), std::string::npos);
    EXPECT_EQ(view.find("\"Billing\""), std::string::npos);

    // No row here reaches 5, so the level alone would leave the list empty; box 8 is there only
    // because it is the selected one.
    std::string selectedOnly = list(5, 8, count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(selectedOnly.find("ID=\"8\""), std::string::npos);

    domain::CAccessLevels::Instance().Clear();
    int none = 0;
    CXMLDocument doc;
    doc.SetDocument("<root/>");
    doc.FindElement();
    // Dana has no level of 4 here and nothing is selected, so the count is 0, but the empty
    // TicketBoxNames element is still written.
    none = CAccessCache::Instance().ListTicketBoxNames(*w->db.Query().GetConnection(), doc,
                                                       &w->cache, 2, 4, 0);
    EXPECT_EQ(none, 0);
    EXPECT_NE(doc.Text().find("<TicketBoxNames/>"), std::string::npos) << doc.Text();
}

// Runs each test above once per database. The lambda makes the test name's suffix, which
// GoogleTest requires to be unique and free of characters such as spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Db, AccessLevels,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
