// The ticket properties page: the form, whole-form saves on one or several tickets in
// transactions, the quick actions, reopen dates, notes, alerts and custom field values.
#include <fstream>
#include <regex>
#include <sstream>

#include "domain/TicketFieldFns.h"
#include "foundation/Registry.h"
#include "pages/tickets/TicketProperties.h"
#include "platform/AlertDelivery.h"
#include "platform/EngineService.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/tickets/TicketWorld.h"

namespace {

class Properties : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Box 8 on rights of its own.
        w->Exec({"UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=108"});
        Grant(2, 107, 3);  // Dana edits in box 7
        Grant(2, 108, 3);  // and in box 8
        Grant(2, kCategoryObject, 3);
        Grant(2, 102, 3);  // may assign to herself
        Grant(2, 103, 3);  // and to Eli
        Grant(3, kCategoryObject, 3);
    }

    // Runs the page; an XML form makes it a save. "" or "code: text" of the failure.
    std::string Run(const std::string& query, const std::string& xmlForm = "") {
        w->Begin("/ticketproperties.orv", xmlForm.empty() ? query : query + "&POSTXML=1", xmlForm);
        PageEntry_t entry;
        entry.title = "Ticket Properties";
        const std::string failure =
            ServePage<CTicketProperties>(w->request, entry, DescribeCodeAndText);
        if (failure.empty()) title = entry.title;
        return failure;
    }
    // Every property "unchanged", as the browser sends them, with the given fields after.
    static std::string Unchanged(const std::string& more = "") {
        return "<TICKETBOXID>-1</TICKETBOXID><TICKETCATEGORYID>-1</TICKETCATEGORYID>"
               "<OWNERID>-1</OWNERID><STATEID>-1</STATEID><PRIORITYID>-1</PRIORITYID>"
               "<FOLDERID>-1</FOLDERID><chkUseTickler>0</chkUseTickler>" +
               more;
    }
    int FieldRows(int ticket, int field, const std::string& value = "") {
        return Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketID=" +
                     std::to_string(ticket) + " AND TicketFieldID=" + std::to_string(field) +
                     (value == "*" ? "" : " AND DataValue='" + value + "'"));
    }
    void AddField(int id, const char* name) {
        w->Exec({("INSERT INTO TicketFields (TicketFieldID,Description) VALUES (" +
                  std::to_string(id) + ",'" + name + "')")
                     .c_str()});
    }

    static constexpr int kCategoryObject = 6;
    std::string title;
};

TEST_P(Properties, FormListsWhatTheAgentMayPick) {
    AddTicket(30, "TicketStateID,OwnerID,Subject", "3,2,'Paper jam'");
    AddField(5, "Serial");
    w->Exec(
        {"INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,"
         "SetDefault,DefaultValue) VALUES (7,5,1,1,0,'')",
         "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
         "(30,5,'SN-1')",
         "INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (4,'Mine',2,0)",
         "INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (5,'Eli''s',3,0)"});
    ASSERT_EQ(Run("TicketID=30&Method=owner"), "");
    EXPECT_EQ(title, "Reassign Ticket");
    ExpectGolden(w->Xml() + "\n" + w->request.m_scriptDoc.Text(), "properties/form-one",
                 {"DateCreated", "OpenTimestamp", "Age", "LockedTime", "Created", "Opened"});

    // Several tickets: no ticket element, no values, and no escalated state to pick.
    ASSERT_EQ(Run("TicketID=30,&Method=close"), "");
    EXPECT_EQ(title, "Close Ticket");
    EXPECT_EQ(w->Xml().find("<Ticket "), std::string::npos);
    EXPECT_EQ(w->Xml().find("ID=\"4\" Description=\"Escalated\""), std::string::npos);
    EXPECT_EQ(w->request.m_scriptDoc.Text().find("<TicketFields"), std::string::npos);
    EXPECT_NE(w->request.m_scriptDoc.Text().find("TFNAME=\"Serial\""), std::string::npos);

    EXPECT_EQ(Run("TicketID=404").substr(0, 4), "771:");
    EXPECT_EQ(Run("TicketID=").substr(0, 4), "771:");
    EXPECT_EQ(Run("alertId=3").substr(0, 5), "1536:");
}

TEST_P(Properties, WholeFormSaveChangesOneTicketAndItsMessageSubjects) {
    AddTicket(31, "FolderID", "0");
    w->Exec(
        {"INSERT INTO InboundMessages (InboundMessageID,TicketID,Subject,IsDeleted) VALUES "
         "(1,31,'old',0)",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,Subject,IsDeleted) VALUES "
         "(1,31,'old',1)",
         "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,Subject,IsDeleted) VALUES "
         "(2,99,'other',0)",
         "INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (4,'Mine',2,0)"});
    ASSERT_EQ(Run("TicketID=31&Method=props",
                  "<TICKETBOXID>8</TICKETBOXID><TICKETCATEGORYID>-1</TICKETCATEGORYID>"
                  "<OWNERID>2</OWNERID><STATEID>3</STATEID><PRIORITYID>1</PRIORITYID>"
                  "<FOLDERID>4</FOLDERID><chkUseTickler>0</chkUseTickler>"
                  "<txtSubject>Printer fixed</txtSubject><chkSubject>1</chkSubject>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=31 AND TicketBoxID=8 AND "
                    "OwnerID=2 AND TicketStateID=3 AND PriorityID=1 AND FolderID=4 AND "
                    "Subject='Printer fixed' AND LockedBy=0"),
              1);
    EXPECT_EQ(History(31, "TicketActionID=2"), 4) << "box, owner, state and priority";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE Subject='Printer fixed'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE Subject='Printer fixed'"), 1)
        << "the deleted message of this ticket only";
    EXPECT_NE(w->Xml().find("<UpdateAllCounts"), std::string::npos);

    // Nothing but the unchanged subject still counts as a change; without the box of
    // "chkSubject" the messages keep theirs.
    ASSERT_EQ(Run("TicketID=31&Method=props", Unchanged("<txtSubject>Again</txtSubject>")), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Subject='Again'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages WHERE Subject='Printer fixed'"), 1);
    // Without a subject a one-ticket save with nothing else changes nothing.
    EXPECT_EQ(Run("TicketID=31&Method=props", Unchanged()),
              "1541: Select a ticket property to update");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Subject='Again'"), 1);
    EXPECT_EQ(Run("TicketID=31", Unchanged()).substr(0, 5), "1536:");
}

// A subject of 200 Cyrillic letters, or of its column's 255 characters of every width, is kept
// whole on the ticket and its messages and shown again; one character more is refused, and the
// stored subject stays.
TEST_P(Properties, SubjectOfEveryScriptIsKeptWholeOrRefused) {
    AddTicket(31, "FolderID", "0");
    w->Exec(
        {"INSERT INTO InboundMessages (InboundMessageID,TicketID,Subject,IsDeleted) VALUES "
         "(1,31,'old',0)"});
    std::string cyrillic;
    for (int i = 0; i < 200; ++i) cyrillic += "\xD0\x96";
    for (const std::string& subject : {cyrillic, MixedText(255)}) {
        ASSERT_EQ(
            Run("TicketID=31&Method=props",
                Unchanged("<txtSubject>" + subject + "</txtSubject><chkSubject>1</chkSubject>")),
            "");
        EXPECT_EQ(w->db.Text("SELECT Subject FROM Tickets WHERE TicketID=31"), subject);
        EXPECT_EQ(w->db.Text("SELECT Subject FROM InboundMessages WHERE InboundMessageID=1"),
                  subject);
        ASSERT_EQ(Run("TicketID=31&Method=props"), "");
        EXPECT_NE(w->Xml().find(subject), std::string::npos);
    }
    EXPECT_EQ(Run("TicketID=31&Method=props",
                  Unchanged("<txtSubject>" + MixedText(256) + "</txtSubject>")),
              "1539: \"Subject\" may hold at most 255 characters; 256 were entered.");
    EXPECT_EQ(w->db.Text("SELECT Subject FROM Tickets WHERE TicketID=31"), MixedText(255));
}

TEST_P(Properties, SeveralTicketsGetTheSameValuesEach) {
    AddTicket(32, "TicketBoxID,TicketStateID", "7,2");
    AddTicket(33, "TicketBoxID,TicketStateID", "8,3");
    AddTicket(34, "TicketBoxID", "7");
    // Closing reads each ticket's box: the second must not be moved into the first one's.
    ASSERT_EQ(Run("TicketID=32,33&Method=props",
                  "<STATEID>1</STATEID><PRIORITYID>5</PRIORITYID>"
                  "<txtSubject>ignored</txtSubject>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketStateID=1 AND PriorityID=5"), 2);
    EXPECT_EQ(Column(32, "TicketBoxID"), 7);
    EXPECT_EQ(Column(33, "TicketBoxID"), 8);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Subject='ignored'"), 0);
    EXPECT_EQ(Column(34, "PriorityID"), 3) << "not in the list";

    EXPECT_EQ(Run("TicketID=32,33&Method=props", "<txtSubject>x</txtSubject>"),
              "1541: Select a ticket property to update");
    // The list ends at an empty item.
    ASSERT_EQ(Run("TicketID=34,,32&Method=priority", "<PRIORITYID>1</PRIORITYID>"), "");
    EXPECT_EQ(Column(34, "PriorityID"), 1);
    EXPECT_EQ(Column(32, "PriorityID"), 5);
}

TEST_P(Properties, AFailingChangeRollsBackItsTicketOnly) {
    AddTicket(35);
    AddTicket(36, "LockedBy", "3");  // Eli holds the lock
    const std::string failure = Run("TicketID=35,36&Method=props",
                                    "<TICKETBOXID>8</TICKETBOXID><PRIORITYID>1</PRIORITYID>");
    EXPECT_EQ(failure.substr(0, 5), "1795:") << failure;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=35 AND TicketBoxID=8 AND "
                    "PriorityID=1"),
              1)
        << "the ticket before the failure stays changed";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=36 AND TicketBoxID=7 AND "
                    "PriorityID=3"),
              1);
    EXPECT_EQ(History(36), 0);

    // Within one ticket: the move is undone when the priority change fails.
    w->db.Exec("DELETE FROM AccessControl WHERE ObjectID=108");
    Grant(2, 108, 1);
    AddTicket(37);
    EXPECT_EQ(Run("TicketID=37&Method=props",
                  "<TICKETBOXID>8</TICKETBOXID>"
                  "<OWNERID>404</OWNERID><txtSubject>s</txtSubject>")
                  .substr(0, 5),
              "1283:");
    EXPECT_EQ(Column(37, "TicketBoxID"), 7);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Subject='s'"), 0);
    EXPECT_EQ(History(37), 0);
}

TEST_P(Properties, QuickActions) {
    w->Exec({"INSERT INTO Folders (FolderID,Name,AgentID,ParentID) VALUES (4,'Mine',2,0)",
             "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) "
             "VALUES (2,'Hardware',0,0)"});
    w->agent.EscalateToAgentID = 3;
    struct Case {
        const char* method;
        const char* form;
        const char* expected;  // a condition on the ticket after the action
    } cases[] = {
        {"close", "<Action></Action>", "TicketStateID=1"},
        {"close", "<chkUseTickler>1</chkUseTickler><REOPEN_DATE>4,2,2031</REOPEN_DATE>",
         "TicketStateID=1 AND UseTickler=1 AND TicklerDateToReopen IS NOT NULL"},
        {"owner", "<OWNERID>3</OWNERID>", "OwnerID=3 AND FolderID=0"},
        {"owner", "<OWNERID>2</OWNERID>", "OwnerID=2 AND FolderID=0"},
        {"state", "<STATEID>3</STATEID>", "TicketStateID=3"},
        {"state", "<STATEID>4</STATEID>", "TicketStateID=4 AND OwnerID=3"},
        {"state", "<STATEID>5</STATEID>", "TicketStateID=5 AND IsDeleted=1"},
        {"category", "<TICKETCATEGORYID>2</TICKETCATEGORYID>", "TicketCategoryID=2"},
        {"priority", "<PRIORITYID>5</PRIORITYID>", "PriorityID=5"},
        {"ticketbox", "<TICKETBOXID>8</TICKETBOXID>", "TicketBoxID=8 AND FolderID=0"},
        {"nothing", "<PRIORITYID>5</PRIORITYID>", "PriorityID=3 AND TicketStateID=2"},
    };
    w->As(1, true, "Administrator");
    int id = 50;
    for (const Case& c : cases) {
        AddTicket(++id, "FolderID", "4");
        EXPECT_EQ(Run("TicketID=" + std::to_string(id) + "&Method=" + c.method, c.form), "")
            << c.method << " " << c.form;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=" + std::to_string(id) +
                        " AND " + c.expected),
                  1)
            << c.method << " " << c.form;
    }
}

// Through the engine stand-in: the save runs in a transaction, the alert still arrives.
TEST_P(Properties, ReassignByAnotherAgentReachesTheNewOwnersInbox) {
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", w->db.Folder().c_str());
    SetEngineProvider(std::make_shared<CLocalEngineProvider>());
    AddTicket(60, "Subject", "'Printer on fire'");
    w->Exec(
        {"INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID) VALUES "
         "(14,1,3,0,0)"});
    const std::string form = Unchanged();
    ASSERT_EQ(Run("TicketID=60&Method=props",
                  std::regex_replace(form, std::regex("<OWNERID>-1"), "<OWNERID>3")),
              "");
    WaitForLocalAlerts();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=3 AND AlertEventID=14 AND "
                    "TicketID=60 AND Viewed=0 AND Subject='Ticket 60 has been assigned to you "
                    "by Agent Dana'"),
              1);
}

TEST_P(Properties, ReopenDatesAndEscalation) {
    AddTicket(38, "UseTickler,TicklerDateToReopen", "1,'2030-01-01 00:00:00'");
    // Asked for without a date: cleared at once, and the ticket is closed.
    ASSERT_EQ(Run("TicketID=38&Method=props", "<chkUseTickler>1</chkUseTickler>"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=38 AND UseTickler=0 AND "
                    "TicklerDateToReopen IS NULL AND TicketStateID=1"),
              1);
    ASSERT_EQ(Run("TicketID=38&Method=props",
                  "<chkUseTickler>1</chkUseTickler><REOPEN_DATE>7,15,2031</REOPEN_DATE>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=38 AND UseTickler=1 AND "
                    "TicklerDateToReopen IS NOT NULL"),
              1);
    EXPECT_EQ(Run("TicketID=38&Method=props",
                  "<chkUseTickler>1</chkUseTickler><REOPEN_DATE>soon</REOPEN_DATE>")
                  .substr(0, 4),
              "770:");

    // A whole-form state of 4 is not applied; only the escalate action escalates, and only
    // for an agent who has a target to escalate to.
    AddTicket(39);
    EXPECT_EQ(Run("TicketID=39&Method=props", "<Action>escalate</Action>"),
              "771: There is no agent specified to esclate this ticket to");
    w->agent.EscalateToAgentID = 3;
    EXPECT_EQ(Run("TicketID=39&Method=props", Unchanged("<STATEID>4</STATEID>")),
              "1541: Select a ticket property to update");
    EXPECT_EQ(Column(39, "TicketStateID"), 2);
    ASSERT_EQ(Run("TicketID=39&Method=props", "<Action>escalate</Action><FOLDERID>7</FOLDERID>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=39 AND TicketStateID=4 AND "
                    "OwnerID=3 AND FolderID=0"),
              1);
}

TEST_P(Properties, DeletedStateMovesTheTicketToTheTrash) {
    AddTicket(60);
    AddTicket(61);
    // Dana may change tickets of box 7 but not delete them: nothing changes, and she is told.
    const std::string toTrash =
        "<TICKETBOXID>-1</TICKETBOXID><TICKETCATEGORYID>-1</TICKETCATEGORYID><OWNERID>-1</OWNERID>"
        "<STATEID>5</STATEID><PRIORITYID>1</PRIORITYID><FOLDERID>-1</FOLDERID>"
        "<chkUseTickler>0</chkUseTickler>";
    EXPECT_EQ(Run("TicketID=60&Method=props", toTrash).substr(0, 5), "1283:");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID=60 AND IsDeleted=0 AND "
                    "TicketStateID=2 AND PriorityID=3"),
              1);

    // With the right to delete, the whole form and the other changes come first.
    Grant(2, 107, 4);
    ASSERT_EQ(Run("TicketID=60,61&Method=props", toTrash), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE TicketID IN (60,61) AND IsDeleted=1 AND "
                    "TicketStateID=5 AND PriorityID=1 AND DeletedBy=2"),
              2);
    EXPECT_EQ(History(60, "TicketActionID=7"), 1);

    // A state no ticket can be given is refused, not ignored.
    AddTicket(62);
    EXPECT_EQ(Run("TicketID=62&Method=state", "<STATEID>9</STATEID>"),
              "1541: A ticket cannot be given the state 9 here");
}

TEST_P(Properties, NotesAlertsAndRights) {
    AddTicket(40);
    w->Exec(
        {"INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject) "
         "VALUES (1,10,40,2,0,'mine')",
         "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject) "
         "VALUES (2,10,40,3,0,'Eli''s')",
         "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject) "
         "VALUES (3,10,41,3,0,'Eli''s other')"});
    // Opening from an alert marks only one's own alert read.
    ASSERT_EQ(Run("TicketID=40&alertId=1"), "");
    ASSERT_EQ(Run("TicketID=40&alertId=3"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE Viewed=1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE Viewed=1 AND AlertMsgID=1"), 1);

    ASSERT_EQ(Run("TicketID=40&Method=priority&alertId=0",
                  "<PRIORITYID>1</PRIORITYID><NOTE>Called back</NOTE>"),
              "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=40"), 1)
        << "only the agent's own alerts go";
    const int note = Count("SELECT MAX(TicketNoteID) FROM TicketNotes");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=40 AND AgentID=2 AND "
                    "IsVoipNote=0 AND ContactID=0"),
              1);
    EXPECT_EQ(History(40, "TicketActionID=10 AND ID2=" + std::to_string(note)), 1);
    EXPECT_EQ(History(40, "TicketActionID=12 AND ID1=1 AND ID2=" + std::to_string(note)), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotesRead"), 0);

    // View access shows the form; the subject, notes and fields need edit access.
    AddTicket(41);
    w->db.Exec("DELETE FROM AccessControl WHERE ObjectID=107");
    Grant(2, 107, 2);
    EXPECT_EQ(Run("TicketID=41"), "");
    EXPECT_EQ(
        Run("TicketID=41&Method=props", Unchanged("<txtSubject>mine</txtSubject>")).substr(0, 5),
        "1283:");
    EXPECT_EQ(Run("TicketID=41&Method=nothing", "<NOTE>x</NOTE>").substr(0, 5), "1283:");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Subject='mine'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE TicketID=41"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM AlertMsgs WHERE TicketID=41"), 1);
}

TEST_P(Properties, CustomFieldValuesFollowTheForm) {
    AddTicket(42);
    AddField(5, "Serial");
    AddField(6, "Model");
    AddField(7, "Colour");
    w->Exec(
        {"INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
         "(42,6,'X1')",
         "INSERT INTO TicketFieldsTicketBox (TicketBoxID,TicketFieldID,IsRequired,IsViewed,"
         "SetDefault,DefaultValue) VALUES (7,7,0,1,1,'Red')"});
    ASSERT_EQ(Run("TicketID=42&Method=nothing",
                  "<TICKETBOXID>7</TICKETBOXID><input5>SN-9</input5><input6></input6>"
                  "<input7></input7><input99>stray</input99>"),
              "");
    EXPECT_EQ(FieldRows(42, 5, "SN-9"), 1);
    EXPECT_EQ(FieldRows(42, 6, ""), 1) << "a stored value takes the empty text";
    EXPECT_EQ(FieldRows(42, 7, ""), 1) << "a cleared field is stored cleared";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketFieldsTicket WHERE TicketFieldID=99"), 0);
    // The form shows the ticket's own empty value, not the box's default "Red", which a save
    // would then store as if the agent had typed it.
    ASSERT_EQ(Run("TicketID=42"), "");
    EXPECT_NE(w->request.m_scriptDoc.Text().find("TFID=\"7\" DataValue=\"\""), std::string::npos)
        << w->request.m_scriptDoc.Text();

    // With the box left unchanged on several tickets the fields are not read.
    ASSERT_EQ(Run("TicketID=42,&Method=nothing", "<input5>other</input5>"), "");
    EXPECT_EQ(FieldRows(42, 5, "SN-9"), 1);
}

// Every writer of a ticket's field value stores it one way: one row holding the text, an empty
// text too, whatever rows were there before.
TEST_P(Properties, StoredFieldValueRule) {
    AddTicket(43);
    CODBCConn& db = w->db.Conn();
    for (const auto& [stored, text] :
         {std::pair{0, ""}, {0, "a"}, {1, ""}, {1, "b"}, {3, "c"}, {3, ""}}) {
        w->db.Exec("DELETE FROM TicketFieldsTicket");
        for (int i = 0; i < stored; ++i)
            w->db.Exec(
                "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES "
                "(43,5,'old')");
        domain::SetTicketFieldValue(db, 43, 5, text);
        EXPECT_EQ(FieldRows(43, 5, "*"), 1) << stored << " '" << text << "'";
        EXPECT_EQ(FieldRows(43, 5, text), 1) << stored << " '" << text << "'";
    }
    // A database failure is reported as the field failure.
    w->db.Exec("DROP TABLE TicketFieldsTicket");
    EXPECT_EQ(Failure([&] { domain::SetTicketFieldValue(db, 43, 5, "d"); }),
              "771: Unable to update Custom Ticket Field(s)");
}

// The stylesheet renders the form document; the quick actions show only their part.
TEST(PropertiesStylesheet, RendersTheFormForEachMethod) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/golden/properties/form-one.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str().substr(0, text.str().find("</root>"));
    const struct {
        const char* method;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"props", "id=\"txtSubject\" data-maxchars=\"255\" size=\"60\" value=\"Paper jam\"",
         "(unchanged)"},
        {"owner", "<option value=\"2\" selected>Dana</option>", "TICKETBOXID"},
        {"close", "chkUseTickler", "OWNERID"},
        // An agent without an escalation target is not offered escalating.
        {"props", "TICKETBOXID", "id=\"escalate\""},
    };
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const bool target = &c == &cases[0];
        std::string xml = page + "<user><escalatetoagentid>" + (target ? "3" : "0") +
                          "</escalatetoagentid></user><DOCUMENT><URLPARAMETERS><METHOD>" +
                          c.method + "</METHOD></URLPARAMETERS></DOCUMENT></root>";
        std::string out;
        ASSERT_EQ(
            translator.Translate(
                xml, (std::string(ORV_SOURCE_DIR) + "/web/ticketproperties.orv").c_str(), out),
            0);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_EQ(out.find(c.hidden), std::string::npos) << out;
        if (target) EXPECT_NE(out.find("id=\"escalate\""), std::string::npos) << out;
    }
}

// The header of the ticket page and the properties form send only the lists the agent changed:
// a state or owner their lists do not offer (a reopened ticket, an owner who may no longer be
// assigned) shows as it is rather than as the list's first entry, which a save would store.
TEST(PropertiesStylesheet, ValuesOutsideTheListsStayPicked) {
    const std::string xml =
        "<root><Ticket ID=\"5\" StateID=\"6\" StateName=\"Reopened\" PriorityID=\"3\" "
        "PriorityName=\"Normal\" OwnerID=\"9\" Owner=\"Former agent\" TicketBoxID=\"7\" "
        "TicketBox=\"Sales\" TicketCategoryID=\"1\" TicketCategoryName=\"General\" "
        "AccessLevel=\"3\" Subject=\"Paper jam\" FolderID=\"0\"/><TicketStates><State ID=\"1\" "
        "Description=\"Closed\"/><State ID=\"2\" Description=\"Open\"/></TicketStates>"
        "<TicketPriorities><Priority ID=\"3\" Description=\"Normal\"/></TicketPriorities>"
        "<AgentNames><Agent ID=\"2\" Name=\"Dana\"/></AgentNames><TicketCategoryNames>"
        "<TicketCategory ID=\"1\" Description=\"General\"/></TicketCategoryNames><TicketBoxNames>"
        "<TicketBox ID=\"7\" Name=\"Sales\"/></TicketBoxNames><TicketNotes notecount=\"0\" "
        "unreadnotecount=\"0\"/><user/><DOCUMENT><URLPARAMETERS><METHOD>props</METHOD>"
        "</URLPARAMETERS></DOCUMENT></root>";
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    for (const char* stylesheet : {"ticketproperties.orv", "tickethistory.orv"}) {
        SCOPED_TRACE(stylesheet);
        std::string out;
        ASSERT_EQ(translator.Translate(
                      xml, (std::string(ORV_SOURCE_DIR) + "/web/" + stylesheet).c_str(), out),
                  0);
        EXPECT_NE(out.find("<option value=\"6\" selected>Reopened</option>"), std::string::npos)
            << out;
        EXPECT_NE(out.find("<option value=\"9\" selected>Former agent</option>"), std::string::npos)
            << out;
        EXPECT_NE(out.find("<option value=\"3\" selected>"), std::string::npos) << out;
    }
}

TICKET_TEST_DATABASES(Properties);

}  // namespace
