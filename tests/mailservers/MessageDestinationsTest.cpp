// The message-destination pages: the posted form and how each field is read, the default
// destination as destinations come and go, queued and failed messages with respooling, and the
// password that stays in the row.
#include "pages/routing/MailServerForm.h"
#include "tests/mailservers/MailPagesFixture.h"
#include "tests/support/Golden.h"

namespace {

// Form walks this list and not its map, because a std::map would put the names in alphabetical
// order. The order matters to the test with two missing fields: Description stands before
// OfficeHours here, and the error is expected to name Description. A field that is not listed here
// is never written, even if a test passes a value for it.
const char* const kFieldOrder[] = {
    "ServerAddress", "UseSMTPAuth",     "AuthUser",        "AuthPass",   "SMTPPort",
    "IsActive",      "ConnTimeoutSecs", "ProcessFreqMins", "MaxMsgSize", "SendRetryHours",
    "Description",   "ServerID",        "UseSSL",          "sslMode",    "OfficeHours"};

// Tests build the posted document with Form, send it through Save to the edit page or act through
// ListAction on the list page, and then check the tables through w and the notices in engine. An
// empty answer from a page call means success; a refusal comes back as text with its ORV number.
class MessageDestinations : public MailPages {
protected:
    // Starts from a full set of valid values, lays the overrides on top and writes the result in
    // the order of kFieldOrder. The defaults differ from each other in most number fields, so a
    // value read into the wrong member shows up.
    static std::string Form(const std::string& address, const std::string& user = "",
                            const std::string& password = "",
                            std::map<std::string, std::string> values = {}) {
        std::map<std::string, std::string> v = {{"ServerAddress", address},
                                                {"UseSMTPAuth", "1"},
                                                {"AuthUser", user},
                                                {"AuthPass", password},
                                                {"SMTPPort", "587"},
                                                {"IsActive", "1"},
                                                {"ConnTimeoutSecs", "30"},
                                                {"ProcessFreqMins", "2"},
                                                {"MaxMsgSize", "900"},
                                                {"SendRetryHours", "12"},
                                                {"Description", ""},
                                                {"ServerID", "2"},
                                                {"UseSSL", "1"},
                                                {"sslMode", "2"},
                                                {"OfficeHours", "4"}};
        // Overrides come last and therefore beat the named arguments too: a ServerAddress in
        // values replaces address.
        for (auto& [name, value] : values) v[name] = value;
        std::string form;
        // The marker "<absent>" leaves the element out altogether, while an empty string still
        // writes an empty element. The reader treats the two differently: the first is an error,
        // the second is a value.
        for (const char* name : kFieldOrder)
            if (v[name] != "<absent>") form += Field(name, v[name]);
        return form;
    }
    // Action and ID go in front of the form's own fields. Inserts pass 0 as the id, updates the id
    // of an existing row.
    std::string Save(const char* action, int id, const std::string& form) {
        return Run<CMessageDestinations>(
            "/messagedestination.orv", "POSTXML=1",
            Field("Action", action) + Field("ID", std::to_string(id)) + form);
    }
    // With an empty body this only shows the list; otherwise the body carries the action and its
    // ids as name=value pairs.
    std::string ListAction(const std::string& body) {
        return Post<CMessageDestinations>("/messagedestinations.orv", "", body);
    }
    // Gives the new row only when called right after a successful insert, since it takes the
    // highest id in the table.
    int LastId() { return w.Count("SELECT MAX(MessageDestinationID) FROM MessageDestinations"); }
    // The id is kept as text in parameter 10 and is "0" once no destination is left.
    std::string DefaultId() {
        return Text("SELECT DataValue FROM ServerParameters WHERE ServerParameterID=10");
    }
    // An outbound message in a state, queued for a destination, dated days back.
    void Queue(int message, int state, int destination, int daysBack = 0) {
        const std::string m = std::to_string(message);
        w.db.Exec(("INSERT INTO OutboundMessages (OutboundMessageID,TicketID,EmailFrom,Subject,"
                   "OutboundMessageStateID,EmailTo,EmailDateTime,IsDeleted) VALUES (" +
                   m + ",1,'desk@example.com','Re: <order> " + m + "'," + std::to_string(state) +
                   ",'cust" + m + "@example.com',DATEADD(day,-" + std::to_string(daysBack) +
                   ",getdate()),0)")
                      .c_str());
        // Only the queue row names the destination; the message row holds the state and the date.
        // Both are needed for a message to be counted under a destination.
        w.db.Exec(("INSERT INTO OutboundMessageQueue (OutboundMessageID,MessageDestinationID,"
                   "SpoolFileGenerated,IsApproved) VALUES (" +
                   m + "," + std::to_string(destination) + ",0,1)")
                      .c_str());
    }
    // Reads the state from the message row, which is the one that respooling changes.
    int State(int message) {
        return w.Count(
            "SELECT OutboundMessageStateID FROM OutboundMessages WHERE "
            "OutboundMessageID=" +
            std::to_string(message));
    }
};

// What the reader puts into the record, field by field and in its order.
TEST_P(MessageDestinations, FormReaderFillsEveryFieldInOrder) {
    // Every text at its column's full width in characters goes in whole.
    const std::string longText(255, 'a');
    // 124 letters and one two-byte character make 125 characters but 126 bytes. A limit counted in
    // bytes would refuse this password, so the case proves that characters are counted.
    const std::string twoByte = std::string(124, 'b') + "\xC3\xA9";
    // The names are also used as keys further down to choose the checks, so a renamed case would
    // lose its checks without any failure.
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        const char* missing;  // field named by the failure, or nullptr
    } cases[] = {
        {"complete", {}, nullptr},
        {"no login fields even without login",
         {{"UseSMTPAuth", "0"}, {"AuthUser", "<absent>"}, {"AuthPass", "<absent>"}},
         "AuthUser"},
        {"no ssl mode even without ssl", {{"UseSSL", "0"}, {"sslMode", "<absent>"}}, "sslMode"},
        {"the earlier of two missing",
         {{"Description", "<absent>"}, {"OfficeHours", "<absent>"}},
         "Description"},
        {"empty values", {{"SMTPPort", ""}, {"UseSSL", ""}, {"Description", ""}}, nullptr},
        {"lengths",
         {{"ServerAddress", longText},
          {"Description", longText},
          {"AuthUser", longText.substr(0, 125)},
          {"AuthPass", twoByte}},
         nullptr},
        {"numbers",
         {{"SMTPPort", "25abc"}, {"ServerID", "abc"}, {"IsActive", "257"}, {"OfficeHours", "  -7"}},
         nullptr},
    };
    for (const Case& c : cases) {
        std::string form = Form("smtp.example.com", "user", "pw", c.values);
        // These two fields are not in kFieldOrder. Posting them in each case shows that extra
        // elements do not disturb the reading.
        form += Field("MessageDestinationID", "99") + Field("LastProcessInterval", "1,1,2020");
        // ReadForm is called directly instead of through Run, so the exception arrives here with
        // its code and text, and the filled record can be inspected through Row.
        w.Begin("/messagedestination.orv", "POSTXML=1", form);
        CMessageDestinations page(&w.request);
        std::string error;
        try {
            page.ReadForm();
        } catch (const CORVException& e) {
            error = std::to_string(e.m_code) + " " + e.GetMessageText();
        }
        // A missing field is an error even where another field makes it pointless: with
        // UseSMTPAuth at 0, AuthUser must still be posted. The record is not looked at after such
        // an error.
        if (c.missing) {
            EXPECT_EQ(error,
                      std::string("1537 The required form field ") + c.missing + " is missing.")
                << c.name;
            continue;
        }
        // A failure here ends the whole test, not just this case, because the checks below need a
        // completely read record.
        ASSERT_EQ(error, "") << c.name;
        const CMessageDestinations::Form& r = page.Row();
        const std::string name = c.name;
        if (name == "complete") {
            EXPECT_EQ(r.serverAddress, "smtp.example.com");
            EXPECT_EQ(r.useSMTPAuth, 1);
            EXPECT_EQ(r.authUser, "user");
            EXPECT_EQ(r.authPass, "pw");
            EXPECT_EQ(r.smtpPort, 587);
            EXPECT_EQ(r.connTimeoutSecs, 30);
            EXPECT_EQ(r.processFreqMins, 2);
            EXPECT_EQ(r.maxOutboundMsgSize, 900);
            EXPECT_EQ(r.maxSendRetryHours, 12);
            EXPECT_EQ(r.serverId, 2);
            EXPECT_EQ(r.isSSL, 1);
            EXPECT_EQ(r.sslMode, 2);
            EXPECT_EQ(r.officeHours, 4);
        } else if (name == "empty values") {
            // An empty number is read as 0 and not replaced by a default or reported as missing.
            EXPECT_EQ(r.smtpPort, 0);
            EXPECT_EQ(r.isSSL, 0);
            EXPECT_EQ(r.description, "");
        } else if (name == "lengths") {
            EXPECT_EQ(r.serverAddress, longText);
            EXPECT_EQ(r.description, longText);
            EXPECT_EQ(r.authUser, longText.substr(0, 125));
            EXPECT_EQ(r.authPass, twoByte);
        } else if (name == "numbers") {
            // Numbers are read leniently: "25abc" gives its leading 25, "abc" gives 0, and "  -7"
            // keeps its sign after the blanks. An IsActive of 257 ends up as 1.
            EXPECT_EQ(r.smtpPort, 25);
            EXPECT_EQ(r.serverId, 0);
            EXPECT_EQ(r.isActive, 1);
            EXPECT_EQ(r.officeHours, -7);
        }
    }
    // The field name's letter case does not matter.
    for (const char* spelling : {"SSLMODE", "sslmode", "SslMode"}) {
        // The usual sslMode is left out first, so the 5 can come only from the respelled element
        // and not compete with the default 2.
        std::string form =
            Form("smtp.example.com", "", "", {{"sslMode", "<absent>"}}) + Field(spelling, "5");
        w.Begin("/messagedestination.orv", "POSTXML=1", form);
        CMessageDestinations page(&w.request);
        page.ReadForm();
        EXPECT_EQ(page.Row().sslMode, 5) << spelling;
    }
    // One character more is refused by the field's name, never cut.
    w.Begin("/messagedestination.orv", "POSTXML=1",
            Form("smtp.example.com", "user", "pw", {{"ServerAddress", std::string(256, 'a')}}));
    CMessageDestinations page(&w.request);
    // Without the explicit failure after ReadForm the test would pass when nothing is thrown. The
    // expected text names the field by its label "Server", unlike the missing-field error, which
    // uses the posted name.
    try {
        page.ReadForm();
        ADD_FAILURE() << "a server address of 256 characters was taken";
    } catch (const CORVException& e) {
        EXPECT_EQ(std::to_string(e.m_code) + " " + e.GetMessageText(),
                  "1539 \"Server\" may hold at most 255 characters; 256 were entered.");
    }
}

// Leaving out the ID in the query asks for a blank form; the golden document fixes the values it
// starts with.
TEST_P(MessageDestinations, NewDestinationPageShowsTheDefaults) {
    ASSERT_EQ(Run<CMessageDestinations>("/messagedestination.orv", ""), "");
    EXPECT_EQ(entry.title, "New Message Destination");
    ExpectGolden(w.Xml(), "mailservers/messagedestination-new");
}

// Follows the default through its whole life: set by the first insert, untouched by the second,
// moved by makedefault, handed back on deletion and finally "0".
TEST_P(MessageDestinations, TheFirstDestinationBecomesTheDefault) {
    ASSERT_EQ(Save("insert", 0, Form("smtp1.example.com", "desk", "pw1")), "");
    const int first = LastId();
    EXPECT_EQ(DefaultId(), std::to_string(first));
    // The first insert also sets the default and brings two notices; the second leaves the default
    // alone and brings one. The calls are cleared in between so that each insert is counted by
    // itself.
    EXPECT_EQ(engine->Calls(), (std::vector<std::string>{"config 2", "config 2"}));
    engine->ClearCalls();
    ASSERT_EQ(Save("insert", 0, Form("smtp2.example.com")), "");
    const int second = LastId();
    EXPECT_EQ(DefaultId(), std::to_string(first));
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"config 2"});
    // Address and user clash with the first row despite the other letter case. The password
    // differs, which does not make the entry unique.
    EXPECT_EQ(Save("insert", 0, Form("SMTP1.example.com", "DESK")),
              "ORV 1540: Message destinations must be unique []");

    ASSERT_EQ(ListAction(""), "");
    ExpectGolden(w.Xml(), "mailservers/messagedestinations-list");

    // Make the second the default; deleting it hands the role back to the first.
    ASSERT_EQ(ListAction("Action=makedefault&selectId=" + std::to_string(second)), "");
    EXPECT_EQ(DefaultId(), std::to_string(second));
    // Searching for one unbroken run of attributes ties IsDefault="1" to the row of the second
    // destination; a search for the flag alone would accept it on any row.
    EXPECT_NE(w.Xml().find("ID=\"" + std::to_string(second) +
                           "\" UseSMTPAuth=\"1\" SMTPPort=\"587\" "
                           "IsActive=\"1\" ConnTimeoutSecs=\"30\" LastProcessInterval=\"None\" "
                           "ProcessFreqMins=\"2\" IsDefault=\"1\""),
              std::string::npos)
        << w.Xml();
    // A waiting message does not block the deletion. Its queue row stays and is switched to
    // destination 0, which means whichever destination is the default.
    Queue(1, 3, second);
    ASSERT_EQ(ListAction("Action=delete&selectId=" + std::to_string(second)), "");
    EXPECT_EQ(DefaultId(), std::to_string(first));
    EXPECT_EQ(w.Count("SELECT MessageDestinationID FROM OutboundMessageQueue"), 0);
    // Deleting the last destination is allowed even though it is the default, and leaves no
    // default behind.
    ASSERT_EQ(ListAction("Action=delete&selectId=" + std::to_string(first)), "");
    EXPECT_EQ(DefaultId(), "0");
    EXPECT_NE(ListAction("Action=delete&selectId=" + std::to_string(first)).find("ORV 771"),
              std::string::npos);
    // No selectId is refused in the same way as an unknown one.
    EXPECT_NE(ListAction("Action=makedefault").find("ORV 771"), std::string::npos);
}

// A message source that refers to the destination blocks its deletion, unlike a queued message.
TEST_P(MessageDestinations, ADestinationInUseIsNotDeleted) {
    ASSERT_EQ(Save("insert", 0, Form("smtp1.example.com")), "");
    const int id = LastId();
    // The destination's id in MessageDestinationID is the link that the deletion has to find. The
    // address, user and port of this row also appear in the golden edit page.
    w.Exec({("INSERT INTO MessageSources (RemoteAddress,RemotePort,AuthUserName,AuthPassword,"
             "IsAPOP,LeaveCopiesOnServer,IsActive,CheckFreqMins,MaxInboundMsgSize,ConnTimeoutSecs,"
             "MessageDestinationID,MessageSourceTypeID,Description,UseReplyTo,ServerID,IsSSL,"
             "OfficeHours) VALUES ('pop.example.com',110,'in','',0,1,1,2,5000,75," +
             std::to_string(id) + ",1,'',0,0,0,0)")
                .c_str()});
    Queue(1, 3, id);
    EXPECT_EQ(ListAction("Action=delete&selectId=" + std::to_string(id)),
              "ORV 771: Message Destination cannot be deleted as it is\nin use by one or more "
              "Message Source(s) []");
    // A refused deletion must change nothing, so the row, the queued message's destination and the
    // default are each checked. Moving the queue before testing for sources would fail here.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM MessageDestinations"), 1);
    EXPECT_EQ(w.Count("SELECT MessageDestinationID FROM OutboundMessageQueue"), id);
    EXPECT_EQ(DefaultId(), std::to_string(id));

    // The edit page names the sources that use it and never the password.
    ASSERT_EQ(Save("update", id, Form("smtp1.example.com", "desk", "pw9")), "");
    ASSERT_EQ(Run<CMessageDestinations>("/messagedestination.orv", "ID=" + std::to_string(id)), "");
    ExpectGolden(w.Xml(), "mailservers/messagedestination-edit");
    const std::string stored =
        Text("SELECT AuthPass FROM MessageDestinations WHERE MessageDestinationID=" +
             std::to_string(id));
    // Two checks are needed: the column must not hold the clear text, and deciphering it must give
    // that text back.
    EXPECT_NE(stored, "pw9");
    EXPECT_EQ(DecipherPassword(stored.c_str()), "pw9");
}

// Messages 11 to 16 differ in state, destination and age, so that each count and each respooling
// picks out a different set.
TEST_P(MessageDestinations, QueuedAndFailedMessagesAndRespooling) {
    ASSERT_EQ(Save("insert", 0, Form("smtp1.example.com")), "");
    const int id = LastId();
    Queue(11, 3, id);
    Queue(12, 3, id);
    Queue(13, 4, id, 10);
    Queue(14, 5, id, 10);
    Queue(15, 5, 0);  // the default's, counted on no row
    Queue(16, 5, id, 1);
    ASSERT_EQ(ListAction(""), "");
    // Three comes from messages 11 and 12 in state 3 and 13 in state 4. Messages 14 and 16 are in
    // the failed state 5 and do not count.
    EXPECT_NE(w.Xml().find("QueuedMessages=\"3\""), std::string::npos) << w.Xml();

    const std::string failures = "/deliveryfailures.orv";
    // The destination travels in the query, while the action and its message ids are posted in the
    // body.
    const std::string ids = "ID=" + std::to_string(id);
    ASSERT_EQ(Post<CMessageDestinations>(failures, ids, ""), "");
    // Queue counts EmailDateTime back from the current date, so no fixed value in the golden
    // document could match it on another day.
    ExpectGolden(w.Xml(), "mailservers/deliveryfailures", {"EmailDateTime", "LastAttempt"});
    EXPECT_NE(Post<CMessageDestinations>(failures, "", "").find("ORV 771"), std::string::npos);
    EXPECT_NE(Post<CMessageDestinations>(failures, "ID=999", "").find("ORV 771"),
              std::string::npos);

    // An empty selection is accepted and does nothing, whereas a post without the IDCollection
    // field is an error 1537, as checked below.
    ASSERT_EQ(Post<CMessageDestinations>(failures, ids, "Action=respool_selected&IDCollection="),
              "");
    EXPECT_EQ(State(14), 5);
    // A damaged list is refused whole.
    EXPECT_NE(
        Post<CMessageDestinations>(failures, ids, "Action=respool_selected&IDCollection=14,,16")
            .find("ORV 771"),
        std::string::npos);
    // Message 14 comes before the gap in the list and is valid by itself. It must still be
    // unchanged, so the list has to be checked before the first update.
    EXPECT_EQ(State(14), 5);
    ASSERT_EQ(Post<CMessageDestinations>(failures, ids, "Action=respool_selected&IDCollection=14"),
              "");
    // Respooling puts the message back into state 3. Message 16 failed at the same destination but
    // was not selected and stays as it is.
    EXPECT_EQ(State(14), 3);
    EXPECT_EQ(State(16), 5);
    EXPECT_NE(Post<CMessageDestinations>(failures, ids, "Action=respool_selected").find("ORV 1537"),
              std::string::npos);

    // Older than five days: every queued message of that age, whatever its destination.
    w.db.Exec("UPDATE OutboundMessages SET OutboundMessageStateID=5");
    ASSERT_EQ(Post<CMessageDestinations>(failures, ids, "Action=respool_olderthan&numdays=5"), "");
    // At a limit of five days, 13 and 14 are ten days old and go back to the queue; 16 is one day
    // old, and 11, 12 and 15 are from today.
    for (int m : {13, 14}) EXPECT_EQ(State(m), 3) << m;
    for (int m : {11, 12, 15, 16}) EXPECT_EQ(State(m), 5) << m;
}

TEST_P(MessageDestinations, SendNowAndAccess) {
    ASSERT_EQ(ListAction("Action=sendMail"), "");
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"sendmail"});
    // The pages must answer this user with 1283 even though the test saved no destination with ID
    // 1, so the right to use the page has to be checked before the id.
    w.As(2, false, "Dana");
    for (const char* page :
         {"/messagedestinations.orv", "/messagedestination.orv", "/deliveryfailures.orv"})
        EXPECT_NE(Run<CMessageDestinations>(page, "ID=1").find("ORV 1283"), std::string::npos)
            << page;
}

// Runs each test once for every database kind available. GoogleTest uses the returned name as a
// suffix, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, MessageDestinations,
                         ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
