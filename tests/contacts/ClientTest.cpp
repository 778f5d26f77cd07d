// The desktop client's and the telephony plug-in's endpoints: alerts with their polling mark and
// deletion, the contact of a calling number, contact details, the ticket-search redirect and the
// plug-in version.
#include "domain/AccessLevels.h"
#include "pages/people/Client.h"
#include "pages/people/ClientSoft.h"
#include "runtime/UploadProgress.h"
#include "tests/contacts/ContactsFixture.h"
#include "tests/support/Golden.h"

namespace {

// Tests here run as agent 2 and read the page's outcome in two places: the returned text, empty on
// success and otherwise the error, and the XML left in w. That is why a test first asserts on the
// returned text and then looks into the XML.
class ClientEndpoint : public ContactPages {
protected:
    void SetUp() override {
        ContactPages::SetUp();
        w.As(2, false, "Dana");
        // Dana's alerts 1-3 (event 9 with a subject, event 3 with one and without), Eli's 4,
        // about tickets Dana may read (she is given Sales, ticket 50's box).
        w.Exec(
            {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,107)",
             "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject,"
             "DateCreated) VALUES (1,9,50,2,0,'Order reopened','2024-02-01 10:00:00')",
             "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject,"
             "DateCreated) VALUES (2,3,50,2,1,'Order','2024-02-02 10:00:00')",
             "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject,"
             "DateCreated) VALUES (3,3,51,2,0,'','2024-02-03 10:00:00')",
             "INSERT INTO AlertMsgs (AlertMsgID,AlertEventID,TicketID,AgentID,Viewed,Subject,"
             "DateCreated) VALUES (4,3,51,3,0,'Eli''s','2024-02-04 10:00:00')"});
        // The alerts went in with explicit ids, which on some databases leaves the id generator
        // behind the stored rows.
        SyncIdentity(w.db.Query(), "AlertMsgs", "AlertMsgID");
        // Access levels are kept in a process-wide object, while the grant above went straight
        // into the table. Levels read earlier have to be dropped before the grant can count.
        domain::CAccessLevels::Instance().Clear();
    }
    std::string Client(const std::string& query) { return Run<CClient>("/client.orv", query); }
    // Counts in the table itself, read or unread, so the result does not depend on what the page
    // chooses to list.
    int Alerts(int agent) {
        return w.Count("SELECT COUNT(*) FROM AlertMsgs WHERE AgentID=" + std::to_string(agent));
    }
};

TEST_P(ClientEndpoint, AlertsAboveTheLastMarkWithTheirEventNames) {
    // Without maxid all of Dana's alerts are listed. Unread is 2 because alert 2 is stored as
    // viewed, and MaxID is 3, not 4, because alert 4 is Eli's.
    ASSERT_EQ(Client("Action=alerts_list"), "");
    EXPECT_TRUE(Has("<Alerts AgentID=\"2\" Total=\"3\" Unread=\"2\" MaxID=\"3\">")) << w.Xml();
    EXPECT_TRUE(Has("ID=\"1\" Viewed=\"0\""));
    // The subject depends on the event: event 9 shows the stored subject as it is, event 3 puts
    // the event name and " :: " before it, or shows the name alone when the subject is empty.
    EXPECT_TRUE(Has("AlertEventName=\"Ticket Reopened\" Subject=\"Order reopened\""));
    EXPECT_TRUE(Has("AlertEventName=\"Ticket Age Alert\" Subject=\"Ticket Age Alert :: Order\""));
    EXPECT_TRUE(Has("AlertEventName=\"Ticket Age Alert\" Subject=\"Ticket Age Alert\""));
    EXPECT_LT(w.Xml().find("<Alert ID=\"3\""), w.Xml().find("<Alert ID=\"1\"")) << "newest first";
    ExpectGolden(w.Xml(), "contacts/client-alerts", {"DateCreated"});

    // The mark is exclusive and the totals count only what lies above it: with maxid=2 just alert
    // 3 is left, and it is unread.
    ASSERT_EQ(Client("Action=alerts_list&maxid=2"), "");
    EXPECT_TRUE(Has("<Alerts AgentID=\"2\" Total=\"1\" Unread=\"1\" MaxID=\"3\">"));
    // With nothing above the mark the answer still gives MaxID 3, not 0, so a client that sends
    // the value back does not get old alerts again.
    ASSERT_EQ(Client("Action=alerts_list&maxid=3"), "");
    EXPECT_TRUE(Has("<Alerts AgentID=\"2\" Total=\"0\" Unread=\"0\" MaxID=\"3\"/>")) << w.Xml();
    ASSERT_EQ(Client("Action=unknown"), "");
    EXPECT_FALSE(Has("<Alerts"));
}

// An agent's alerts are his own to delete with the rights a new agent gets; another agent's are
// never touched from here.
TEST_P(ClientEndpoint, AnAgentDeletesHisOwnAlertsOnly) {
    // Guards the meaning of the test: Dana's level on her own agent record is below delete, so the
    // deletions that follow can succeed only because the alerts are hers.
    ASSERT_LT(domain::CAccessLevels::Instance().Level(*w.request.m_db, 2, kObjectAgent, 2),
              kAccessDelete);
    // Alert 4 in the list is Eli's. It is passed over without an error while alert 1 goes, leaving
    // Dana 3 - 1 = 2 and Eli his one.
    ASSERT_EQ(RunForm<CClient>("/client.orv", "Action=alerts_delete", "selectId=1,4"), "");
    EXPECT_EQ(Alerts(2), 2);
    EXPECT_EQ(Alerts(3), 1);
    EXPECT_EQ(RunForm<CClient>("/client.orv", "Action=alerts_delete", "selectId=2;DROP"),
              "ORV 771: The list selectId is not valid.");
    ASSERT_EQ(Client("Action=alerts_delete_all"), "");
    EXPECT_EQ(Alerts(2), 0);
    EXPECT_EQ(Alerts(3), 1);
}

TEST_P(ClientEndpoint, ACallingNumberFindsItsContactFromItsLastDigitsReversed) {
    // One number in three notations and under three data types. Contact 10 has the smallest id but
    // holds it as type 5, so an answer of 12 also shows that this type is not searched.
    w.Exec(
        {"INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (200,14,0,3,'(555) 123-4567','')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (201,12,0,4,'+1.555.123.4567','')",
         "INSERT INTO PersonalData (PersonalDataID,ContactID,AgentID,PersonalDataTypeID,"
         "DataValue,Note) VALUES (202,10,0,5,'555-123-4567','')"});
    // The phone is sent back to front: 7654321 stands for 1234567, and 76543215551 for
    // 15551234567, which only contact 12 has with its leading 1. Contact 0 in the answer means no
    // match, also for an empty phone.
    const struct {
        const char* phone;
        const char* contact;
    } cases[] = {
        {"7654321", "12"},  // both formats match; the smallest contact id wins, never the fax
        {"76543215551", "12"},
        {"0010555", "10"},  // Ann's business number 555-0100
        {"9999", "0"},
        {"%", "0"},  // wildcards match themselves
        {"", "0"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Client(std::string("Action=contact_search&phone=") + c.phone), "");
        EXPECT_TRUE(Has(std::string("<Contact ContactID=\"") + c.contact + "\"/>"))
            << c.phone << ": " << w.Xml();
    }
    // With contact 12's number gone the same call finds 14, so 12 had won by its id and not by its
    // notation.
    w.Exec({"DELETE FROM PersonalData WHERE PersonalDataID=201"});
    ASSERT_EQ(Client("Action=contact_search&phone=7654321"), "");
    EXPECT_TRUE(Has("<Contact ContactID=\"14\"/>"));

    // Too low a level on contacts gives -1 in the search, which a client can tell from 0 for no
    // match, whereas the details call fails with an error.
    w.Exec({"UPDATE AccessControl SET AccessLevel=1 WHERE ObjectID=3"});
    domain::CAccessLevels::Instance().Clear();
    ASSERT_EQ(Client("Action=contact_search&phone=7654321"), "");
    EXPECT_TRUE(Has("<Contact ContactID=\"-1\"/>"));
    EXPECT_EQ(Client("Action=contact_details&contact=11").substr(0, 8), "ORV 1283");
}

TEST_P(ClientEndpoint, ContactDetailsTheTicketRedirectAndThePlugInVersion) {
    ASSERT_EQ(Client("Action=contact_details&contact=11"), "");
    EXPECT_TRUE(Has("Name=\"Bob_Smith\" Company=\"Acme\"")) << w.Xml();
    EXPECT_TRUE(Has("DefaultEmailAddress=\"bob@example.com\""));
    ExpectGolden(w.Xml(), "contacts/client-contact-details");
    // An unknown contact is no error here: the answer repeats the requested id with empty values.
    ASSERT_EQ(Client("Action=contact_details&contact=999"), "");
    EXPECT_TRUE(Has("<Contact ID=\"999\" Title=\"\" Name=\"\""));

    // The search address travels inside the rightpane value, so its own parameters are joined by
    // $. Only ck_agentid, after the &, belongs to the outer page.
    ASSERT_EQ(Client("Action=ticket_search&ticketid=50"), "");
    EXPECT_EQ(entry.type, kOutputRedirect);
    EXPECT_EQ(entry.path,
              "tidewell.orv?rightpane=ticketsearchresults.orv$action=search$hideleft=1$"
              "ticketid=50$MAXLINES=100$nocancel=1&ck_agentid=0");
    EXPECT_EQ(Client("Action=ticket_search").substr(0, 8), "ORV 1536");

    w.Exec({"UPDATE ServerParameters SET DataValue='3.1.4' WHERE ServerParameterID=87"});
    const int upload = CUploadProgress::Instance().NewUploadID();
    CUploadProgress::Instance().SetProgress(upload, 40);
    ASSERT_EQ(Run<CClientSoft>("/clientsoft.orv", "UploadID=" + std::to_string(upload)), "");
    EXPECT_TRUE(Has("<PlugIn3cx Version=\"3.1.4\"/>")) << w.Xml();
    ExpectGolden(w.Xml(), "contacts/clientsoft");
    // The upload stood at 40 before the request; naming it in UploadID is enough for the page to
    // mark it as failed.
    EXPECT_EQ(CUploadProgress::Instance().GetProgress(upload), CUploadProgress::kFailed);
    EXPECT_FALSE(w.request.m_useExceptionStylesheet);
}

// Runs every test above once for each available database kind, with the kind in the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, ClientEndpoint, ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
