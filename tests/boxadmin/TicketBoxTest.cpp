// The ticket-box administration pages: the list with its counts and routing-rule use, the edit
// document, inserting and updating a box with its personal data, field settings, automatic
// actions and agent views, deleting a box, and the bulk operations over a box's tickets.
#include <map>

#include "pages/tickets/TicketBox.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/PostedForms.h"

namespace {

// Runs the ticket-box pages against a seeded test database, once for each available database kind,
// and checks both the XML a page wrote and the rows it left behind. SetUp seeds people, tickets, a
// custom field and rights, then signs in agent 1 as administrator. Tests build a form with Form,
// send it through Save or Run, and read the result from the returned error text, from w.Xml() or
// from SQL through Count and Text. The helpers share w and entry, and every Run begins a new
// request, so a page's output has to be read before the next Run.
class TicketBoxPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    TicketBoxPages() : w(GetParam()) {}
    void SetUp() override {
        // A seeding exception becomes a failure with its description. FAIL also returns from
        // SetUp, and GoogleTest then skips the test body, so no test works on half the data.
        try {
            SeedPeople(w);
            // Box 7 holds an open and a closed live ticket and a deleted one; box 8 one open.
            w.Exec({
                "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,"
                "PriorityID,IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(31,2,7,0,'one',1,0,0,0,1,0)",
                "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,"
                "PriorityID,IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(32,1,7,0,'two',1,0,0,0,1,0)",
                "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,"
                "PriorityID,IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(33,2,7,0,'three',1,1,0,0,1,0)",
                "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,"
                "PriorityID,IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(34,2,8,0,'four',1,0,0,0,1,0)",
                "INSERT INTO TicketFields (TicketFieldID,Description) VALUES (5,'Region')",
                // An automatic reply may send the first only: the others are a draft and a
                // deleted response.
                "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
                "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES "
                "(60,'Thanks for writing',0,'Thanks.',1,1,0,'',0,'')",
                "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
                "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES "
                "(61,'Half written',1,'Tha',1,1,0,'',0,'')",
                "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
                "StandardResponse,IsApproved,AgentID,IsDeleted,Note,UseKeywords,Keywords) VALUES "
                "(62,'Withdrawn',0,'Old.',1,1,1,'',0,'')",
            });
            // Dana may view box 7 by its own rights and the others by the defaults (through
            // Everyone); Eli may view none.
            w.Exec({"INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)",
                    "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                    "(2,0,2,107)"});
            // The rows above were inserted with explicit ids (tickets 31 to 34, field 5), so the
            // id generators have to catch up before anything inserts rows without naming an id.
            SyncIdentity(w.db.Query(), "Tickets", "TicketID");
            SyncIdentity(w.db.Query(), "TicketFields", "TicketFieldID");
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        // Tests start as the administrator; one that needs another agent calls As again before its
        // Run.
        w.As(1, true, "Administrator");
    }

    // Runs the page; "" or the failure as "ORV <code>: <text> [<extra>]".
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        // The request has to be set up before ServePage reads it.
        w.Begin(path, query, form);
        // A fresh entry keeps a title set by an earlier page from satisfying a later check of
        // entry.title.
        entry = PageEntry_t{};
        return ServePage<CTicketBox>(w.request, entry, DescribeWithExtra);
    }

    // The value goes in unescaped, so a caller must pass text that is already valid inside XML.
    static std::string F(const std::string& name, const std::string& value) {
        return "<" + name + ">" + value + "</" + name + ">";
    }
    // A complete box form; values override or, with "<absent>", drop fields.
    static std::string Form(std::map<std::string, std::string> values = {}) {
        // Each call copies the base fields, so one test's overrides never reach another form.
        std::map<std::string, std::string> v(TicketBoxFields().begin(), TicketBoxFields().end());
        // An override replaces a base field of that name or adds a new one. This is how the
        // numbered fields such as PersonalData1 get into the form.
        for (auto& [name, value] : values) v[name] = value;
        std::string form;
        // The map yields the fields in name order, not in the order a test lists them, so no test
        // here can depend on the position of a form field.
        for (auto& [name, value] : v)
            if (value != "<absent>") form += F(name, value);
        return form;
    }
    // Posts to the edit page with the action and the box id ahead of the form fields. Inserts pass
    // id 0. The result is that of Run: empty on success, otherwise the error text.
    std::string Save(const char* action, int id, const std::string& form) {
        return Run("/editticketbox.orv", "POSTXML=1",
                   F("Action", action) + F("ID", std::to_string(id)) + form);
    }
    std::string Text(const std::string& sql) {
        char buffer[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindCol(buffer, sizeof buffer, &len);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "<none>";
        return buffer;
    }
    // Finds an inserted box by the name the base form is expected to carry, so it is of no use
    // after an insert that overrides Name. The refusal test relies on getting 0 when there is no
    // such box.
    int NewBoxId() { return w.Count("SELECT TicketBoxID FROM TicketBoxes WHERE Name='Returns'"); }

    PageWorld w;
    PageEntry_t entry;
};

TEST_P(TicketBoxPages, ListCountsLiveTicketsAndRoutingUseOncePerBox) {
    // Two rules name the same box on purpose: a plain join of boxes with rules would list box 8
    // twice or double its ticket count.
    w.Exec({"INSERT INTO RoutingRules (RuleDescrip,AssignToTicketBox) VALUES ('a',8)",
            "INSERT INTO RoutingRules (RuleDescrip,AssignToTicketBox) VALUES ('b',8)"});
    ASSERT_EQ(Run("/ticketboxes.orv", ""), "");
    ExpectGolden(w.Xml(), "boxadmin/ticketboxes-list");
}

TEST_P(TicketBoxPages, NonAdministratorIsRefused) {
    w.As(2, false, "dana");
    // Only the eight characters of the code are compared, which leaves the wording of the message
    // free to change.
    EXPECT_EQ(Run("/ticketboxes.orv", "").substr(0, 8), "ORV 1283");
}

TEST_P(TicketBoxPages, InsertStoresEveryHangingRowAndShowsThemOnEdit) {
    // Each collection field lists row numbers, and each number is the suffix of that row's own
    // fields: AACollection 3 announces AutoActionVal3, AutoActionFreq3 and so on. Agent 2 is
    // listed twice to show that a duplicate does not give a second view.
    const std::string form = Form({{"PersonalDataIDCollection", "1,2"},
                                   {"PersonalDataType1", "1"},
                                   {"PersonalData1", "+1 555 0100"},
                                   {"PersonalDataType2", "2"},
                                   {"PersonalData2", "Dock 4"},
                                   {"TFCollection", "5"},
                                   {"IsRequired5", "1"},
                                   {"IsViewed5", "1"},
                                   {"SetDefault5", "1"},
                                   {"DefaultValue5", "North"},
                                   {"AACollection", "3"},
                                   {"AutoActionVal3", "30"},
                                   {"AutoActionFreq3", "1"},
                                   {"AutoActionEvent3", "2"},
                                   {"AutoActionType3", "1"},
                                   {"AutoActionTarget3", "8"},
                                   {"AgentIDCollection", "2,2"}});
    ASSERT_EQ(Save("insert", 0, form), "");
    const int box = NewBoxId();
    // The seeded boxes go up to id 8, so a real insert must land above it. The assertion stops the
    // test here, because every query below is built on this id.
    ASSERT_GT(box, 8);
    const std::string b = std::to_string(box);
    // Each box has one row in Objects, tied to it by type 2 and ActualID; its access rights hang
    // on that row.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Objects WHERE ObjectTypeID=2 AND ActualID=" + b), 1);
    // A box shares the PersonalData table with contacts and agents: its rows have ContactID 0 and
    // the negated box id as AgentID, so box 7 owns the rows with AgentID -7.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE ContactID=0 AND AgentID=-" + b), 2);
    // One view each for the listed agent (once, though listed twice) and the administrator.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewTypeID=6 AND "
                      "SortField=2 AND SortAscending=1 AND TicketBoxID=" +
                      b),
              2);
    // The target 8 comes from AutoActionTarget3, while the 3 in the field name only ties the
    // fields of one posted action together.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AutoActions WHERE AutoActionTargetID=8 AND "
                      "TicketBoxID=" +
                      b),
              1);
    EXPECT_EQ(Text("SELECT DefaultValue FROM TicketFieldsTicketBox WHERE TicketBoxID=" + b),
              "North");

    // Reading the box back through the page proves that what was stored can also be shown, not
    // just that the rows exist.
    ASSERT_EQ(Run("/editticketbox.orv", "ID=" + b), "");
    ExpectGolden(w.Xml(), "boxadmin/editticketbox-existing");
    EXPECT_NE(w.Xml().find("Value=\"Dock 4\""), std::string::npos);
}

// A new box follows the default rights of ticket boxes until it is given its own: it shows in the
// menu of whoever they let read it (Dana, in the group Everyone) and of the administrators,
// listed on the form or not; Eli, whom the defaults give nothing, and deleted agents get nothing.
// The saving administrator's own menu is told to show it.
TEST_P(TicketBoxPages, NewBoxIsWatchedByEveryoneWhoMayReadIt) {
    // Agent 9 is deleted but still belongs to a group, so the 0 expected for it below shows that a
    // leftover membership earns no view.
    w.Exec({"INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (9,2)",
            "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
            "(9,'gone','Gone',0,0,1)"});
    // With an empty agent list, any view found afterwards must come from the rights and not from
    // the form.
    ASSERT_EQ(Save("insert", 0, Form({{"AgentIDCollection", ""}})), "");
    EXPECT_NE(w.Xml().find("<RefreshLeftPane Value=\"1\"/>"), std::string::npos) << w.Xml();
    const std::string b = std::to_string(NewBoxId());
    // The box must still be on default rights, since the views expected below are worked out from
    // those.
    EXPECT_EQ(
        w.Count("SELECT UseDefaultRights FROM Objects WHERE ObjectTypeID=2 AND ActualID=" + b), 1);
    // Pairs of agent and expected number of views. Only the first pair spells out its type; the
    // compiler takes the element type from it and converts the others.
    for (auto [agent, views] : {std::pair{1, 1}, {2, 1}, {3, 0}, {9, 0}})
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxViewTypeID=6 AND "
                          "TicketBoxID=" +
                          b + " AND AgentID=" + std::to_string(agent)),
                  views)
            << "agent " << agent;
}

TEST_P(TicketBoxPages, NewBoxFormShowsDefaults) {
    ASSERT_EQ(Run("/editticketbox.orv", ""), "");
    // Without an ID in the query the page offers a new box, and the title is how the test tells
    // that from editing one.
    EXPECT_EQ(entry.title, "New TicketBox");
    ExpectGolden(w.Xml(), "boxadmin/editticketbox-new");
}

// The form says for each agent whether he may view the box, and refuses to put it into the menu
// of one who may not, naming him, before anything is saved.
TEST_P(TicketBoxPages, AgentsWhoMayNotViewTheBoxAreNamedAndRefused) {
    // A new box: the default rights decide; box 7: its own.
    for (const char* query : {"", "ID=7"}) {
        ASSERT_EQ(Run("/editticketbox.orv", query), "");
        const std::string xml = w.Xml();
        // Dana gets 1 both times for different reasons: through the defaults for a new box, and
        // through her own access row on object 107 for box 7.
        EXPECT_NE(xml.find("<Agent ID=\"2\" Name=\"Dana\" MayView=\"1\"/>"), std::string::npos)
            << query << xml;
        EXPECT_NE(xml.find("<Agent ID=\"3\" Name=\"Eli\" MayView=\"0\"/>"), std::string::npos)
            << query << xml;
    }
    // The whole text is compared, including the field name in brackets. It names Eli alone,
    // although Dana stands before him in the posted list.
    const std::string refused =
        "ORV 1541: Eli may not view this ticket box, so it cannot go into that agent's menu. Give "
        "Eli view rights on the box (Access rights) first. [AgentIDCollection]";
    EXPECT_EQ(Save("insert", 0, Form({{"AgentIDCollection", "2,3"}})), refused);
    // The refused insert must not leave a box behind.
    EXPECT_EQ(NewBoxId(), 0);
    // Name is sent as Sales so that the update keeps the box's name. An insert with that name is
    // refused as taken in FormFailures, while here the box may keep it.
    EXPECT_EQ(Save("update", 7, Form({{"Name", "Sales"}, {"AgentIDCollection", "2,3"}})), refused);
    // Not even Dana's permitted view is stored: one refused agent stops the whole save.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=7"), 0);
    // The same form without agent 3 goes through, so the refusal above was due to Eli alone.
    ASSERT_EQ(Save("update", 7, Form({{"Name", "Sales"}, {"AgentIDCollection", "2"}})), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=7 AND AgentID=2"), 1);
}

TEST_P(TicketBoxPages, FormFailures) {
    // Each case spoils one thing in a form that is otherwise complete, so the error can only come
    // from that field.
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* expected;
    } cases[] = {
        {"missing field", {{"HeaderID", "<absent>"}}, "ORV 1537"},
        {"taken name", {{"Name", "Sales"}}, "ORV 1540: Name must be unique []"},
        {"bad address",
         {{"DefaultEmailAddress", "not an address"}},
         "ORV 1541: The email address specified [not an address] is invalid "
         "[DefaultEmailAddress]"},
        {"damaged agent list", {{"AgentIDCollection", "2,x"}}, "ORV 771"},
    };
    for (const Case& c : cases) {
        // The result is cut to the length of the expected text, so a case can fix just the code
        // ("ORV 771") or the full message with its bracketed field name.
        const std::string result = Save("insert", 0, Form(c.values));
        EXPECT_EQ(result.substr(0, std::string(c.expected).size()), c.expected) << c.name;
    }
    // The three seeded boxes are still the only ones after four refused inserts.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxes"), 3);
}

TEST_P(TicketBoxPages, UpdateKeepsDefaultBoxNameAndSettingsThatAreOff) {
    // The stored values differ from what the form sends below (90 against 5, 15 against 1, 1
    // against 0), so an overwritten column cannot go unnoticed.
    w.Exec(
        {"UPDATE TicketBoxes SET AgeAlertingThresholdMins=90, AutoReplyThreshHoldMins=15, "
         "AutoReplyCloseTicket=1, AutoReplyEnable=1, WaterMarkStatus=2 WHERE TicketBoxID=1"});
    // Both features are switched off in the form, and their detail fields must then be ignored
    // instead of stored.
    ASSERT_EQ(Save("update", 1,
                   Form({{"Name", "Renamed"},
                         {"AgeAlertingEnabled", "0"},
                         {"AgeAlertingThresholdMins", "5"},
                         {"AutoReplyEnable", "0"},
                         {"AutoReplyThreshHoldMins", "1"},
                         {"AutoReplyCloseTicket", "0"}})),
              "");
    // The save succeeds, yet box 1 keeps its name: for the default box a new name is passed over
    // without an error.
    EXPECT_NE(Text("SELECT Name FROM TicketBoxes WHERE TicketBoxID=1"), "Renamed");
    // The posted 5 was dropped because age alerting is off, so switching it on again later finds
    // the old threshold of 90.
    EXPECT_EQ(w.Count("SELECT AgeAlertingThresholdMins FROM TicketBoxes WHERE TicketBoxID=1"), 90);
    EXPECT_EQ(w.Count("SELECT AutoReplyThreshHoldMins FROM TicketBoxes WHERE TicketBoxID=1"), 15);
    EXPECT_EQ(w.Count("SELECT AutoReplyCloseTicket FROM TicketBoxes WHERE TicketBoxID=1"), 1);
    EXPECT_EQ(w.Count("SELECT WaterMarkStatus FROM TicketBoxes WHERE TicketBoxID=1"), 2);
    // Updating an id that has no box is an error, not a silent update of no rows.
    EXPECT_EQ(Save("update", 99, Form({{"Name", "Nowhere"}})).substr(0, 7), "ORV 771");
}

TEST_P(TicketBoxPages, SwitchingAutoReplyOnMarksExistingTicketsOnlyWhenAsked) {
    // A posted 0 means that existing tickets get no automatic reply, which is done by marking them
    // as already replied to. That happens only when the save turns the feature from off to on. The
    // 3 in the first case are tickets 31, 32 and 33, so closed and deleted tickets count too,
    // while ticket 34 in box 8 stays out.
    struct Case {
        const char* name;
        const char* storedEnable;
        const char* replyField;  // nullptr: absent
        int marked;
    } cases[] = {{"asked", "0", "0", 3},
                 {"field absent", "0", nullptr, 0},
                 {"field non-zero", "0", "1", 0},
                 {"already on", "1", "0", 0}};
    for (const Case& c : cases) {
        // Every case needs unmarked tickets: the first one marks three, and without this reset the
        // second would find them again. The temporary string lives until the end of the statement,
        // so its pointer stays valid during Exec.
        w.Exec({"UPDATE Tickets SET AutoReplied=0",
                (std::string("UPDATE TicketBoxes SET AutoReplyEnable=") + c.storedEnable +
                 " WHERE TicketBoxID=7")
                    .c_str()});
        std::map<std::string, std::string> v = {{"Name", "Sales"}};
        // A null pointer leaves the field out entirely, which the page must treat differently from
        // a posted 0.
        if (c.replyField) v["ReplyToExistingTickets"] = c.replyField;
        ASSERT_EQ(Save("update", 7, Form(v)), "") << c.name;
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE AutoReplied=1"), c.marked) << c.name;
    }
}

TEST_P(TicketBoxPages, UpdateMergesPersonalDataAndAgentViewsAndAppliesDefaults) {
    // Rows 40 and 41 belong to box 7 and row 42 to box 8. Agent 3 has a view the form will not
    // list, and ticket 31 holds two values for the same field.
    w.Exec(
        {"INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (40,0,-7,1,'old',''),(41,0,-7,1,'gone',''),"
         "(42,0,-8,1,'other box','')",
         "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,"
         "SortAscending) VALUES (3,7,6,2,1)",
         "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
         "(31,5,'a'),(31,5,'b')"});
    // Ids 40 to 42 were given explicitly, and the update below has to add rows of its own.
    SyncIdentity(w.db.Query(), "PersonalData", "PersonalDataID");
    // The four ways a personal data row can go: 40 is listed and changed, 41 is left out and so
    // deleted, 42 belongs to another box, and 43 does not exist yet.
    ASSERT_EQ(Save("update", 7,
                   Form({{"Name", "Sales"},
                         {"PersonalDataIDCollection", "40,42,43"},
                         {"PersonalDataType40", "2"},
                         {"PersonalData40", "new"},
                         {"PersonalDataType42", "1"},
                         {"PersonalData42", "hijack"},
                         {"PersonalDataType43", "1"},
                         {"PersonalData43", "added"},
                         {"TFCollection", "5"},
                         {"IsRequired5", "0"},
                         {"IsViewed5", "1"},
                         {"SetDefault5", "1"},
                         {"DefaultValue5", "South"},
                         {"AssignDefaultValues", "1"},
                         {"AgentIDCollection", "2"}})),
              "");
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=40"), "new");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE PersonalDataID=41"), 0);
    // Another box's row named in the form is not taken over: a new row is added instead.
    EXPECT_EQ(Text("SELECT DataValue FROM PersonalData WHERE PersonalDataID=42"), "other box");
    // The three are row 40 and two new rows, one for the posted 42 and one for 43.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE AgentID=-7"), 3);
    // The posted agent list replaces the old one: agent 3 is no longer listed and loses the view,
    // and agent 2 gains one.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=7 AND AgentID=3"), 0);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=7 AND AgentID=2"), 1);
    // Live tickets of the box get the default; duplicates collapse into one row.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketID=31"), 1);
    // Ticket 32 is closed and had no value for the field, but it is live, so it receives a new
    // row.
    EXPECT_EQ(Text("SELECT DataValue FROM TicketFieldsTicket WHERE TicketID=32"), "South");
    // Ticket 33 is deleted and ticket 34 is in another box, so the default reaches neither.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketID IN (33,34)"), 0);
}

TEST_P(TicketBoxPages, DeleteRefusalsChangeNothing) {
    w.Exec({"INSERT INTO RoutingRules (RuleDescrip,AssignToTicketBox) VALUES ('a',8)"});
    // Box 1 is the default box, 0 and 99 name no box, and box 8 is the target of the rule above.
    // Only the last case fixes the message as well as the code.
    struct Case {
        int box;
        const char* expected;
    } cases[] = {{1, "ORV 771"},
                 {0, "ORV 771"},
                 {99, "ORV 771"},
                 {8, "ORV 771: TicketBox is in use by a Routing Rule"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run("/ticketboxes.orv", "POSTXML=1",
                      F("Action", "delete") + F("ID", std::to_string(c.box)) + F("opt", "delete"))
                      .substr(0, std::string(c.expected).size()),
                  c.expected)
            << c.box;
        // A refused delete must not write the box list either.
        EXPECT_EQ(w.Xml().find("<TicketBox "), std::string::npos);
    }
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxes"), 3);
    // Box 8 still holds its ticket, so the refusal came before any ticket was moved.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE TicketBoxID=8"), 1);
}

TEST_P(TicketBoxPages, DeleteSendsTicketsToDefaultBoxAndClearsHangingRows) {
    for (const char* opt : {"delete", "keep"}) {
        SCOPED_TRACE(opt);
        // Ticket 50 outlives the first round in the default box, so it has to go before the second
        // round inserts the same id again.
        w.Exec({"DELETE FROM Tickets", "DELETE FROM TicketBoxes WHERE TicketBoxID=9",
                "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
                "(9,'Temp','',109,0)",
                "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                "VALUES (109,9,2,0,0)",
                "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,"
                "PriorityID,IsDeleted,AutoReplied,LockedBy,TicketCategoryID,OpenMins) VALUES "
                "(50,3,9,0,'held',1,0,0,0,1,0)",
                "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) "
                "VALUES (0,-9,1,'x','')",
                "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,TicketBoxViewTypeID,SortField,"
                "SortAscending) VALUES (1,9,6,2,1)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(2,0,2,109)"});
        ASSERT_EQ(Run("/ticketboxes.orv", "POSTXML=1",
                      F("Action", "delete") + F("ID", "9") + F("opt", opt)),
                  "");
        // Whatever opt says, the ticket ends up in box 1; opt only decides whether it arrives
        // there deleted.
        EXPECT_EQ(w.Count("SELECT TicketBoxID FROM Tickets WHERE TicketID=50"), 1);
        // The state is carried over unchanged, so a held ticket stays held.
        EXPECT_EQ(w.Count("SELECT TicketStateID FROM Tickets WHERE TicketID=50"), 3);
        EXPECT_EQ(w.Count("SELECT IsDeleted FROM Tickets WHERE TicketID=50"),
                  std::string(opt) == "delete" ? 1 : 0);
        // The object row and the access rights attached to it go with the box, and nothing keeps
        // pointing at object 109.
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Objects WHERE ObjectID=109"), 0);
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM AccessControl WHERE ObjectID=109"), 0);
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM PersonalData WHERE AgentID=-9"), 0);
        EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=9"), 0);
        EXPECT_NE(w.Xml().find("<RefreshLeftPane Value=\"1\""), std::string::npos);
    }
}

TEST_P(TicketBoxPages, BulkOperationsOverTheBoxTickets) {
    // The steps of this test build on each other. This one turns state 2 into 1 for box 7: ticket
    // 31 changes, 32 is already in state 1, and 33 is skipped as deleted.
    ASSERT_EQ(
        Run("/editticketbox.orv", "POSTXML=1",
            F("Action", "modify") + F("ID", "7") + F("oldStateID", "2") + F("newStateID", "1")),
        "");
    EXPECT_EQ(w.Count("SELECT TicketStateID FROM Tickets WHERE TicketID=31"), 1);
    EXPECT_EQ(w.Count("SELECT TicketStateID FROM Tickets WHERE TicketID=33"), 2);  // deleted

    ASSERT_EQ(Run("/editticketbox.orv", "POSTXML=1",
                  F("Action", "move") + F("ID", "7") + F("NewBox", "8")),
              "");
    // Ticket 34 was there already, and 31, 32 and 33 join it. Unlike the state change, a move
    // takes deleted tickets along.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE TicketBoxID=8"), 4);

    // Box 7 is empty after the move, so the deletion is tried on box 8.
    ASSERT_EQ(Run("/editticketbox.orv", "POSTXML=1", F("Action", "deleteAll") + F("ID", "8")), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Tickets WHERE TicketBoxID=8 AND IsDeleted=0"), 0);

    // Without an ID field these actions must fail and not fall back to some box.
    for (const char* action : {"deleteAll", "modify"})
        EXPECT_EQ(Run("/editticketbox.orv", "POSTXML=1", F("Action", action)).substr(0, 7),
                  "ORV 771");
}

// The name generator puts the database kind into the test name, so a failure shows which backend
// it came from.
INSTANTIATE_TEST_SUITE_P(Backends, TicketBoxPages, ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
