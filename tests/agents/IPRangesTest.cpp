// The login address ranges: show and save one owner's ranges (signed storage of high
// addresses, replacement on save, new rows from the browser), refused posts, and the lists by
// agent and by group.
#include "pages/people/IPRanges.h"
#include "tests/agents/PeopleFixture.h"

namespace {

class IPRangePages : public PeoplePages {
protected:
    struct Row {
        int n;
        const char* lower;  // nullptr: the field is not posted
        const char* upper;
    };

    // A save of the ranges of agent or group id, numbered by the browser from maxId on.
    std::string Save(const char* type, int id, int maxId, std::initializer_list<Row> rows) {
        std::string form = Field("action", "update") + Field("Type", type) +
                           Field("ID", std::to_string(id)) + Field("MaxID", std::to_string(maxId));
        std::string numbers;
        for (const Row& r : rows) {
            numbers += (numbers.empty() ? "" : ",") + std::to_string(r.n);
            if (r.lower) form += Field("LowerRange" + std::to_string(r.n), r.lower);
            if (r.upper) form += Field("UpperRange" + std::to_string(r.n), r.upper);
        }
        return Run<CIPRanges>("/ipranges.orv", "POSTXML=1", form + Field("IDCollection", numbers));
    }

    int Ranges(const std::string& where) {
        return Count("SELECT COUNT(*) FROM IPRanges WHERE " + where);
    }
    int IdOf(const std::string& where) {
        return Count("SELECT IPRangeID FROM IPRanges WHERE " + where);
    }
};

TEST_P(IPRangePages, OnlyAdministratorsOpenThem) {
    w.As(2, false, "Dana");
    for (const char* path : {"/ipranges.orv", "/agent_ipaccess.orv", "/ipaccess.orv"})
        EXPECT_NE(Run<CIPRanges>(path, "agentID=2").find("ORV 1283"), std::string::npos) << path;
}

TEST_P(IPRangePages, HighAddressesSurviveTheSignedColumn) {
    ASSERT_EQ(
        Save("Agent", 2, 0, {{0, "10.0.0.1", "10.0.0.255"}, {1, "128.0.0.0", "255.255.255.255"}}),
        "");
    EXPECT_EQ(Ranges("AgentID=2 AND GroupID=0"), 2);
    EXPECT_EQ(Ranges("LowerRange=167772161 AND UpperRange=167772415"), 1);
    EXPECT_EQ(Ranges("LowerRange=-2147483648 AND UpperRange=-1"), 1);

    ASSERT_EQ(Run<CIPRanges>("/ipranges.orv", "agentID=2"), "");
    ExpectGolden(w.Xml(), "agents/ipranges-agent");
    EXPECT_NE(w.Xml().find("LowerRange=\"128.0.0.0\" UpperRange=\"255.255.255.255\""),
              std::string::npos);

    // Neither or both owners: the choice lists, with MaxID on the last of them.
    ASSERT_EQ(Run<CIPRanges>("/ipranges.orv", "agentID=2&groupID=3"), "");
    EXPECT_NE(w.Xml().find("<GroupNames>"), std::string::npos);
    EXPECT_NE(w.Xml().find("<AgentNames MaxID=\"0\">"), std::string::npos) << w.Xml();
}

TEST_P(IPRangePages, SaveReplacesTheOwnersRanges) {
    ASSERT_EQ(Save("Group", 3, 0, {{0, "10.0.0.1", "10.0.0.9"}, {1, "10.0.1.1", "10.0.1.9"}}), "");
    ASSERT_EQ(Save("Agent", 2, 0, {{0, "10.9.0.1", "10.9.0.9"}}), "");
    const int kept = IdOf("LowerRange=167772417");     // 10.0.1.1
    const int dropped = IdOf("LowerRange=167772161");  // 10.0.0.1
    const int maxId = Count("SELECT MAX(IPRangeID) FROM IPRanges") + 1;

    // One stored row kept and changed, one whose upper bound is missing dropped, one new.
    ASSERT_EQ(Save("Group", 3, maxId,
                   {{kept, "10.0.1.1", "10.0.1.200"},
                    {dropped, "10.0.0.1", nullptr},
                    {maxId, "192.168.0.1", "192.168.0.1"}}),
              "");
    EXPECT_EQ(Ranges("GroupID=3"), 2);
    EXPECT_EQ(IdOf("UpperRange=167772616"), kept) << "updated in place";
    EXPECT_EQ(Ranges("IPRangeID=" + std::to_string(dropped)), 0);
    EXPECT_EQ(Ranges("AgentID=2"), 1) << "another owner's range is not touched";

    // A posted number at or above the boundary is a new row even when such an id is stored.
    ASSERT_EQ(Save("Group", 3, kept, {{kept, "10.0.1.1", "10.0.1.9"}}), "");
    EXPECT_EQ(Ranges("GroupID=3"), 2);

    // Naming the owner directly keeps its stored ids without duplicates.
    const std::string form = Field("action", "update") + Field("AgentID", "2") +
                             Field("IDCollection", std::to_string(IdOf("AgentID=2"))) +
                             Field("LowerRange" + std::to_string(IdOf("AgentID=2")), "10.9.0.2") +
                             Field("UpperRange" + std::to_string(IdOf("AgentID=2")), "10.9.0.3");
    ASSERT_EQ(Run<CIPRanges>("/ipranges.orv", "POSTXML=1", form), "");
    EXPECT_EQ(Ranges("AgentID=2"), 1);
    EXPECT_EQ(Ranges("AgentID=2 AND LowerRange=168361986"), 1);

    // An empty list removes every range of the owner.
    ASSERT_EQ(Save("Group", 3, 0, {}), "");
    EXPECT_EQ(Ranges("GroupID=3"), 0);
}

TEST_P(IPRangePages, RefusedSavesChangeNothing) {
    ASSERT_EQ(Save("Agent", 2, 0, {{0, "10.0.0.1", "10.0.0.9"}}), "");
    struct Case {
        const char* what;
        std::string result;
        const char* expected;
    } cases[] = {
        {"part above 255", Save("Agent", 2, 5, {{5, "10.0.0.256", "10.0.1.0"}}),
         "ORV 770: Invalid IP Address"},
        {"unknown owner type", Save("Box", 2, 0, {}), "ORV 771"},
        {"no owner", Save("Agent", 0, 0, {}), "ORV 771"},
        {"damaged list",
         Run<CIPRanges>(
             "/ipranges.orv", "POSTXML=1",
             Field("action", "update") + Field("AgentID", "2") + Field("IDCollection", "1,,2")),
         "ORV 771"},
        {"missing list",
         Run<CIPRanges>("/ipranges.orv", "POSTXML=1",
                        Field("action", "update") + Field("AgentID", "2")),
         "ORV 1537"},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.result.find(c.expected), std::string::npos) << c.what << ": " << c.result;
    EXPECT_EQ(Ranges("AgentID=2 AND LowerRange=167772161"), 1);
}

TEST_P(IPRangePages, ListsByAgentAndByGroupLeaveOutDeletedOwners) {
    w.Exec({"INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (2,0,1,2)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (2,0,3,4)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (3,0,5,6)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (0,3,7,8)",
            "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
            "(9,'gone','Gone',0,0,1)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (9,0,9,10)",
            "INSERT INTO Groups (GroupID,GroupName,ObjectID,IsDeleted) VALUES (4,'Half made',0,1)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (0,4,11,12)"});
    ASSERT_EQ(Run<CIPRanges>("/agent_ipaccess.orv", ""), "");
    ExpectGolden(w.Xml(), "agents/agent_ipaccess");
    ASSERT_EQ(Run<CIPRanges>("/GROUP_IPACCESS.orv", ""), "");
    EXPECT_NE(w.Xml().find("<Group ID=\"3\" Name=\"Support\">"), std::string::npos) << w.Xml();
    EXPECT_EQ(w.Xml().find("Half made"), std::string::npos);

    // The frame, and the single-owner key in another spelling, write nothing.
    for (const char* path : {"/ipaccess.orv", "/IPRANGES.orv"}) {
        ASSERT_EQ(Run<CIPRanges>(path, "agentID=2"), "") << path;
        EXPECT_EQ(w.Xml(), "<root/>") << path;
    }
}

PEOPLE_TEST_SUITE(IPRangePages);

}  // namespace
