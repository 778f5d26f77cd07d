// The message-source pages: the new-source defaults, saving with the uniqueness rule, the
// enciphered password that never reaches the page, deleting with the collected-message record,
// and who may use them.
#include "pages/routing/MailServerForm.h"
#include "tests/mailservers/MailPagesFixture.h"
#include "tests/support/Golden.h"

namespace {

// Form supplies the posted fields, Save sends them to the edit page, and the tests then compare
// the answer, the stored row and the notices in engine. StoredPassword reads the column as it is,
// so enciphering can be checked apart from what the pages show.
class MessageSources : public MailPages {
protected:
    // A complete source form; overrides replace single fields.
    static std::string Form(const std::string& address, int port, const std::string& user,
                            const std::string& password, const std::string& extra = "") {
        // The extra text goes after the complete set, so a field given there is posted a second
        // time and the later one counts. The description is written already escaped and stands for
        // "Support <inbox>", which makes the pages and stylesheets escape it again on output.
        return Field("RemoteAddress", address) + Field("RemotePort", std::to_string(port)) +
               Field("AuthUserName", user) + Field("AuthPassword", password) +
               Field("IsAPOP", "1") + Field("LeaveCopiesOnServer", "0") + Field("IsActive", "1") +
               Field("CheckFreqMins", "5") + Field("MaxMsgSize", "2000") +
               Field("ConnTimeoutSecs", "30") + Field("MessageDestination", "0") +
               Field("MessageSourceType", "1") + Field("Description", "Support &lt;inbox&gt;") +
               Field("usereplyto", "1") + Field("ServerID", "1") + Field("IsSSL", "0") +
               Field("OfficeHours", "3") + extra;
    }
    // Returns an empty string on success and the error text otherwise. An update needs the id of
    // an existing source; 0 is for inserts.
    std::string Save(const char* action, int id, const std::string& form) {
        return Run<CMessageSources>(
            "/messagesource.orv", "POSTXML=1",
            Field("Action", action) + Field("ID", std::to_string(id)) + form);
    }
    // Gives the enciphered text, or an empty string for a source without a password.
    std::string StoredPassword(int id) {
        return Text("SELECT AuthPassword FROM MessageSources WHERE MessageSourceID=" +
                    std::to_string(id));
    }
    // Valid for a new source only directly after its insert, as it reads the highest id.
    int LastId() { return w.Count("SELECT MAX(MessageSourceID) FROM MessageSources"); }
};

// A request without an ID shows the blank form, and the golden document holds its starting values.
TEST_P(MessageSources, NewSourcePageShowsTheDefaults) {
    ASSERT_EQ(Run<CMessageSources>("/messagesource.orv", ""), "");
    EXPECT_EQ(entry.title, "New Message Source");
    ExpectGolden(w.Xml(), "mailservers/messagesource-new");
}

// Takes one source through all the ways its password can change, and checks the column and the
// page separately.
TEST_P(MessageSources, SavedPasswordIsEncipheredAndNeverShown) {
    ASSERT_EQ(Save("insert", 0, Form("pop.example.com", 110, "help", "s3cret")), "");
    const int id = LastId();
    const std::string stored = StoredPassword(id);
    EXPECT_NE(stored, "s3cret");
    EXPECT_EQ(DecipherPassword(stored.c_str()), "s3cret");
    // A new source has not been collected yet, which is stored as NULL and not as a date.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM MessageSources WHERE LastChecked IS NULL"), 1);
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"config 1"});

    // The list must come last, because the golden comparison after the loop uses the document that
    // the last request left in w.
    for (const char* page : {"/messagesource.orv", "/messagesources.orv"}) {
        ASSERT_EQ(Run<CMessageSources>(page, "ID=" + std::to_string(id)), "");
        EXPECT_EQ(w.Xml().find("s3cret"), std::string::npos) << w.Xml();
        // The absence of the clear text alone would also hold for a page that dropped the field,
        // so the placeholder must be there too.
        EXPECT_NE(w.Xml().find("<AuthPassword>********</AuthPassword>"), std::string::npos);
    }
    ExpectGolden(w.Xml(), "mailservers/messagesources-list");

    // The placeholder keeps the stored password; another value replaces it; empty clears it.
    ASSERT_EQ(Save("update", id, Form("pop.example.com", 110, "help", "********")), "");
    // The raw column is compared, which shows that the asterisks were not enciphered and saved as
    // a new password.
    EXPECT_EQ(StoredPassword(id), stored);
    ASSERT_EQ(Save("update", id, Form("pop.example.com", 110, "help", "n3w")), "");
    EXPECT_EQ(DecipherPassword(StoredPassword(id).c_str()), "n3w");
    ASSERT_EQ(Save("update", id, Form("pop.example.com", 110, "help", "")), "");
    // An empty password is stored as an empty string, not as an enciphered one. That lets the page
    // show an empty element instead of the placeholder, so a user can see that no password is set.
    EXPECT_EQ(StoredPassword(id), "");
    ASSERT_EQ(Run<CMessageSources>("/messagesources.orv", ""), "");
    EXPECT_NE(w.Xml().find("<AuthPassword/>"), std::string::npos) << w.Xml();

    // A password whose enciphered form would not fit the column is refused, not cut.
    EXPECT_NE(Save("update", id, Form("pop.example.com", 110, "help", std::string(120, 'x')))
                  .find("ORV 1541"),
              std::string::npos);
}

TEST_P(MessageSources, EditPageOfAStoredSource) {
    // The destination gives the edit page something to offer in its list. It is expected to get id
    // 1 as the first row of its table, and the form below refers to it by that number.
    w.Exec(
        {"INSERT INTO MessageDestinations (ServerAddress,UseSMTPAuth,AuthUser,AuthPass,SMTPPort,"
         "IsActive,ConnTimeoutSecs,MaxOutboundMsgSize,MaxSendRetryHours,ProcessFreqMins,"
         "Description,ServerID,IsSSL,SSLMode,OfficeHours) VALUES "
         "('smtp.example.com',0,'','',25,1,75,5000,48,1,'Relay',2,0,0,0)"});
    // Form has already written a MessageDestination of 0; this second one replaces it, so the
    // saved source points at Relay.
    ASSERT_EQ(Save("insert", 0,
                   Form("pop.example.com", 995, "help", "pw",
                        "<MessageDestination>1</MessageDestination>")),
              "");
    ASSERT_EQ(Run<CMessageSources>("/messagesource.orv", "ID=" + std::to_string(LastId())), "");
    // Only a new source sets a title of its own; for a stored one the entry's title stays empty.
    EXPECT_EQ(entry.title, "");
    ExpectGolden(w.Xml(), "mailservers/messagesource-edit");
}

// Two sources may share address and port as long as their users differ, which the first two
// inserts rely on.
TEST_P(MessageSources, AddressPortAndUserAreUnique) {
    ASSERT_EQ(Save("insert", 0, Form("pop.example.com", 110, "help", "a")), "");
    const int first = LastId();
    ASSERT_EQ(Save("insert", 0, Form("pop.example.com", 110, "sales", "b")), "");
    const int second = LastId();
    // Drops the notices of the two inserts, so the count at the end covers just the cases below.
    engine->ClearCalls();

    // An id of -1 stands for the second source and an update with 0 for the first, since the real
    // ids are not known until the rows exist.
    struct {
        const char* action;
        int id;
        const char* address;
        const char* user;
        bool refused;
    } cases[] = {
        {"insert", 0, "pop.example.com", "help", true},
        {"insert", 0, "POP.EXAMPLE.COM", "HELP", true},   // compared as the database compares
        {"update", 0, "pop.example.com", "help", false},  // id filled in below: itself
        {"update", -1, "pop.example.com", "help", true},  // the other source's triple
    };
    for (const auto& c : cases) {
        // Update with 0 becomes first, -1 becomes second, and an insert keeps its 0. The first
        // source may keep its own triple, but the second may not take it over.
        const int id = c.id == 0 && std::string(c.action) == "update" ? first
                       : c.id == -1                                   ? second
                                                                      : c.id;
        // The password differs from the stored one in each case, so it plays no part in the
        // comparison.
        const std::string error = Save(c.action, id, Form(c.address, 110, c.user, "x"));
        if (c.refused)
            EXPECT_EQ(error, "ORV 1540: Message sources must be unique []") << c.action << id;
        else
            EXPECT_EQ(error, "") << c.action << id;
    }
    // Both refused inserts must have left no row behind.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM MessageSources"), 2);
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"config 1"});  // the one good update
}

TEST_P(MessageSources, FormFieldsAreRequiredAndIdsChecked) {
    std::string form = Form("pop.example.com", 110, "help", "a");
    const size_t start = form.find("<CheckFreqMins>");
    // The closing tag is 16 characters long: 13 for the name and 3 for the brackets and slash.
    // Adding them cuts the whole element out, so the field is missing and not merely empty.
    const size_t end = form.find("</CheckFreqMins>") + 16;
    const std::string error = Save("insert", 0, form.substr(0, start) + form.substr(end));
    EXPECT_NE(error.find("ORV 1537"), std::string::npos) << error;
    EXPECT_NE(error.find("CheckFreqMins"), std::string::npos) << error;
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM MessageSources"), 0);

    // An update never creates a row: both 0 and the unknown 42 are refused, although the form
    // itself is complete.
    EXPECT_NE(Save("update", 0, Form("a", 1, "b", "c")).find("ORV 771"), std::string::npos);
    EXPECT_NE(Save("update", 42, Form("a", 1, "b", "c")).find("ORV 771"), std::string::npos);
    EXPECT_NE(Run<CMessageSources>("/messagesource.orv", "ID=42").find("ORV 771"),
              std::string::npos);
    // The engine is told only after a successful save, so none of these refusals may reach it.
    EXPECT_TRUE(engine->Calls().empty());
}

TEST_P(MessageSources, DeleteTakesTheCollectedMessageRecordAlong) {
    ASSERT_EQ(Save("insert", 0, Form("pop.example.com", 110, "help", "a")), "");
    const int id = LastId();
    const std::string ids = std::to_string(id);
    // The second record belongs to source 77, which does not exist. It must survive, which proves
    // that the deletion is limited to the chosen source.
    w.Exec(
        {("INSERT INTO UIDLData (MessageSourceID,Identifier,IsPartial) VALUES (" + ids + ",'u1',0)")
             .c_str(),
         "INSERT INTO UIDLData (MessageSourceID,Identifier,IsPartial) VALUES (77,'u2',0)"});
    engine->ClearCalls();

    // Unknown or missing ids change nothing.
    EXPECT_NE(Post<CMessageSources>("/messagesources.orv", "", "Action=delete&selectId=0")
                  .find("ORV 771"),
              std::string::npos);
    // A list in place of a single id is refused, and the record kept for 77 is not touched.
    EXPECT_NE(Post<CMessageSources>("/messagesources.orv", "", "Action=delete&selectId=77,3")
                  .find("ORV 771"),
              std::string::npos);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM UIDLData"), 2);

    ASSERT_EQ(Post<CMessageSources>("/messagesources.orv", "", "Action=delete&selectId=" + ids),
              "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM MessageSources"), 0);
    // Of the two records, the one for the deleted source is gone and the one for 77 remains.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM UIDLData"), 1);
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"config 1"});
    // The blank after the name keeps the search from matching longer element names that begin the
    // same way.
    EXPECT_EQ(w.Xml().find("<MessageSource "), std::string::npos);
}

// Collecting sends a single notice to the engine and then answers like the plain list page.
TEST_P(MessageSources, CollectNowAndAccess) {
    ASSERT_EQ(Post<CMessageSources>("/messagesources.orv", "", "Action=checkMail"), "");
    EXPECT_EQ(engine->Calls(), std::vector<std::string>{"checkmail"});

    w.As(2, false, "Dana");
    EXPECT_NE(Run<CMessageSources>("/messagesources.orv", "").find("ORV 1283"), std::string::npos);
    EXPECT_NE(Run<CMessageSources>("/messagesource.orv", "").find("ORV 1283"), std::string::npos);
}

// An engine that cannot be reached must not turn into an error for the user: the answer stays
// empty and the list is still written.
TEST_P(MessageSources, CollectNowWithTheEngineDownStillLists) {
    SetEngineProvider(std::make_shared<COfflineEngineProvider>());
    ASSERT_EQ(Post<CMessageSources>("/messagesources.orv", "", "Action=checkMail"), "");
    EXPECT_NE(w.Xml().find("<Servers>"), std::string::npos) << w.Xml();
}

// Each test runs once per available database kind, and the kind's name becomes part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, MessageSources, ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
