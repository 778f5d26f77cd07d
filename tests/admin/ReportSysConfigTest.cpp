// The configuration report (parameter decoding, further lines, masking, versions, CSV) and the
// effective-rights page (agent and group levels, the first view, refused input).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "OrvVersion.h"
#include "foundation/Registry.h"
#include "pages/admin/ReportSysConfig.h"
#include "tests/admin/AdminFixture.h"

namespace {

// Checks CReportSysConfig on two levels. MaskConnectionString and DecodeParameter are called
// directly with tables of input and expected text, which needs no database. The SysConfig tests
// then set up registry values and rows, run the page on each kind of database, and look up single
// rows of the XML through Value. Registry and table changes have to come before the request that
// is meant to report them.
TEST(ConnectionMask, PasswordsAreMaskedWhateverTheirKey) {
    // The mask has a fixed length, so it does not give away how long the password was. Keys match
    // in either case and keep their spelling. A semicolon inside braces belongs to the value, so
    // {se;cret} is masked as a whole, and separators come out as a semicolon and a space.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"DRIVER=x;PWD=secret;DATABASE=y", "DRIVER=x; PWD=********; DATABASE=y"},
        {"driver=x;pwd=s3cret", "driver=x; pwd=********"},
        {"Driver=pg;Server=h;Password=pa;ss;", "Driver=pg; Server=h; Password=********; ss; "},
        {"DSN=a;PWD={se;cret};UID=b", "DSN=a; PWD=********; UID=b"},
        {"Driver=/usr/lib/libsqlite3odbc.so;Database=/srv/a.db",
         "Driver=/usr/lib/libsqlite3odbc.so; Database=/srv/a.db"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CReportSysConfig::MaskConnectionString(c.in), c.out) << c.in;
}

TEST(ParameterDecoding, SwitchesChoicesHiddenAndPlain) {
    // For a switch a number other than zero means Enabled, so "5" does, while "abc" counts as
    // Disabled. A choice without a text of its own, such as 3 for parameter 39, is shown as
    // stored.
    const struct {
        int id;
        const char* stored;
        const char* shown;  // null: not listed
    } cases[] = {
        {1, "5", "Enabled"},
        {25, "0", "Disabled"},
        {69, "abc", "Disabled"},
        {29, "0", "0"},
        {26, "1", nullptr},
        {28, "x", nullptr},
        {55, "1", nullptr},
        {87, "1.2", nullptr},
        {39, "2", "Tickets and Messages"},
        {39, "3", "3"},
        {67, "1", "Latest Inbound/Outbound Message or Note Date"},
        {90, "2", "Do not add Ticket Tracking Data to Outbound Messages"},
        {91, "1", "1"},
        {70, "30", "30"},
    };
    for (const auto& c : cases) {
        // The marker text makes a listed parameter fail when the call reports success without
        // writing a result.
        std::string shown = "untouched";
        const bool listed = CReportSysConfig::DecodeParameter(c.id, c.stored, shown);
        EXPECT_EQ(listed, c.shown != nullptr) << c.id;
        // A hidden parameter has a null expectation, and comparing a std::string with a null
        // pointer is undefined.
        if (c.shown) EXPECT_EQ(shown, c.shown) << c.id;
    }
}

class SysConfig : public AdminPageTest {
protected:
    // The Value of the row with the description, "<missing>" when there is none.
    static std::string Value(const std::string& xml, const std::string& description) {
        // Relies on Value following Description directly in the row. Only the first match is read,
        // which matters when two rows share a description. "<missing>" keeps an absent row apart
        // from one with an empty value.
        const std::string key = "Description=\"" + description + "\" Value=\"";
        const size_t at = xml.find(key);
        if (at == std::string::npos) return "<missing>";
        const size_t from = at + key.size();
        return xml.substr(from, xml.find('"', from) - from);
    }
};

TEST_P(SysConfig, ListsDecodedParametersAndFurtherLines) {
    CORVString login("DRIVER=x;PWD=secret;DATABASE=y");
    // The login is stored encrypted, so the page has to decrypt it before it can mask the
    // password.
    login.Encrypt();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login.c_str());
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "InstallPath", "/opt/tidewell-none");
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "SpoolFolder",
                   "/srv/spool");
    // A parameter whose description equals a further line keeps its own value.
    w->Exec(
        {"UPDATE ServerParameters SET Description='Install Path', DataValue='mine' WHERE "
         "ServerParameterID=5",
         "UPDATE ServerParameters SET DataValue='7' WHERE ServerParameterID=10",
         "UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=39"});
    ASSERT_EQ(Run<CReportSysConfig>("/reportsysconfig.orv", ""), "");
    const std::string xml = w->Xml();
    EXPECT_EQ(Value(xml, "Install Path"), "mine");
    EXPECT_EQ(Value(xml, "DefaultMessageDestination"), "Undefined");
    EXPECT_EQ(Value(xml, "ArchiveRemoveTickets"), "Messages");
    EXPECT_EQ(Value(xml, "SessionIPLock"), "Disabled");
    EXPECT_EQ(Value(xml, "WorkerThreads"), "4");
    EXPECT_EQ(Value(xml, "XLRIntegrationEnabled"), "<missing>");
    EXPECT_EQ(Value(xml, "XLRConnection"), "<missing>");
    EXPECT_EQ(Value(xml, "Database Login"), "DRIVER=x; PWD=********; DATABASE=y");
    // Searches the whole document, so the password may not turn up in another row either.
    EXPECT_EQ(xml.find("secret"), std::string::npos);
    EXPECT_EQ(Value(xml, "Spool Folder"), "/srv/spool");
    EXPECT_EQ(Value(xml, "Version of liborvisapi.so"), ORV_VERSION_TEXT);
    // Rows are ordered byte-wise: capitals before lower case.
    EXPECT_LT(xml.find("\"Version of orvhost\""), xml.find("\"dbtimeout\""));
    EXPECT_LT(xml.find("\"Database Login\""), xml.find("\"Database Type\""));
}

TEST_P(SysConfig, VersionsOfThisSystemsParts) {
    // Nothing tells: no host name, no schema recorded, the tests' scripted engine.
    ASSERT_EQ(Run<CReportSysConfig>("/reportsysconfig.orv", ""), "");
    for (const char* part : {"orvhost", "the database schema", "the engine stand-in"})
        EXPECT_EQ(Value(w->Xml(), std::string("Version of ") + part), "N/A") << part;

    // The recorded form with commas and spaces must be reported with dots, as 5.0.1.2.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "SchemaVersion", "5, 0, 1, 2");
    SetEngineProvider(std::make_shared<CLocalEngineProvider>());
    // The request is put together by hand because the server variable must be set after Begin and
    // before the page runs. ApplyPageTableRow fills the local entry that Run receives.
    w->Begin("/reportsysconfig.orv", "");
    w->http->vars["SERVER_SOFTWARE"] = "orvhost/6.1.0";
    CReportSysConfig page(&w->request);
    PageEntry_t entry;
    ApplyPageTableRow(w->request, entry);
    ASSERT_EQ(page.Run(entry), 0);
    const std::string xml = w->Xml();
    // Only the part after the slash of SERVER_SOFTWARE is the version.
    EXPECT_EQ(Value(xml, "Version of orvhost"), "6.1.0");
    EXPECT_EQ(Value(xml, "Version of the database schema"), "5.0.1.2");
    EXPECT_EQ(Value(xml, "Version of the engine stand-in"), ORV_VERSION_TEXT);
    EXPECT_EQ(Value(xml, "Version of liborvisapi.so"), ORV_VERSION_TEXT);
}

TEST_P(SysConfig, DownloadWritesQuotedCsvToATemporaryFile) {
    // Quotes in a value test the CSV escaping: each is doubled and the whole field is quoted.
    w->Exec({"UPDATE ServerParameters SET DataValue='say \"hi\"' WHERE ServerParameterID=34"});
    ASSERT_EQ(Run<CReportSysConfig>("/reportsysconfig.orv", "Action=download"), "");
    EXPECT_EQ(entry.type, kOutputTempFile);
    EXPECT_EQ(entry.fileName, "Report.csv");
    std::ifstream in(entry.path, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page leaves the temporary file behind for the sender, so the test deletes it once the
    // text is read.
    std::filesystem::remove(entry.path);
    // rfind with position 0 matches only at the very start, so the heading must be the first thing
    // in the file.
    EXPECT_EQ(csv.rfind("Description, Value\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\"SystemEmailAddress\",\"say \"\"hi\"\"\"\r\n"), std::string::npos) << csv;
    EXPECT_EQ(w->Xml().find("<Row"), std::string::npos);
}

TEST_P(SysConfig, RefusalsAndNamesThatWriteNothing) {
    w->As(2, false, "Dana");
    EXPECT_NE(Run<CReportSysConfig>("/reportsysconfig.orv", "").find("ORV 1283"),
              std::string::npos);
    // Back to the administrator, so that the empty results below come from the names and not from
    // missing rights.
    w->As(1, true, "Administrator");
    // The page name is compared as typed.
    ASSERT_EQ(Run<CReportSysConfig>("/ReportSysConfig.orv", ""), "");
    EXPECT_EQ(w->Xml().find("<Row"), std::string::npos);
    // Other actions on the rights page end without an error and without output, while show with an
    // object it does not accept is refused.
    for (const char* action : {"download", "list"}) {
        ASSERT_EQ(Run<CReportSysConfig>("/effectiverights.orv", std::string("Action=") + action),
                  "");
        EXPECT_EQ(w->Xml().find("EffectiveRights"), std::string::npos) << action;
    }
    EXPECT_NE(
        Run<CReportSysConfig>("/effectiverights.orv", "Action=show&ObjectID=8").find("ORV 1541"),
        std::string::npos);
}

TEST_P(SysConfig, EffectiveRightsOfAgentsAndGroups) {
    // The people must exist before the access rows that refer to them by number. A row names
    // either an agent or a group and leaves the other at 0; box 7 is stored as object 107.
    SeedPeople(*w);
    // Group 3 (Dana's) holds 3 on box 7; Dana herself 2.
    w->Exec(
        {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (2,0,2,107)",
         "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (0,3,3,107)"});
    ASSERT_EQ(Run<CReportSysConfig>("/effectiverights.orv", ""), "");
    ExpectGolden(w->Xml(), "admin/effectiverights-first");

    // AgentGroup 0 asks for an agent and 1 for a group. Agent 2 has 2 herself and 3 through her
    // group, and the higher level wins. Agent 3 and box 8 have no matching row, which gives 0.
    const struct {
        const char* query;
        const char* level;
    } cases[] = {
        {"AgentGroup=0&ObjectID=2&AgentID=2&TicketBoxID=7", "Level=\"3\""},
        {"AgentGroup=0&ObjectID=2&AgentID=3&TicketBoxID=7", "Level=\"0\""},
        {"AgentGroup=1&ObjectID=2&GroupID=3&TicketBoxID=7", "Level=\"3\""},
        {"AgentGroup=1&ObjectID=2&GroupID=3&TicketBoxID=8", "Level=\"0\""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(
            Run<CReportSysConfig>("/effectiverights.orv", std::string("Action=show&") + c.query),
            "");
        EXPECT_NE(w->Xml().find(c.level), std::string::npos) << c.query << "\n" << w->Xml();
    }
}

// Only the SysConfig tests run once per database kind; the two plain tests at the top run a single
// time.
INSTANTIATE_TEST_SUITE_P(Db, SysConfig, ADMIN_DB_KINDS);

}  // namespace
