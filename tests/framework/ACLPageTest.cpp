// The access-rights pages: who may open them, the single-object and overview documents, and the
// update with its duplicate rule, deletions, refusal of unreadable posts and the effect on the
// next access check.
#include "domain/AccessLevels.h"
#include "pages/framework/ACLPage.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

class ACLPages : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            SeedPeople(w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        w.As(1, true, "Administrator");
    }

    // Runs the page for path; "" or the failure's code and text.
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        w.Begin(path, query, form);
        PageEntry_t entry;
        return ServePage<CACLPage>(w.request, entry);
    }

    std::string Update(const std::string& collection, const std::string& entries,
                       const char* extra = "") {
        return Run("/accessrights.orv", "POSTXML=1",
                   "<Action>update</Action><ObjectTypeID>2</ObjectTypeID><ID>7</ID>"
                   "<AccessControlMaxID>" +
                       std::to_string(MaxId() + 1) + "</AccessControlMaxID><ACLCollection>" +
                       collection + "</ACLCollection>" + entries + extra);
    }

    static std::string Entry(int n, const char* kind, int who, int level) {
        std::string s = "<AccessLevel" + std::to_string(n) + ">" + std::to_string(level) +
                        "</AccessLevel" + std::to_string(n) + "><AgentOrGroup" + std::to_string(n) +
                        ">" + kind + "</AgentOrGroup" + std::to_string(n) + ">";
        s += std::string("<") + kind + std::to_string(n) + ">" + std::to_string(who) + "</" + kind +
             std::to_string(n) + ">";
        return s;
    }

    int MaxId() { return w.Count("SELECT MAX(AccessControlID) FROM AccessControl"); }
    int Rows(const char* where) {
        return w.Count(std::string("SELECT COUNT(*) FROM AccessControl WHERE ") + where);
    }

    PageWorld w;
};

TEST_F(ACLPages, OnlyAdministratorsOpenThem) {
    w.As(2, false, "Dana");
    EXPECT_NE(Run("/accessrights.orv", "ObjectTypeID=2&ID=7").find("ORV 1283"), std::string::npos);
    EXPECT_NE(Run("/accesscontrol.orv", "").find("ORV 1283"), std::string::npos);
}

TEST_F(ACLPages, SingleObjectView) {
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,3,107)",
            // A row of an agent that no longer exists is not shown.
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(99,0,4,107)"});
    ASSERT_EQ(Run("/accessrights.orv", "ObjectTypeID=2&ID=7"), "");
    std::string xml = w.Xml();
    const int shownMax = w.Count(
        "SELECT MAX(AccessControlID) FROM AccessControl WHERE ObjectID=107 AND AgentID<>99");
    EXPECT_NE(xml.find("<AccessControlList ObjectType=\"TicketBoxes\" Name=\"Sales\" ID=\"7\" "
                       "ObjectID=\"107\" UseDefaultRights=\"0\" DefaultObject=\"0\" "
                       "AccessControlMaxID=\"" +
                       std::to_string(shownMax + 1) + "\">"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("AgentID=\"99\""), std::string::npos);
    // Group rows come before agent rows.
    EXPECT_LT(xml.find("GroupID=\"3\""), xml.find("AgentID=\"2\""));
    for (const char* part : {"<DefaultACL>", "<DefaultACLs>", "<AgentNames>", "<GroupNames>",
                             "<TicketBoxNames>", "<TicketCategoryNames>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;

    // A type without item objects is shown as its default object.
    ASSERT_EQ(Run("/objectrights.orv", "ObjectTypeID=5&ID=9"), "");
    EXPECT_NE(w.Xml().find("Name=\"Standard Responses\" ID=\"0\""), std::string::npos) << w.Xml();
    EXPECT_NE(w.Xml().find("DefaultObject=\"1\""), std::string::npos);

    // An object without rows; an object that does not exist; an unknown type.
    ASSERT_EQ(Run("/accessrights.orv", "ObjectTypeID=2&ID=8"), "");
    EXPECT_NE(w.Xml().find("AccessControlMaxID=\"0\""), std::string::npos);
    EXPECT_NE(Run("/accessrights.orv", "ObjectTypeID=2&ID=55").find("ORV 771"), std::string::npos);
    EXPECT_NE(Run("/accessrights.orv", "ObjectTypeID=25&ID=0").find("ORV 771"), std::string::npos);
}

TEST_F(ACLPages, OverviewForOtherPageNames) {
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,3,107)"});
    // Letter case matters: this is not the single-object page.
    ASSERT_EQ(Run("/AccessRights.orv", "ObjectTypeID=2&ID=7"), "");
    std::string xml = w.Xml();
    EXPECT_EQ(xml.find("AccessControlMaxID"), std::string::npos);
    EXPECT_NE(xml.find("<CustomACL>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Name=\"Sales\" ID=\"7\" ObjectTypeID=\"2\""), std::string::npos) << xml;
    // Group rows show "-- NONE --" as their agent.
    EXPECT_NE(xml.find("AgentName=\"-- NONE --\" GroupID=\"3\" GroupName=\"Support\""),
              std::string::npos)
        << xml;
}

TEST_F(ACLPages, UpdateKeepsOneEntryPerPrincipalAndIsSeenAtTheNextCheck) {
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,1,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(3,0,4,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,1,1)"});
    const int danaRow = w.Count("SELECT AccessControlID FROM AccessControl WHERE AgentID=2");
    const int otherObjectRow =
        w.Count("SELECT AccessControlID FROM AccessControl WHERE GroupID=3 AND ObjectID=1");
    // Dana's access before the change fills the cache.
    EXPECT_EQ(domain::CAccessLevels::Instance().Level(*w.db.Query().GetConnection(), 2, 2, 7), 1);

    const int d = danaRow, o = otherObjectRow, n1 = MaxId() + 1, n2 = MaxId() + 2;
    std::string entries = Entry(d, "Agent", 2, 3) + Entry(n1, "Group", 3, 2) +
                          Entry(n2, "Group", 3, 3) + Entry(o, "Agent", 2, 3);
    std::string collection = std::to_string(d) + "," + std::to_string(n1) + "," +
                             std::to_string(n2) + "," + std::to_string(o);
    ASSERT_EQ(Update(collection, entries), "");

    EXPECT_EQ(Rows("ObjectID=107"), 2) << "Eli's row went, Dana and the group stay once each";
    EXPECT_EQ(Rows("ObjectID=107 AND AgentID=2 AND AccessLevel=3"), 1);
    EXPECT_EQ(w.Count("SELECT AccessControlID FROM AccessControl WHERE ObjectID=107 AND "
                      "AgentID=2"),
              danaRow)
        << "an existing row is updated in place";
    EXPECT_EQ(Rows("ObjectID=107 AND GroupID=3 AND AccessLevel=3"), 1);
    EXPECT_EQ(Rows("ObjectID=1 AND GroupID=3"), 1) << "another object's row is not touched";
    EXPECT_EQ(domain::CAccessLevels::Instance().Level(*w.db.Query().GetConnection(), 2, 2, 7), 3);

    // Default rights: every row of the object goes, whatever is posted.
    ASSERT_EQ(Update(std::to_string(d), Entry(d, "Agent", 2, 4),
                     "<UseDefaultRights>1</UseDefaultRights>"),
              "");
    EXPECT_EQ(Rows("ObjectID=107"), 0);
    EXPECT_EQ(w.Count("SELECT UseDefaultRights FROM Objects WHERE ObjectID=107"), 1);
}

// An agent whom new rights let read a box finds it in his menu; one who could read it before
// keeps his own choice (he may have stopped watching it).
TEST_F(ACLPages, NewReadersOfABoxWatchIt) {
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,1,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(3,0,4,107)"});
    const int d = w.Count("SELECT AccessControlID FROM AccessControl WHERE AgentID=2");
    const int e = w.Count("SELECT AccessControlID FROM AccessControl WHERE AgentID=3");
    ASSERT_EQ(Update(std::to_string(d) + "," + std::to_string(e),
                     Entry(d, "Agent", 2, 2) + Entry(e, "Agent", 3, 4)),
              "");
    for (auto [agent, views] : {std::pair{2, 1}, {3, 0}})
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewTypeID=6 AND "
                          "TicketBoxID=7 AND AgentID=" +
                          std::to_string(agent)),
                  views)
            << "agent " << agent;
}

TEST_F(ACLPages, UnreadablePostsChangeNothing) {
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(3,0,2,107)"});
    const int a = w.Count("SELECT AccessControlID FROM AccessControl WHERE AgentID=2");
    const int b = w.Count("SELECT AccessControlID FROM AccessControl WHERE AgentID=3");
    // A gap in the list would otherwise save entry a alone and delete b.
    std::string result = Update(std::to_string(a) + ",," + std::to_string(b),
                                Entry(a, "Agent", 2, 3) + Entry(b, "Agent", 3, 3));
    EXPECT_NE(result.find("ORV 771"), std::string::npos) << result;
    // An entry without its level field.
    result = Update(std::to_string(a), "<AgentOrGroup" + std::to_string(a) +
                                           ">Agent</AgentOrGroup" + std::to_string(a) + ">");
    EXPECT_NE(result.find("ORV 1537"), std::string::npos) << result;
    // No object for the type and id.
    result = Run("/accessrights.orv", "POSTXML=1",
                 "<Action>update</Action><ObjectTypeID>2</ObjectTypeID><ID>55</ID>"
                 "<AccessControlMaxID>0</AccessControlMaxID><ACLCollection></ACLCollection>");
    EXPECT_NE(result.find("Unable to obtain ObjectID"), std::string::npos) << result;

    EXPECT_EQ(Rows("ObjectID=107 AND AccessLevel=2"), 2);
}

}  // namespace
