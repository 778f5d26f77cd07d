// Alert subscriptions: the administrators' list, editor, save and delete, and an agent's own
// subscriptions, each limited to that agent.
#include "pages/routing/AlertConfig.h"
#include "pages/routing/MyAlerts.h"
#include "tests/alerts/AlertsFixture.h"
#include "tests/support/Golden.h"

namespace {

// Runs the pages as an administrator; the test of refused access switches to a plain agent itself.
class AlertConfigPages : public AlertPages {
protected:
    void SetUp() override {
        AlertPages::SetUp();
        w.As(1, true, "Administrator");
    }
    // POSTXML=1 makes the request a save. The query is appended directly, so it must start with an
    // ampersand: with SelectID it changes that row, without it a new one is added.
    std::string Save(const std::string& query, const std::string& form) {
        return Run<CAlertConfig>("/alertconfig.orv", "POSTXML=1" + query, form);
    }
    // Builds the three fields common to the saves; the recipient fields differ by case and come in
    // ready-made through the last argument.
    static std::string Form(int method, int event, int box, const std::string& rest) {
        return Field("ALERTMETHOD", std::to_string(method)) +
               Field("ALERTEVENT", std::to_string(event)) +
               Field("TICKETBOX", std::to_string(box)) + rest;
    }
};

TEST_P(AlertConfigPages, ListNamesRecipientsAndTicketBoxes) {
    // The rows cover an agent and a group set together, a group alone, a bare address, and ids 99,
    // 7 and 42 that the other rows do not use. The stylesheet test renders the same golden file
    // and looks for row 2 and its group, so the order of the inserts matters.
    w.Exec(
        {"INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
         "EmailAddress,FromEmailAddress) VALUES (1,1,3,5,7,'','')",
         "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
         "EmailAddress,FromEmailAddress) VALUES (13,1,0,3,0,'','')",
         "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
         "EmailAddress,FromEmailAddress) VALUES (5,2,0,0,0,'ops@example.com','desk@example.com')",
         "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
         "EmailAddress,FromEmailAddress) VALUES (99,7,0,0,42,'x@example.com','')"});
    // The path is in mixed case here and in lower case in the delete test; both have to reach the
    // list and not the editor.
    ASSERT_EQ(Run<CAlertConfig>("/AlertConfigList.orv", ""), "");
    ExpectGolden(w.Xml(), "alerts/alertconfiglist-rows");
}

TEST_P(AlertConfigPages, EditorOffersAnyTicketBoxAndSystemAddress) {
    // Parameter 34 supplies the address that the form shows as the placeholder of the sender
    // field, apart from the sender stored in the row.
    w.Exec(
        {"UPDATE ServerParameters SET DataValue='help@example.com' WHERE "
         "ServerParameterID=34",
         "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
         "EmailAddress,FromEmailAddress) VALUES (2,2,0,0,8,'a@example.com','f@example.com')"});
    const int id = w.Count("SELECT MAX(AlertID) FROM Alerts");
    // Of several selected ids the editor opens the first; the 9 behind it, which has no row,
    // raises no error.
    ASSERT_EQ(Run<CAlertConfig>("/alertconfig.orv", "SelectID=" + std::to_string(id) + ",9"), "");
    ExpectGolden(w.Xml(), "alerts/alertconfig-edit");

    EXPECT_EQ(Run<CAlertConfig>("/alertconfig.orv", "SelectID=999"),
              "ORV 771: The specified alert (999) no longer exists in the database");
}

// The steps build on each other: the first save leaves the row that the duplicate check then
// meets, and the later parts empty the table where they need a fresh start.
TEST_P(AlertConfigPages, SaveReadsRecipientAndRefusesDuplicates) {
    // Address form: both addresses stored.
    ASSERT_EQ(Save("", Form(2, 5, 0,
                            Field("EMAILADDRESS", "ops@example.com") +
                                Field("FROMEMAILADDRESS", "desk@example.com"))),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE EmailAddress='ops@example.com' AND "
                      "FromEmailAddress='desk@example.com' AND AgentID=0 AND GroupID=0"),
              1);
    const int id = w.Count("SELECT MAX(AlertID) FROM Alerts");
    // Another sender only: still the same subscription.
    EXPECT_EQ(Save("", Form(2, 5, 0,
                            Field("EMAILADDRESS", "ops@example.com") +
                                Field("FROMEMAILADDRESS", "other@example.com"))),
              "ORV 1540: This alert already exists and cannot be duplicated!");
    // Saving the row unchanged passes: its own id is left out of the check.
    EXPECT_EQ(Save("&SelectID=" + std::to_string(id),
                   Form(2, 5, 0,
                        Field("EMAILADDRESS", "ops@example.com") +
                            Field("FROMEMAILADDRESS", "desk@example.com"))),
              "");
    // Still one row: the refused duplicate added nothing, and the save with an id updated the row
    // in place.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts"), 1);

    // "Agent" exactly picks the agent; any other spelling the group.
    struct Case {
        const char* choice;
        const char* agentId;
        const char* groupId;
    } cases[] = {{"Agent", "3", "0"}, {"agent", "0", "3"}, {"Group", "0", "3"}};
    // Agent and group are both posted as 3, so the choice alone decides which column is filled.
    // Method 1 also drops the posted address.
    for (const Case& c : cases) {
        // The second and third case store the same subscription, for group 3, so without this the
        // third would be refused as a duplicate.
        w.db.Exec("DELETE FROM Alerts");
        ASSERT_EQ(Save("", Form(1, 2, 7,
                                Field("AgentOrGroup", c.choice) + Field("AGENT", "3") +
                                    Field("GROUP", "3") + Field("EMAILADDRESS", "no@example.com"))),
                  "")
            << c.choice;
        EXPECT_EQ(w.Count(std::string("SELECT COUNT(*) FROM Alerts WHERE AgentID=") + c.agentId +
                          " AND GroupID=" + c.groupId + " AND EmailAddress='' AND TicketBoxID=7"),
                  1)
            << c.choice;
    }

    // An id without a row is an error; the save does not fall back to adding a new subscription.
    EXPECT_EQ(Save("&SelectID=4242", Form(1, 2, 7, "")), "ORV 771: Unable to save alert");
    EXPECT_EQ(Save("", Field("ALERTMETHOD", "1")).substr(0, 8), "ORV 1537");
    // A cut address would alert somebody else: refused whole. The column's width counts
    // characters: a sender of 208 characters in two bytes each is kept as typed.
    EXPECT_EQ(Save("", Form(2, 5, 0, Field("EMAILADDRESS", std::string(256, 'a')))),
              "ORV 1539: \"Address\" may hold at most 255 characters; 256 were entered.");
    std::string sender;
    // 200 letters of two bytes and seven plain characters make 207 characters in 407 bytes: within
    // 255 when characters are counted, beyond it if bytes were.
    for (int i = 0; i < 200; ++i) sender += "\xC3\xA9";
    sender += "@x.test";
    // The check below reads the sender without a condition, so the new row has to be the only one.
    w.db.Exec("DELETE FROM Alerts");
    ASSERT_EQ(Save("", Form(2, 5, 0,
                            Field("EMAILADDRESS", "ops@example.com") +
                                Field("FROMEMAILADDRESS", sender))),
              "");
    EXPECT_EQ(w.db.Text("SELECT FromEmailAddress FROM Alerts"), sender);
}

TEST_P(AlertConfigPages, DeleteListAndAdministratorsOnly) {
    // Direct inserts get past the page's duplicate check, which would refuse the second of these
    // equal rows.
    for (int i = 0; i < 3; ++i)
        w.db.Exec(
            "INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
            "EmailAddress,FromEmailAddress) VALUES (1,1,3,0,0,'','')");
    const int last = w.Count("SELECT MAX(AlertID) FROM Alerts");
    // Relies on consecutive ids: with rows 1 to 3 it posts 3, 9999 and 1. The id without a row is
    // passed over and the one after it is still deleted, which leaves row 2.
    ASSERT_EQ(Run<CAlertConfig>(
                  "/alertconfiglist.orv", "POSTXML=1",
                  Field("SelectID", std::to_string(last) + ",9999," + std::to_string(last - 2))),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts"), 1);
    EXPECT_EQ(Run<CAlertConfig>("/alertconfiglist.orv", "POSTXML=1", Field("SelectID", "1,x"))
                  .substr(0, 7),
              "ORV 771");

    w.As(3, false, "eli");
    EXPECT_EQ(Run<CAlertConfig>("/alertconfiglist.orv", "").substr(0, 8), "ORV 1283");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts"), 1);
}

// The bodies of a TEST_P suite run only once the suite is instantiated, so each fixture needs its
// own line like this.
ALERT_BACKENDS(AlertConfigPages);

// Runs the pages as Eli, agent 3. The agentid of the request, not the login, names the agent whose
// subscriptions are meant, and the tests play the two against each other.
class MyAlertPages : public AlertPages {
protected:
    void SetUp() override {
        AlertPages::SetUp();
        w.As(3, false, "eli");
    }
    // Adds a row behind the pages' back, for any agent and without their checks, and returns its
    // id. The address becomes part of the SQL text, so it must not contain a quote.
    int Insert(int agent, int event, int method, const char* address) {
        w.db.Exec(("INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID,"
                   "EmailAddress,FromEmailAddress) VALUES (" +
                   std::to_string(event) + "," + std::to_string(method) + "," +
                   std::to_string(agent) + ",0,0,'" + address + "','')")
                      .c_str());
        return w.Count("SELECT MAX(AlertID) FROM Alerts");
    }
    // Id 0 adds a subscription, any other id edits that row. The agent defaults to Eli even when
    // somebody else is logged in, which the rights test uses.
    std::string Save(int id, const std::string& form, int agent = 3) {
        return Run<CMyAlerts>(
            "/editmyalert.orv",
            "POSTXML=1&agentid=" + std::to_string(agent) + "&ID=" + std::to_string(id), form);
    }
};

TEST_P(MyAlertPages, ListShowsOwnApprovalAndTicketEventsOnly) {
    // Of the four rows the page shows the first two; events 16 and 12 are on its list, event 11 is
    // not, and the last belongs to another agent.
    Insert(3, 16, 2, "b@example.com");
    Insert(3, 12, 1, "");
    Insert(3, 11, 1, "");  // a report alert: not on this page
    Insert(2, 12, 1, "");  // Dana's
    ASSERT_EQ(Run<CMyAlerts>("/myalerts.orv", "agentid=3"), "");
    ExpectGolden(w.Xml(), "alerts/myalerts-list");
}

TEST_P(MyAlertPages, SaveEditAndDeleteStayWithTheAgent) {
    // Method 1 keeps no address; an event outside the list is accepted.
    ASSERT_EQ(Save(0, Field("AlertMethod", "1") + Field("AlertEvent", "11") +
                          Field("EmailAddress", "ignored@example.com")),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE AgentID=3 AND AlertEventID=11 AND "
                      "EmailAddress='' AND GroupID=0 AND TicketBoxID=0"),
              1);
    // The address posted the first time was not stored, so leaving it out now still describes the
    // same subscription.
    EXPECT_EQ(Save(0, Field("AlertMethod", "1") + Field("AlertEvent", "11")),
              "ORV 1540: This alert already exists and cannot be duplicated!");
    // Method 2 sends to an address, so a form without that field is refused.
    EXPECT_EQ(Save(0, Field("AlertMethod", "2") + Field("AlertEvent", "14")).substr(0, 8),
              "ORV 1537");

    // Dana's row cannot be reached through Eli's pages.
    const int danas = Insert(2, 15, 1, "");
    // The form is valid and the row exists, but it belongs to agent 2 while the request names
    // agent 3, so it counts as missing.
    EXPECT_EQ(Save(danas, Field("AlertMethod", "2") + Field("AlertEvent", "15") +
                              Field("EmailAddress", "eli@example.com")),
              "ORV 1540: Unable to edit the alert, it may no longer exist.");
    EXPECT_EQ(Run<CMyAlerts>("/editmyalert.orv", "agentid=3&ID=" + std::to_string(danas)),
              "ORV 771: The specified alert (" + std::to_string(danas) +
                  ") no longer exists in the database");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE AgentID=2"), 1);

    // Id 0 opens an empty form; it is not looked up and reported as missing like the id above.
    ASSERT_EQ(Run<CMyAlerts>("/editmyalert.orv", "agentid=3&ID=0"), "");
    EXPECT_EQ(entry.title, "New Alert");
    ExpectGolden(w.Xml(), "alerts/editmyalert-new");

    // 4, 0, 7: the first is deleted, the zero fails, the last stays.
    const int a = Insert(3, 12, 1, ""), b = Insert(3, 13, 1, "");
    EXPECT_EQ(Run<CMyAlerts>("/myalerts.orv", "POSTXML=1&agentid=3",
                             Field("SELECTID", std::to_string(a) + ",0," + std::to_string(b))),
              "ORV 771: Invalid ID selected for deletion!");
    // Ids are handled in the order posted, and the error does not bring back what was deleted
    // before it.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE AlertID=" + std::to_string(a)), 0);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE AlertID=" + std::to_string(b)), 1);
    // Unlike the administrators' list, which passes over an id it cannot find, this page reports a
    // row that is not the agent's own.
    EXPECT_EQ(Run<CMyAlerts>("/myalerts.orv", "POSTXML=1&agentid=3",
                             Field("SELECTID", std::to_string(danas))),
              "ORV 1540: Unable to delete the alert.");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts WHERE AlertID=" + std::to_string(danas)), 1);
}

TEST_P(MyAlertPages, ChangesNeedLevelThreeOnTheAgent) {
    w.As(2, false, "dana");  // view rights on Eli only
    // View rights are not enough even to list another agent's subscriptions.
    EXPECT_EQ(Run<CMyAlerts>("/myalerts.orv", "agentid=3").substr(0, 8), "ORV 1283");
    EXPECT_EQ(Save(0, Field("AlertMethod", "1") + Field("AlertEvent", "12")).substr(0, 8),
              "ORV 1283");
    // Without an agentid the request is refused; the page does not assume the agent who is logged
    // in.
    EXPECT_EQ(Run<CMyAlerts>("/myalerts.orv", "").substr(0, 8), "ORV 1536");
    // The refused save was turned away before it wrote anything.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Alerts"), 0);
}

ALERT_BACKENDS(MyAlertPages);

}  // namespace
