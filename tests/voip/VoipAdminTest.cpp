// The telephony administration pages: default rule per scope, unique descriptions per scope,
// cascade on server delete, the masked and enciphered PIN, owner checks and the switch page.
#include <memory>
#include <string>

#include "db/rows/Rows.h"
#include "pages/people/VoipConfig.h"
#include "pages/people/VoipDialingCodes.h"
#include "pages/people/VoipExtensions.h"
#include "pages/people/VoipServers.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

namespace {

class VoipAdmin : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    VoipAdmin() : w(GetParam()) {}
    void SetUp() override {
        try {
            SeedPeople(w);
        } catch (...) {
            // FAIL returns from SetUp, and googletest does not run the test body after a fatal
            // failure there, so no test works on half-seeded data.
            FAIL() << DescribeCurrentException();
        }
        w.As(1, true, "Administrator");
    }

    // Runs page class P for path; "" or the failure's code and text.
    template <class P>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        std::string q = query;
        // Only a request with a form is marked as a post. The "&" is added only behind an existing
        // query: "ID=3" becomes "ID=3&POSTXML=1", and an empty one becomes "POSTXML=1".
        if (!form.empty()) q += q.empty() ? "POSTXML=1" : "&POSTXML=1";
        w.Begin(path, q, form);
        return RunPage<P>();
    }

    // The same with an url-encoded form body.
    template <class P>
    std::string RunForm(const std::string& path, const std::string& body) {
        w.BeginForm(path, "", body);
        return RunPage<P>();
    }

    template <class P>
    std::string RunPage() {
        // A fresh entry keeps a title set by an earlier page from satisfying a check on this one.
        entry = PageEntry_t{};
        return ServePage<P>(w.request, entry);
    }

    // An id of 0 sends no ID at all, which is how an update without a target is tried below.
    std::string SaveServer(const char* action, int id, const char* name, int isDefault) {
        return Run<CVoipServers>("/voipserver.orv", id ? "ID=" + std::to_string(id) : "",
                                 std::string("<Action>") + action + "</Action><Description>" +
                                     name + "</Description><IsEnabled>1</IsEnabled><IsDefault>" +
                                     std::to_string(isDefault) +
                                     "</IsDefault><Url>pbx.local</Url><Port>8080</Port>");
    }
    // The agent is the owner named in the URL, not the user signed in, so the two can differ in
    // the rights test. The form always names server 1, and the tests save a server before calling
    // this.
    std::string SaveExtension(int agent, const char* action, int id, const char* name,
                              const char* extension, const char* pin) {
        std::string q = "AgentID=" + std::to_string(agent);
        if (id) q += "&ID=" + std::to_string(id);
        return Run<CVoipExtensions>(
            "/voipextension.orv", q,
            std::string("<Action>") + action + "</Action><Description>" + name +
                "</Description><VoipServerID>1</VoipServerID><IsEnabled>1</IsEnabled>"
                "<IsDefault>0</IsDefault><Extension>" +
                extension + "</Extension><Pin>" + pin + "</Pin>");
    }
    // The condition 1=1 holds for every row, so without a where text the whole table is counted.
    int Defaults(const char* table, const char* where = "1=1") {
        return w.Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE IsDefault=1 AND " +
                       where);
    }

    PageWorld w;
    PageEntry_t entry;
};

TEST_P(VoipAdmin, ServersKeepExactlyOneDefault) {
    ASSERT_EQ(SaveServer("insert", 0, "Alpha", 0), "");  // only row: becomes default anyway
    EXPECT_EQ(w.Count("SELECT IsDefault FROM VoipServers WHERE Description='Alpha'"), 1);
    ASSERT_EQ(SaveServer("insert", 0, "Beta", 1), "");
    // Beta asked to be the default, so Alpha must have lost the mark: two rows, still one default.
    EXPECT_EQ(Defaults("VoipServers"), 1);
    EXPECT_EQ(w.Count("SELECT IsDefault FROM VoipServers WHERE Description='Beta'"), 1);
    // Three refusals with a code each: a description already in use, an empty one, and an update
    // that names no server.
    EXPECT_NE(SaveServer("insert", 0, "Beta", 0).find("1540"), std::string::npos);
    EXPECT_NE(SaveServer("insert", 0, "", 0).find("1541"), std::string::npos);
    EXPECT_NE(SaveServer("update", 0, "Gamma", 0).find("771"), std::string::npos);

    ASSERT_EQ(Run<CVoipServers>("/voipservers.orv", ""), "");
    EXPECT_EQ(entry.title, "VOIP Servers");
    const std::string xml = w.Xml();
    // Alpha was saved first and also sorts first by name, so only the default mark can put Beta
    // ahead.
    EXPECT_LT(xml.find("Beta"), xml.find("Alpha")) << xml;  // default first
    ExpectGolden(xml, "voip/voipservers-list", {"ID"});
}

TEST_P(VoipAdmin, DeletingServerCascadesAndCodesAreScopedPerServer) {
    ASSERT_EQ(SaveServer("insert", 0, "Alpha", 1), "");
    ASSERT_EQ(SaveServer("insert", 0, "Beta", 0), "");
    const int alpha = w.Count("SELECT VoipServerID FROM VoipServers WHERE Description='Alpha'");
    const int beta = w.Count("SELECT VoipServerID FROM VoipServers WHERE Description='Beta'");
    // Each code is sent with IsDefault 0, so any default counted below was set by the page.
    auto code = [&](int server, const char* name) {
        return Run<CVoipDialingCodes>(
            "/voipdialingcode.orv", "VSID=" + std::to_string(server),
            "<Action>insert</Action><Description>" + std::string(name) +
                "</Description><VoipServerID>" + std::to_string(server) +
                "</VoipServerID><IsEnabled>1</IsEnabled><IsDefault>0</IsDefault>"
                "<DialingCode>9</DialingCode>");
    };
    EXPECT_EQ(code(alpha, "Outside"), "");
    EXPECT_EQ(code(beta, "Outside"), "");  // same description, other server
    EXPECT_NE(code(alpha, "Outside").find("1540"), std::string::npos);
    EXPECT_EQ(Defaults("VoipDialingCodes"), 2);  // first code of each server
    // Without VSID the list has no server to belong to and is refused.
    EXPECT_NE(Run<CVoipDialingCodes>("/voipdialingcodes.orv", "").find("771"), std::string::npos);

    w.Exec(
        {"INSERT INTO VoipExtensions (VoipServerID,AgentID,Description,Extension,Pin,"
         "IsEnabled,IsDefault) VALUES (1,1,'Desk',201,'',1,1)"});
    // The insert above is fixed text with server 1; this points the row at Alpha's real key so
    // that the delete has an extension to take along.
    w.Exec({("UPDATE VoipExtensions SET VoipServerID=" + std::to_string(alpha)).c_str()});
    ASSERT_EQ(Run<CVoipServers>("/voipservers.orv", "ID=" + std::to_string(alpha),
                                "<Action>delete</Action>"),
              "");
    // Alpha's one stored code is gone and Beta's is left; the repeated "Outside" was refused and
    // never became a row.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM VoipDialingCodes"), 1);
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM VoipExtensions"), 0);
    EXPECT_EQ(w.Xml().find("Alpha"), std::string::npos);
}

TEST_P(VoipAdmin, ExtensionPinIsEncipheredMaskedAndKept) {
    ASSERT_EQ(SaveServer("insert", 0, "Alpha", 1), "");
    // An extension of 0 is refused with the same code as an empty server description.
    EXPECT_NE(SaveExtension(1, "insert", 0, "Desk", "0", "1234").find("1541"), std::string::npos);
    ASSERT_EQ(SaveExtension(1, "insert", 0, "Desk", "201", "1234"), "");
    const int id = w.Count("SELECT VoipExtensionID FROM VoipExtensions");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM VoipExtensions WHERE Pin='1234'"), 0);  // enciphered
    // The form sent IsDefault 0, but an agent's first extension becomes the default, as the first
    // server does.
    EXPECT_EQ(w.Count("SELECT IsDefault FROM VoipExtensions"), 1);

    ASSERT_EQ(Run<CVoipExtensions>("/voipextension.orv", "AgentID=1&ID=" + std::to_string(id)), "");
    // The mask has eight stars for a PIN of four digits, so it does not give away the length.
    EXPECT_NE(w.Xml().find("Pin=\"********\""), std::string::npos) << w.Xml();
    EXPECT_EQ(w.Xml().find("1234"), std::string::npos);
    ExpectGolden(w.Xml(), "voip/voipextension-show", {"ID", "ServerID", "VSID"});

    w.Begin("/", "");
    const std::optional<VoipExtensionsRow> before = VoipExtensionsRow::ById(w.db.Conn(), id);
    ASSERT_TRUE(before);
    // Sending the mask back means "keep the PIN". The new number 202 shows that the save did run,
    // so the equal Pin is not just the result of a skipped update.
    ASSERT_EQ(SaveExtension(1, "update", id, "Desk", "202", "********"), "");
    const std::optional<VoipExtensionsRow> after = VoipExtensionsRow::ById(w.db.Conn(), id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Pin, before->Pin);
    EXPECT_EQ(after->Extension, 202);

    // Empty text is not the mask: it clears the PIN and is stored as empty.
    ASSERT_EQ(SaveExtension(1, "update", id, "Desk", "202", ""), "");  // cleared PIN
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM VoipExtensions WHERE Pin=''"), 1);
}

TEST_P(VoipAdmin, OtherAgentsExtensionsNeedRights) {
    ASSERT_EQ(SaveServer("insert", 0, "Alpha", 1), "");
    ASSERT_EQ(SaveExtension(1, "insert", 0, "Desk", "201", "1"), "");
    const int id = w.Count("SELECT VoipExtensionID FROM VoipExtensions");
    w.As(2, false, "Agent");
    // Agent 2 is no administrator, so the AgentID in the URL decides: 2 is accepted, 1 is refused.
    EXPECT_EQ(SaveExtension(2, "insert", 0, "Desk", "301", "2"), "");  // own: allowed
    EXPECT_NE(SaveExtension(1, "insert", 0, "Other", "301", "2").find("1283"), std::string::npos);
    // Deleting agent 1's row through one's own AgentID removes nothing.
    ASSERT_EQ(Run<CVoipExtensions>("/voipextensions.orv", "AgentID=2&ID=" + std::to_string(id),
                                   "<Action>delete</Action>"),
              "");
    // The delete is answered without an error, so only this count shows that the row is still
    // there.
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM VoipExtensions WHERE AgentID=1"), 1);
}

TEST_P(VoipAdmin, ConfigSwitchStoresZeroOrOne) {
    // Browsers leave an unticked checkbox out of the form, so a missing field has to store 0;
    // "off" does too. The first case also shows that the action's letter case does not matter. The
    // last one follows a stored 1, so its 0 must come from that update.
    struct Case {
        const char* query;
        const char* stored;
    } cases[] = {{"action=UPDATE", "0"},
                 {"action=update&chkEnableVoipIntegration=on", "1"},
                 {"action=update&chkEnableVoipIntegration=off", "0"}};
    for (const Case& c : cases) {
        ASSERT_EQ(RunForm<CVoipConfig>("/voipconfig.orv", c.query), "") << c.query;
        EXPECT_NE(w.Xml().find(std::string("<voipintegration>") + c.stored), std::string::npos)
            << c.query << w.Xml();
    }
    // Without administrator rights even showing the page is refused, not just saving.
    w.As(2, false, "Agent");
    EXPECT_NE(Run<CVoipConfig>("/voipconfig.orv", "").find("1283"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, VoipAdmin, ::testing::ValuesIn(CTestDb::AvailableKinds()),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
