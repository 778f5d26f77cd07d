// The group pages: the list with members in name order, the edit document, inserts with
// unique names, updates that keep the built-in memberships, and deletes of a group with all
// the rows that name it.
#include "pages/people/Groups.h"
#include "tests/agents/PeopleFixture.h"

namespace {

// Sends requests to CGroups and checks the returned string, empty on success and with an ORV
// number on refusal, together with the document and the stored rows. Save posts the edit form for
// both inserts and updates, told apart by its action, while deletes are posted straight to the
// list page. The tests build on the fixture's agents 1 to 3 and groups 1 to 3; groups 1 and 2 are
// built in and follow stricter rules than group 3.
class GroupPages : public PeoplePages {
protected:
    std::string Save(const char* action, int id, const std::string& name,
                     const std::string& members, const std::string& extra = "") {
        // The group id travels in the query string and not in the form, so an insert passes 0. The
        // escalation flag is posted as 1, which makes it visible in the stored row and in the edit
        // document.
        return Run<CGroups>("/editgroup.orv", "POSTXML=1&ID=" + std::to_string(id),
                            Field("Action", action) + Field("GroupName", name) +
                                Field("AgentIDCollection", members) + Field("isEscGroup", "1") +
                                Field("useEscTicketBox", "0") + extra);
    }
    // Counts membership rows as they are stored, including those of deleted agents.
    int Members(int groupId) {
        return Count("SELECT COUNT(*) FROM AgentGroupings WHERE GroupID=" +
                     std::to_string(groupId));
    }
};

TEST_P(GroupPages, OnlyAdministratorsOpenThem) {
    w.As(2, false, "Dana");
    for (const char* path : {"/groups.orv", "/editgroup.orv"})
        EXPECT_NE(Run<CGroups>(path, "ID=3").find("ORV 1283"), std::string::npos) << path;
}

TEST_P(GroupPages, ListAndEditDocuments) {
    // Agent 3 is added before agent 1, so the order of insertion does not supply the name order.
    // Agent 9 is a deleted member, and group 4 has no members, to show that a group without any is
    // still handled.
    w.Exec({"INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (3,3)",
            "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (1,3)",
            "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
            "(9,'gone','Gone',0,0,1)",
            "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (9,3)",
            "INSERT INTO Groups (GroupID,GroupName,ObjectID,IsDeleted,IsEscalationGroup,"
            "UseEscTicketBox,AssignToTicketBoxID) VALUES (4,'Empty',0,0,1,0,7)"});
    ASSERT_EQ(Run<CGroups>("/groups.orv", ""), "");
    ExpectGolden(w.Xml(), "agents/groups-list");

    ASSERT_EQ(Run<CGroups>("/editgroup.orv", "ID=3"), "");
    ExpectGolden(w.Xml(), "agents/editgroup-existing");
    ASSERT_EQ(Run<CGroups>("/editgroup.orv", ""), "");
    EXPECT_EQ(entry.title, "New Group");
    EXPECT_NE(Run<CGroups>("/editgroup.orv", "ID=55").find("ORV 771"), std::string::npos);
}

TEST_P(GroupPages, InsertAddsTheGroupWithItsMembers) {
    // The member list holds a blank and names agent 3 twice; it must be read as agents 3 and 2,
    // giving two rows.
    ASSERT_EQ(Save("insert", 0, "Night shift", "3, 2,3", Field("AssignToTicketBoxId", "8")), "");
    const int id = Count("SELECT GroupID FROM Groups WHERE GroupName='Night shift'");
    const std::string group = std::to_string(id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Groups WHERE GroupID=" + group +
                    " AND IsDeleted=0 AND IsEscalationGroup=1 AND UseEscTicketBox=0 AND "
                    "AssignToTicketBoxID=8"),
              1);
    EXPECT_EQ(Members(id), 2) << "each agent once";
    // Its object follows the default rights of groups until it is given its own.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Objects INNER JOIN Groups ON "
                    "Objects.ObjectID=Groups.ObjectID WHERE ObjectTypeID=4 AND "
                    "UseDefaultRights=1 AND ActualID=" +
                    group),
              1);
    // Names are unique as the database compares them: letter case does not matter.
    for (const char* name : {"Night shift", "NIGHT SHIFT", "support"}) {
        const std::string result = Save("insert", 0, name, "2");
        EXPECT_NE(result.find("ORV 1540: Group name must be unique"), std::string::npos)
            << name << ": " << result;
    }
    // Three groups from the fixture and one insert make 4; the refused inserts left no row behind.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Groups"), 4);
}

TEST_P(GroupPages, UpdateKeepsBuiltInMembershipsAndDeletedMembers) {
    w.Exec(
        {"INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
         "(9,'gone','Gone',0,0,1)",
         "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (9,3)",
         "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)"});
    // Group 3: Dana leaves, Eli joins, the deleted member stays untouched.
    ASSERT_EQ(Save("update", 3, "Support desk", "3"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentGroupings WHERE GroupID=3 AND AgentID IN (3,9)"), 2);
    // Agents 3 and 9 account for both rows, so Dana's is gone.
    EXPECT_EQ(Members(3), 2);
    ASSERT_EQ(Run<CGroups>("/editgroup.orv", "ID=3"), "");
    EXPECT_NE(w.Xml().find("Name=\"Support desk\" isEscGroup=\"1\" useEscTicketBox=\"0\""),
              std::string::npos)
        << w.Xml();

    // Group 2 always keeps agent 1; group 1 changes its name and flags only.
    ASSERT_EQ(Save("update", 2, "Admins", "2"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentGroupings WHERE GroupID=2 AND AgentID IN (1,2)"), 2);
    // An empty list would clear an ordinary group; for group 1 it is ignored, and the two
    // memberships remain.
    ASSERT_EQ(Save("update", 1, "All", ""), "");
    EXPECT_EQ(Members(1), 2);
    EXPECT_EQ(Text("SELECT GroupName FROM Groups WHERE GroupID=1"), "All");

    // "Admins" has been the name of group 2 since the update above, so uniqueness is checked on
    // updates too.
    EXPECT_NE(Save("update", 3, "Admins", "3").find("ORV 1540"), std::string::npos);
    EXPECT_NE(Save("update", 77, "Nobody", "3").find("ORV 771"), std::string::npos);
    // The name is valid and differs from the stored one, so the next check shows that a bad entry
    // in the member list also stops the rename.
    EXPECT_NE(Save("update", 3, "Support", "3,x").find("ORV 771"), std::string::npos);
    EXPECT_EQ(Text("SELECT GroupName FROM Groups WHERE GroupID=3"), "Support desk");
}

TEST_P(GroupPages, DeleteRemovesTheGroupAndEverythingNamingIt) {
    // One row in each table that can name group 3, and two rights that must be treated
    // differently: the group's right on object 107, and agent 2's right on object 113, which is
    // the group's own.
    w.Exec({"INSERT INTO Alerts (AgentID,GroupID,AlertEventID,AlertMethodID) VALUES (0,3,1,1)",
            "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (0,3,1,2)",
            "INSERT INTO Signatures (GroupID,AgentID,ObjectTypeID,ActualID,Name,Signature) "
            "VALUES (3,0,0,0,'Support','')",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,107)",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
            "(2,0,2,113)"});
    // These deletes are tried while group 3 still exists; the two built-in groups and the id 0
    // must be refused.
    for (const char* id : {"1", "2", "0"}) {
        const std::string result = Run<CGroups>("/groups.orv", "POSTXML=1",
                                                Field("Action", "delete") + Field("SelectID", id));
        EXPECT_NE(result.find("ORV 771"), std::string::npos) << id;
    }
    ASSERT_EQ(Run<CGroups>("/groups.orv", "POSTXML=1",
                           Field("Action", "delete") + Field("SelectID", "3")),
              "");
    EXPECT_EQ(w.Xml().find("Support"), std::string::npos) << w.Xml();
    // Unlike a deleted agent, a group is not kept with a flag: its own row disappears along with
    // those that name it.
    for (const char* table : {"Groups", "AgentGroupings", "Alerts", "IPRanges", "Signatures"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE GroupID=3"), 0)
            << table;
    // The 1 is the right on object 107, which stays; the right on object 113 goes with the group's
    // object.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AccessControl WHERE ObjectID=113 OR GroupID=3"), 1)
        << "the rights the group held elsewhere are not this page's to remove";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Objects WHERE ObjectID=113"), 0);
}

PEOPLE_TEST_SUITE(GroupPages);

}  // namespace
