// The agents administration: who may open it, the list and edit documents, saving new and
// existing agents (defaults, built-in rules, passwords, groups, personal data, approvals) and
// the delete with everything it detaches.
#include "domain/TicketBoxViewFns.h"
#include "extension/LoginAuth.h"
#include "pages/people/Agents.h"
#include "tests/agents/PeopleFixture.h"

namespace {

// Sends requests to CAgents and judges them in three places: the string Run returns, which is
// empty on success and holds an ORV number on refusal, the document in w.Xml(), and the rows read
// back with Count and Text. Form builds the posted fields, SaveAgent completes them with a
// personal-data list, and Save posts them to the edit page. The tests lean on rows the fixture
// provides, such as agents 1, 2 (dana) and 3 (eli) and groups 1 to 3, and add further rows with
// w.Exec before the request.
class AgentPages : public PeoplePages {
protected:
    // The XML form of the edit page for an agent, with the fields a browser posts; extra
    // fields are appended and replace nothing.
    static std::string Form(int agentId, const std::string& login, const std::string& name,
                            const std::string& extra = "", const std::string& groups = "1",
                            const std::string& password = "********") {
        return Field("Action", "update") + Field("AgentID", std::to_string(agentId)) +
               Field("Enabled", "1") + Field("FirstName", name) + Field("AgentOrGroup", "Agent") +
               Field("Agent", "0") + Field("AppAgentOrGroup", "Agent") + Field("AgentApp", "0") +
               Field("UserType", "0") + Field("Password", password) + Field("Username", login) +
               Field("GroupIDCollection", groups) + Field("PersonalDataMaxID", "0") +
               Field("DefaultEmail", "") + Field("RequireGetOldest", "0") + extra;
    }

    // Posts to the edit page whether the agent is new or not; the AgentID inside the form makes
    // the difference, 0 meaning a new agent.
    std::string Save(const std::string& form) {
        return Run<CAgents>("/editagent.orv", "POSTXML=1", form);
    }

    // A form without its own personal-data list gets an empty one.
    std::string SaveAgent(int agentId, const std::string& login, const std::string& name,
                          const std::string& extra = "", const std::string& groups = "1",
                          const std::string& password = "********") {
        std::string more = extra;
        // The caller's list is recognised by its opening tag, so the form carries the field once,
        // either the caller's or the empty one.
        if (extra.find("<PersonalDataIDCollection>") == std::string::npos)
            more += Field("PersonalDataIDCollection", "");
        return Save(Form(agentId, login, name, more, groups, password));
    }

    // Takes the highest id in the table, deleted agents included. It names the agent just saved
    // only when read right after a successful insert and when no test row was given a higher id.
    int NewestAgent() { return Count("SELECT MAX(AgentID) FROM Agents"); }
    std::string StoredPassword(int agentId) {
        return Text("SELECT Password FROM Agents WHERE AgentID=" + std::to_string(agentId));
    }
};

TEST_P(AgentPages, OnlyAdministratorsOpenTheAdministrationPages) {
    w.As(2, false, "Dana");
    for (const char* path : {"/agents.orv", "/editagent.orv"}) {
        // Agent 3 exists, so the refusal comes from the missing right and not from an unknown id,
        // which would give ORV 771.
        const std::string result = Run<CAgents>(path, "selectId=3");
        EXPECT_NE(result.find("ORV 1283"), std::string::npos) << path << ": " << result;
    }
}

TEST_P(AgentPages, ListShowsLiveAgentsWithAddressAndAlertCount) {
    // Agent 2 gets a default address, a system account with a domain and two alerts, so its alert
    // count is 2. Agent 3 is disabled but still live, while agent 9 is flagged deleted and has no
    // place in a list of live agents.
    w.Exec(
        {"INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (500,0,2,1,'dana@example.com','')",
         "UPDATE Agents SET DefaultAgentAddressID=500, IsNTUser=1, NTDomain='CORP' WHERE "
         "AgentID=2",
         // A domain is only shown for agents that log in with a system account.
         "UPDATE Agents SET NTDomain='IGNORED', IsEnabled=0 WHERE AgentID=3",
         "INSERT INTO Alerts (AgentID,GroupID,AlertEventID,AlertMethodID) VALUES (2,0,1,1)",
         "INSERT INTO Alerts (AgentID,GroupID,AlertEventID,AlertMethodID) VALUES (2,0,2,1)",
         "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
         "(9,'gone','Gone',0,0,1)"});
    // An empty result has to be established first; after a refusal the document would not be the
    // list that the golden file describes.
    ASSERT_EQ(Run<CAgents>("/agents.orv", ""), "");
    ExpectGolden(w.Xml(), "agents/agents-list");
}

TEST_P(AgentPages, EditPageNeverShowsThePassword) {
    // A negative id in these columns names a group: the approval test below sees group 3 stored as
    // -3. Escalation therefore goes to group 3, which is made an escalation group for it, while
    // the approver is agent 3. Row 501 is the default address and row 510 an ordinary
    // personal-data row, so the document has to deal with both kinds.
    w.Exec(
        {"UPDATE Agents SET Password='secret-hash', EscalateToAgentID=-3, "
         "OutboundApprovalFromID=3, DefaultAgentAddressID=501 WHERE AgentID=2",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (501,0,2,1,'dana@example.com','')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (510,0,2,2,'555-0100','desk')",
         "UPDATE Groups SET IsEscalationGroup=1 WHERE GroupID=3"});
    ASSERT_EQ(Run<CAgents>("/editagent.orv", "selectId=2"), "");
    // Searching the whole document apart from the golden comparison keeps this rule in force
    // whatever the golden file contains.
    EXPECT_EQ(w.Xml().find("secret-hash"), std::string::npos);
    ExpectGolden(w.Xml(), "agents/editagent-existing");

    // A new agent: the configured logon domain, group 1, an empty password field.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DefaultLogonDomain", "CORP");
    // Leaving out selectId is what asks for a new agent.
    ASSERT_EQ(Run<CAgents>("/editagent.orv", ""), "");
    EXPECT_EQ(entry.title, "New Agent");
    ExpectGolden(w.Xml(), "agents/editagent-new");

    // A deleted or missing agent cannot be shown.
    w.Exec({"UPDATE Agents SET IsDeleted=1 WHERE AgentID=3"});
    EXPECT_NE(Run<CAgents>("/editagent.orv", "selectId=3").find("ORV 771"), std::string::npos);
}

TEST_P(AgentPages, NewAgentGetsEveryRowAndBecomesVisibleLast) {
    // Different values show which column takes which parameter: 94 supplies CloseTicket, expected
    // as 1 below, and 95 supplies RouteToInbox, expected as 0.
    w.Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=94",
            "UPDATE ServerParameters SET DataValue='0' WHERE ServerParameterID=95"});
    // The collection lists the suffixes of the fields that follow, so "0,1" announces
    // PersonalDataType0 with PersonalData0 and PersonalDataType1 with PersonalData1. For a new
    // agent both become inserted rows.
    const std::string extra = Field("PersonalDataIDCollection", "0,1") +
                              Field("PersonalDataType0", "2") + Field("PersonalData0", "555-0199") +
                              Field("PersonalDataType1", "1") +
                              Field("PersonalData1", "fay.other@example.com");
    // The group list has a blank after the comma, which must be tolerated, and leaves out group 1,
    // which the save must add by itself. Group 2 makes the agent an administrator.
    ASSERT_EQ(SaveAgent(0, "fay", "Fay", extra + Field("DefaultEmail", "fay@example.com"), "3, 2",
                        "Pass-word-1"),
              "");
    const int id = NewestAgent();
    const std::string agent = "AgentID=" + std::to_string(id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Agents WHERE " + agent +
                    " AND IsDeleted=0 AND IsEnabled=1 AND ReplyQuotedPrefix='>' AND "
                    "CloseTicket=1 AND RouteToInbox=0 AND LoginName='fay' AND Name='Fay'"),
              1);
    // Agent and object point at each other, Agents.ObjectID one way and Objects.ActualID the
    // other, and the query below fails if either half is missing. Object type 1 marks agents.
    const int objectId = Count("SELECT ObjectID FROM Agents WHERE " + agent);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Objects WHERE ObjectTypeID=1 AND ActualID=" +
                    std::to_string(id) + " AND ObjectID=" + std::to_string(objectId) +
                    " AND DateCreated IS NOT NULL"),
              1);
    // The agent receives a right on its own object. GroupID=0 shows that the entry belongs to an
    // agent and not to a group.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AccessControl WHERE AccessLevel=3 AND GroupID=0 AND " +
                    agent + " AND ObjectID=" + std::to_string(objectId)),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentGroupings WHERE " + agent), 3) << "1, 2 and 3";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentTicketCategories WHERE " + agent),
              Count("SELECT COUNT(*) FROM TicketCategories"))
        << "a new administrator sees every category";
    // The AgentBoxID condition restricts the count to views of the agent's own box, so views of
    // shared ticket boxes do not disturb the 7.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketBoxViews WHERE " + agent +
                    " AND AgentBoxID=" + std::to_string(id)),
              7);
    // Two posted rows plus the one made from DefaultEmail give 3.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=0 AND " + agent), 3);
    // Row "1" of the form is an e-mail address too, so this join proves that the default comes
    // from DefaultEmail and not from the first address found.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData INNER JOIN Agents ON "
                   "PersonalDataID=DefaultAgentAddressID WHERE Agents." +
                   agent),
              "fay@example.com");

    // The password is kept as a salted hash that the login accepts.
    const std::string stored = StoredPassword(id);
    EXPECT_EQ(stored.find("Pass-word-1"), std::string::npos);
    EXPECT_TRUE(CAuthenticate::VerifyStoredPassword(stored.c_str(), "Pass-word-1"));
    // The two spellings differ in the first letter's case alone, so the comparison has to be
    // case-sensitive.
    EXPECT_FALSE(CAuthenticate::VerifyStoredPassword(stored.c_str(), "pass-word-1"));
}

// A new agent watches the boxes he may read from the start: by the default rights of boxes, by
// a box's own rights through his groups, or as an administrator.
TEST_P(AgentPages, NewAgentWatchesTheBoxesHeMayRead) {
    // Box 7 has rights of its own (group 3 may read it); boxes 1 and 8 take the default rights.
    w.Exec({"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,2,107)"});
    // gil is in group 1 alone and gets boxes 1 and 8 by default rights, but not 7, whose own
    // rights name group 3. hal gains 7 through group 3. ivy is not in group 3, so her 7 can come
    // only from being an administrator through group 2.
    const struct {
        const char* login;
        const char* groups;
        const char* boxes;
    } cases[] = {
        {"gil", "1", "1,8"},
        {"hal", "1,3", "1,7,8"},
        {"ivy", "2", "1,7,8"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SaveAgent(0, c.login, c.login, "", c.groups, "Pass-word-1"), "") << c.login;
        std::string boxes;
        // Builds the list in ascending order to match the expected text: for gil box 1 gives "1",
        // box 7 adds nothing and box 8 makes it "1,8". Comparing with exactly 1 also leaves out a
        // box that has two views, so duplicate rows fail the test as well.
        for (int box : {1, 7, 8})
            if (Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewTypeID=6 AND "
                      "TicketBoxID=" +
                      std::to_string(box) + " AND AgentID=" + std::to_string(NewestAgent())) == 1)
                boxes += (boxes.empty() ? "" : ",") + std::to_string(box);
        EXPECT_EQ(boxes, c.boxes) << c.login;
    }
}

TEST_P(AgentPages, NewAgentSettingsFromServerParameters) {
    struct Case {
        const char* value;
        // The values 0, 1 and 2 are taken as they are; an empty or non-numeric value falls back to
        // 2.
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"", 2}, {"yes", 2}};
    // Numbers the logins p0 to p4, because a second live agent with the same name would be refused
    // with ORV 1540.
    int n = 0;
    for (const Case& c : cases) {
        // Both parameters get the same value, so one expected number serves both columns. The
        // temporary string lives until the end of the full expression, which keeps its c_str()
        // pointer valid while Exec runs.
        w.Exec({("UPDATE ServerParameters SET DataValue='" + std::string(c.value) +
                 "' WHERE ServerParameterID IN (94,95)")
                    .c_str()});
        const std::string login = "p" + std::to_string(n++);
        // An empty default address still gets its row; an empty password allows no login.
        ASSERT_EQ(SaveAgent(0, login, login, "", "1", ""), "") << c.value;
        const std::string agent = "AgentID=" + std::to_string(NewestAgent());
        EXPECT_EQ(Count("SELECT CloseTicket FROM Agents WHERE " + agent), c.expected) << c.value;
        EXPECT_EQ(Count("SELECT RouteToInbox FROM Agents WHERE " + agent), c.expected) << c.value;
        // The join succeeds only if the agent names a default address row, so an empty address is
        // kept as a linked row with an empty value.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonalData INNER JOIN Agents ON "
                        "PersonalDataID=DefaultAgentAddressID WHERE DataValue='' AND Agents." +
                        agent),
                  1);
        // An empty password is stored as an empty string and not as the hash of one.
        EXPECT_EQ(StoredPassword(NewestAgent()), "");
    }
}

TEST_P(AgentPages, SavingKeepsBuiltInMembershipsAndTheFirstAgentEnabled) {
    // Read before the save, as the later comparison needs the value from before it.
    const std::string before = StoredPassword(1);
    // Agent 1 posted disabled and without groups 1 and 2.
    std::string form = Form(1, "admin", "Administrator", Field("PersonalDataIDCollection", ""), "");
    // The 10 characters are the tag's 9 plus the digit. If the tag were missing, find would return
    // npos and replace would throw, so the test cannot go on with an unedited form.
    form.replace(form.find("<Enabled>1"), 10, "<Enabled>0");
    ASSERT_EQ(Save(form), "");
    EXPECT_EQ(Count("SELECT IsEnabled FROM Agents WHERE AgentID=1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentGroupings WHERE AgentID=1 AND GroupID IN (1,2)"), 2);
    EXPECT_EQ(StoredPassword(1), before) << "the placeholder keeps the password";

    // Another agent leaves group 2 and group 3 but never group 1.
    w.Exec({"INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,2)",
            "INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)"});
    // The empty group list asks for removal from every group; an empty list is valid input, unlike
    // one with a gap such as "1,,3".
    ASSERT_EQ(SaveAgent(2, "dana", "Dana", "", ""), "");
    // A count of 1 comes first, so that the next query, which reads a single GroupID, has just one
    // row to choose from.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AgentGroupings WHERE AgentID=2"), 1);
    EXPECT_EQ(Count("SELECT GroupID FROM AgentGroupings WHERE AgentID=2"), 1);
}

TEST_P(AgentPages, PasswordIsReplacedOnlyWhenChangedAndOnlyForStoredPasswordLogins) {
    ASSERT_EQ(SaveAgent(2, "dana", "Dana", "", "1", "First-1"), "");
    const std::string first = StoredPassword(2);
    EXPECT_TRUE(CAuthenticate::VerifyStoredPassword(first.c_str(), "First-1"));

    ASSERT_EQ(SaveAgent(2, "dana", "Dana", "", "1", "********"), "");
    // The hash is salted, so hashing even the same password again would give another string;
    // equality shows that the column was left alone.
    EXPECT_EQ(StoredPassword(2), first);

    // A system-account login keeps the old hash and stores the domain.
    std::string form =
        Form(2, "dana", "Dana", Field("PersonalDataIDCollection", "") + Field("Domain", "CORP"));
    // Again the tag's 10 characters plus one digit. UserType 1 is what becomes IsNTUser=1 below.
    form.replace(form.find("<UserType>0"), 11, "<UserType>1");
    ASSERT_EQ(Save(form), "");
    EXPECT_EQ(StoredPassword(2), first);
    EXPECT_EQ(Text("SELECT NTDomain FROM Agents WHERE AgentID=2"), "CORP");
    EXPECT_EQ(Count("SELECT IsNTUser FROM Agents WHERE AgentID=2"), 1);

    // Longer than the login accepts: refused before anything changes.
    const std::string result = SaveAgent(2, "dana2", "Dana", "", "1", std::string(51, 'x'));
    EXPECT_NE(result.find("ORV 1541"), std::string::npos) << result;
    EXPECT_EQ(Text("SELECT LoginName FROM Agents WHERE AgentID=2"), "dana");
}

// Names and passwords beyond Latin-1 are stored as typed; the password limit counts characters.
TEST_P(AgentPages, NamesAndPasswordsBeyondLatin1AreKeptAsTyped) {
    // Each character takes two bytes in UTF-8, so the longer string has 50 characters but 100
    // bytes. A limit that counted bytes would refuse it.
    std::string cyrillic10, cyrillic50;
    for (int i = 0; i < 10; ++i) cyrillic10 += "\xD0\x96";  // Ж
    for (int i = 0; i < 5; ++i) cyrillic50 += cyrillic10;
    // Mixes ASCII with characters of two and three UTF-8 bytes, so a conversion through a
    // single-byte character set on the way to the database would alter the name.
    const std::string name =
        "\xD0\x92\xD0\xB5\xD1\x80\xD0\xB0 O\xE2\x80\x99Neill \xE2\x80\x93 \xE2\x82\xAC";
    // Covers a short password with mixed character widths, one of 10 characters and one exactly at
    // the limit of 50.
    for (const std::string& password :
         {std::string("\xD0\x9F\xD0\xB0\xD1\x80\xE2\x82\xAC-1x"), cyrillic10, cyrillic50}) {
        ASSERT_EQ(SaveAgent(2, "dana", name, "", "1", password), "") << password;
        const std::string stored = StoredPassword(2);
        EXPECT_TRUE(CAuthenticate::VerifyStoredPassword(stored.c_str(), password.c_str()))
            << password;
        EXPECT_EQ(Text("SELECT Name FROM Agents WHERE AgentID=2"), name);
    }
    // One more character makes 51, which must be refused although the 50 before it were accepted.
    const std::string result = SaveAgent(2, "dana", "Dana", "", "1", cyrillic50 + "\xD0\x96");
    EXPECT_NE(result.find("ORV 1541"), std::string::npos) << result;
}

TEST_P(AgentPages, PersonalDataRowsAreUpdatedInsertedAndDeleted) {
    // Three rows for three outcomes: 600 is posted again and updated, 601 is left out of the form
    // and must go, and 602 belongs to agent 3.
    w.Exec(
        {"INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (600,0,2,2,'old phone','')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (601,0,2,3,'goes away','')",
         // Another agent's row named by a crafted form is never touched.
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (602,0,3,2,'eli phone','')"});
    // The rows above were given explicit ids, which a database need not take into account when it
    // generates the next one. The rows the page inserts need ids that are still free.
    SyncIdentity(w.db.Query(), "PersonalData", "PersonalDataID");
    // An id in the list leads to an update only if the row exists and belongs to the agent being
    // saved. 600 meets this; 602 is another agent's and 603 does not exist, so the values of both
    // are expected as new rows of agent 2.
    const std::string extra =
        Field("PersonalDataIDCollection", "600,602,603") + Field("PersonalDataType600", "2") +
        Field("PersonalData600", "new phone") + Field("PersonalDataType602", "2") +
        Field("PersonalData602", "mine") + Field("PersonalDataType603", "4") +
        Field("PersonalData603", "mobile") + Field("DefaultEmail", "dana@example.com");
    ASSERT_EQ(SaveAgent(2, "dana", "Dana", extra), "");
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=600"), "new phone");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonalData WHERE PersonalDataID=601"), 0);
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=602"), "eli phone");
    // "mine" was posted under id 602, so finding it for agent 2 while row 602 still reads "eli
    // phone" shows an insert in place of an update.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonalData WHERE AgentID=2 AND DataValue IN "
                    "('mine','mobile')"),
              2);
    // The agent had no default address row: one is made and named.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData INNER JOIN Agents ON "
                   "PersonalDataID=DefaultAgentAddressID WHERE Agents.AgentID=2"),
              "dana@example.com");
    // The four are row 600, the two inserted rows and the new default address; row 601 is gone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PersonalData WHERE AgentID=2"), 4);
}

TEST_P(AgentPages, RefusedSavesChangeNothing) {
    w.Exec(
        {"INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
         "(9,'gone','Gone',0,0,1)"});
    struct Case {
        const char* what;
        std::string form;
        const char* expected;
    } cases[] = {
        {"login name of another live agent", Form(2, "ELI", "Dana2"), "ORV 1540: Agent names"},
        {"name of another live agent", Form(2, "dana2", "eli"), "ORV 1540: Agent names"},
        {"invalid default address",
         Form(2, "dana2", "Dana2", Field("DefaultEmail", "not-an-address")),
         "ORV 1541: The email address specified [not-an-address] is invalid"},
        {"empty e-mail row",
         Form(2, "dana2", "Dana2",
              Field("PersonalDataIDCollection", "5") + Field("PersonalDataType5", "1") +
                  Field("PersonalData5", "")),
         "ORV 1541: The email address specified [] is invalid"},
        {"damaged group list", Form(2, "dana2", "Dana2", "", "1,,3"), "ORV 771"},
        {"missing field", Form(2, "dana2", "Dana2"), "ORV 1537"},
    };
    // Index 5 is the "missing field" case, so this has to follow any change in the order of the
    // array. The whole element is erased, tags included, because an empty Username would still be
    // a field that is present.
    cases[5].form.erase(cases[5].form.find("<Username>"),
                        std::string("<Username>dana2</Username>").size());
    // Taken by reference because the loop completes the form in place.
    for (Case& c : cases) {
        // Completes the list in the forms without one, so that a refusal comes from the fault the
        // case names and not from this field being absent.
        if (c.form.find("<PersonalDataIDCollection>") == std::string::npos)
            c.form += Field("PersonalDataIDCollection", "");
        const std::string result = Save(c.form);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.what << ": " << result;
        // The forms that carry a login name post something other than "dana", so the old name
        // shows that the refused save did not reach the row.
        EXPECT_EQ(Text("SELECT LoginName FROM Agents WHERE AgentID=2"), "dana") << c.what;
    }
    // A deleted agent's names may be taken again; a login name may equal another's name.
    EXPECT_EQ(SaveAgent(2, "gone", "Gone"), "");
    // Agent 3 keeps the login eli and is now called Elias, so the login "elias" matches another
    // agent's name but no login. Each of the two is compared within its own column.
    w.Exec({"UPDATE Agents SET Name='Elias' WHERE AgentID=3"});
    EXPECT_EQ(SaveAgent(2, "elias", "Dana"), "");
}

TEST_P(AgentPages, ApproverChangesReachWaitingMessages) {
    // Both messages wait in state 7 with an unapproved queue row. They differ in their author,
    // agent 2 or agent 3, and only 700 has an approval request, addressed to agent 3.
    w.Exec(
        {"INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,"
         "OutboundMessageStateID,IsDeleted) VALUES (700,0,2,7,0)",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,"
         "OutboundMessageStateID,IsDeleted) VALUES (701,0,3,7,0)",
         "INSERT INTO OutboundMessageQueue (OutboundMessageID,IsApproved) VALUES (700,0)",
         "INSERT INTO OutboundMessageQueue (OutboundMessageID,IsApproved) VALUES (701,0)",
         "INSERT INTO Approvals (ApprovalObjectTypeID,ActualID,RequestAgentID,ApproverAgentID,"
         "ApproverGroupID) VALUES (1,700,2,3,0)"});
    ASSERT_EQ(
        SaveAgent(2, "dana", "Dana", Field("AppAgentOrGroup", "Group") + Field("GroupApp", "3")),
        "");
    // The waiting request is redirected and not doubled: the group is filled in and the agent set
    // to 0, so one approver remains named.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Approvals WHERE ApproverGroupID=3 AND "
                    "ApproverAgentID=0"),
              1);
    // A group approver shares the column with agents and is stored as the negative group id.
    EXPECT_EQ(Count("SELECT OutboundApprovalFromID FROM Agents WHERE AgentID=2"), -3);

    // No approver any more: Dana's waiting message is released, Eli's is not.
    ASSERT_EQ(SaveAgent(2, "dana", "Dana"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Approvals"), 0);
    // Release takes two changes: the message goes from state 7 to 3, and its queue row is marked
    // approved.
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages WHERE "
                    "OutboundMessageID=700"),
              3);
    EXPECT_EQ(Count("SELECT IsApproved FROM OutboundMessageQueue WHERE OutboundMessageID=700"), 1);
    // Eli's message was in the same state, so its unchanged 7 shows that the release is limited to
    // messages of the saved agent.
    EXPECT_EQ(Count("SELECT OutboundMessageStateID FROM OutboundMessages WHERE "
                    "OutboundMessageID=701"),
              7);
}

TEST_P(AgentPages, DeleteDetachesTheAgentFromEverything) {
    // Plants references to agent 2 in several roles: owner and locker of a ticket, target and
    // sender of a routing rule, holder of a right on object 107, and value of parameter 37. Object
    // 102 is the agent's own, and agent 3 holds a right on it.
    w.Exec(
        {"INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,LockedBy,FolderID,"
         "IsDeleted) VALUES (800,2,1,2,2,5,0)",
         "INSERT INTO Alerts (AgentID,GroupID,AlertEventID,AlertMethodID) VALUES (2,0,1,1)",
         "INSERT INTO IPRanges (AgentID,GroupID,LowerRange,UpperRange) VALUES (2,0,1,2)",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,3,107)",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,3,102)",
         "INSERT INTO RoutingRules (RoutingRuleID,RuleDescrip,AssignToAgent,ForwardEnable,"
         "ForwardFromAgent) VALUES (900,'r',2,1,2)",
         "UPDATE ServerParameters SET DataValue='2' WHERE ServerParameterID=37"});
    // Gives the agent views to lose; without them the TicketBoxViews check further down could pass
    // with nothing removed.
    domain::CreateDefaultTicketBoxViews(w.db.Conn(), 2, 2);
    ASSERT_EQ(Run<CAgents>("/agents.orv", "POSTXML=1",
                           Field("Action", "delete") + Field("selectId", "2")),
              "");
    // The row stays in the table, flagged and disabled, which is why other tests expect deleted
    // agents to be passed over.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Agents WHERE AgentID=2 AND IsDeleted=1 AND "
                    "IsEnabled=0"),
              1);
    // The ticket keeps its state and loses only its ties to the agent; the folder is cleared from
    // 5 to 0 together with the owner.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=800 AND TicketStateID=2 AND "
                    "OwnerID=0 AND LockedBy=0 AND FolderID=0"),
              1);
    // The alert is not removed but handed to agent 1.
    EXPECT_EQ(Count("SELECT AgentID FROM Alerts"), 1);
    // The rule itself survives. Its assignment is cleared and its forwarding switched off, since
    // the forward was sent from the deleted agent.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RoutingRules WHERE AssignToAgent=0 AND "
                    "ForwardEnable=0"),
              1);
    for (const char* table : {"AgentGroupings", "IPRanges", "TicketBoxViews"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE AgentID=2"), 0)
            << table;
    // Looks in both directions: rights the agent held on other objects, and rights others held on
    // object 102.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AccessControl WHERE AgentID=2 OR ObjectID=102"), 0);
    // With its own entries gone, the object goes back to the default rights.
    EXPECT_EQ(Count("SELECT UseDefaultRights FROM Objects WHERE ObjectID=102"), 1);
    EXPECT_EQ(Text("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=37"), "0");
    EXPECT_NE(w.Xml().find("<RefreshLeftPane Value=\"1\""), std::string::npos) << w.Xml();
    // The delete answers with the agent list, which must already lack the deleted agent.
    EXPECT_EQ(w.Xml().find("Name=\"Dana\""), std::string::npos);

    // The first agent and "no agent" cannot be deleted; nothing is listed then.
    for (const char* id : {"1", "0"}) {
        const std::string result = Run<CAgents>("/agents.orv", "POSTXML=1",
                                                Field("Action", "delete") + Field("selectId", id));
        EXPECT_NE(result.find("ORV 771"), std::string::npos) << id;
        // The search for an Agent element shows that a refused delete does not go on to build the
        // list.
        EXPECT_EQ(w.Xml().find("<Agent "), std::string::npos);
    }
    EXPECT_EQ(Count("SELECT IsDeleted FROM Agents WHERE AgentID=1"), 0);
}

PEOPLE_TEST_SUITE(AgentPages);

}  // namespace
