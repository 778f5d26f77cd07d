// Security settings, custom settings (save rules, office hours, pushing preferences onto agents)
// and the about page.
#include <filesystem>
#include <fstream>

#include "OrvVersion.h"
#include "pages/admin/About.h"
#include "pages/admin/CustomSettings.h"
#include "pages/admin/SecuritySettings.h"
#include "tests/admin/AdminFixture.h"

namespace {

using SecurityPage = AdminPageTest;

// Follows the two switches through a refused save, an accepted one, a clearing one and a post
// without an action. Each step checks the stored parameters or the page document, because the page
// has to show the new state in the same answer that saves it.
TEST_P(SecurityPage, SaveStoresBothSwitchesAndShowsThemAtOnce) {
    // From a plain connection HTTPS-only is refused, and nothing of the form is saved.
    EXPECT_NE(RunForm<CSecuritySettings>("/securitysettings.orv", "",
                                         "Action=save&forcehttps=on&sessioniplock=on")
                  .find("only over an HTTPS connection"),
              std::string::npos);
    EXPECT_EQ(Param(SP_FORCE_HTTPS), "0");
    // The session lock needs no HTTPS of its own, but it came in the refused form and so is not
    // stored either.
    EXPECT_EQ(Param(SP_SESSION_IP_LOCK), "0");

    // The request is prepared and run in two steps here, so that the HTTPS variable can be set
    // before the page looks at it.
    w->BeginForm("/securitysettings.orv", "", "Action=save&forcehttps=on");
    w->http->vars["HTTPS"] = "on";
    ASSERT_EQ(RunPage<CSecuritySettings>(), "");
    EXPECT_EQ(Param(SP_FORCE_HTTPS), "1");
    // A browser does not send an unchecked box, so the missing sessioniplock field has to be
    // stored as 0.
    EXPECT_EQ(Param(SP_SESSION_IP_LOCK), "0");
    EXPECT_NE(w->Xml().find("<Settings ForceHTTPS=\"1\" SessionIPLock=\"0\"/>"), std::string::npos)
        << w->Xml();
    EXPECT_EQ(w->request.m_scriptDoc.Text().rfind("<Settings ForceHTTPS=\"1\"/>", 0), 0u)
        << w->request.m_scriptDoc.Text();

    // Neither box: both off.
    ASSERT_EQ(RunForm<CSecuritySettings>("/securitysettings.orv", "", "Action=save"), "");
    EXPECT_EQ(Param(SP_FORCE_HTTPS), "0");

    // Without "Action" nothing changes; a missing row shows an empty value.
    w->Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID=23",
             "DELETE FROM ServerParameters WHERE ServerParameterID=25"});
    // The posted forcehttps=on must not bring back the deleted row 25, so ForceHTTPS stays empty,
    // while SessionIPLock shows the 1 just written to row 23.
    ASSERT_EQ(RunForm<CSecuritySettings>("/securitysettings.orv", "", "forcehttps=on"), "");
    EXPECT_NE(w->Xml().find("<Settings ForceHTTPS=\"\" SessionIPLock=\"1\"/>"), std::string::npos)
        << w->Xml();

    w->As(2, false);
    EXPECT_NE(RunForm<CSecuritySettings>("/securitysettings.orv", "", "Action=save").find("1283"),
              std::string::npos);
}

// Form starts from a post the page accepts, so a test names only the fields it is about. Keeping
// the fields in a map lets an override replace its default, and no field can be posted twice.
class CustomSettingsPage : public AdminPageTest {
protected:
    // A complete update form; fields in `over` replace or add to the defaults, "" drops one.
    static std::string Form(std::map<std::string, std::string> over) {
        std::map<std::string, std::string> f = {
            {"action", "Update"},          {"txtDBTimeout", "90"},
            {"dtCutOffObj", "3,5,2014"},   {"txtMaxTicketLockTime", "30"},
            {"PlugIn3cxVersion", "1.2"},   {"TidewellClientVersion", "6.0"},
            {"CloseTicketAfterSend", "1"}, {"AutoRouteToInbox", "0"},
            {"chkEnableMyTickets", "1"},
        };
        const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        // These are joined to the day names, as in "SunHrStart". The unequal spelling of AmPmStart
        // and AmPMEnd is part of the field names, and XML names are case-sensitive.
        const char* fields[] = {"HrStart", "MinStart", "AmPmStart", "HrEnd", "MinEnd", "AmPMEnd"};
        // Every field of a day gets the day's number, Sunday 1 to Saturday 7, so hours stored
        // under the wrong day would show.
        for (int d = 0; d < 7; ++d)
            for (int i = 0; i < 6; ++i) f[std::string(days[d]) + fields[i]] = std::to_string(d + 1);
        for (const auto& [k, v] : over) {
            // An empty value removes the field, so this helper cannot post a field that is present
            // but empty.
            if (v.empty())
                f.erase(k);
            else
                f[k] = v;
        }
        std::string xml;
        for (const auto& [k, v] : f) xml += "<" + k + ">" + v + "</" + k + ">";
        return xml;
    }
};

// Each row posts one field and names the parameter it should end up in. A timeout of 30 is raised
// to 60 while 120 is kept; a lock time of 10 becomes 60, yet 0 and 25 are stored as they are. The
// cut-off "3,5,2014" is stored as "3/5/2014" when its box is on. A left-out box is not uniform:
// parameter 90 gets "0" but 43 gets an empty text.
TEST_P(CustomSettingsPage, SaveRules) {
    const struct {
        const char* field;
        const char* posted;  // "" leaves the field out
        int id;
        const char* stored;
    } cases[] = {
        {"txtDBTimeout", "30", 40, "60"},         {"txtDBTimeout", "120", 40, "120"},
        {"txtMaxTicketLockTime", "10", 66, "60"}, {"txtMaxTicketLockTime", "0", 66, "0"},
        {"txtMaxTicketLockTime", "25", 66, "25"}, {"chkCutoffDate", "", 42, ""},
        {"chkCutoffDate", "off", 41, "0"},        {"chkCutoffDate", "on", 42, "3/5/2014"},
        {"chkCutoffDate", "on", 41, "1"},         {"CloseTicketAfterSend", "7", 94, "2"},
        {"chkTicketTracking", "", 90, "0"},       {"chkEnableMyTickets", "", 43, ""},
    };
    // The cases share one database, and each save writes the complete form again. The 60 expected
    // for a lock time of 10 is therefore no leftover, since the cases before it posted 30.
    for (const auto& c : cases) {
        std::map<std::string, std::string> over;
        if (*c.posted)
            over[c.field] = c.posted;
        else
            over[c.field] = "";
        ASSERT_EQ(Run<CCustomSettings>("/customsettings.orv", "POSTXML=1", Form(over)), "")
            << c.field << "=" << c.posted;
        EXPECT_EQ(Param(c.id), c.stored) << c.field << "=" << c.posted;
    }
    // Every case saves, so the list of notices grows and only the last one is compared.
    EXPECT_EQ(engine->notices.back(), 4);
}

TEST_P(CustomSettingsPage, FirstSaveInsertsTheWeekAndThePageShowsIt) {
    // With the table empty the save cannot update anything and has to insert one row for each day.
    w->Exec({"DELETE FROM OfficeHours"});
    ASSERT_EQ(Run<CCustomSettings>("/customsettings.orv", "POSTXML=1", Form({})), "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM OfficeHours WHERE TypeID=0 AND ActualID=0"), 7);
    // A second save updates the same rows; another kind of row is left alone and not shown.
    w->Exec(
        {"INSERT INTO OfficeHours (TypeID,ActualID,StartHr,StartMin,StartAmPm,EndHr,EndMin,"
         "EndAmPm,DayID) VALUES (1,5,11,11,11,11,11,11,1)"});
    ASSERT_EQ(Run<CCustomSettings>("/customsettings.orv", "POSTXML=1",
                                   Form({{"SunHrStart", "9"}, {"txtDBTimeout", "75"}})),
              "");
    // Seven days plus the foreign row make 8; a second save that inserted again would give 15.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM OfficeHours"), 8);
    // The stylesheet tests render this golden document too, and they look for Sunday's end as PM
    // and for the checked My Tickets box. Both come from the defaults in Form, so changing those
    // affects that test as well.
    ExpectGolden(w->Xml(), "admin/customsettings-saved");
}

// The dropped fields come from different parts of the form. The lock time of 45 is valid by
// itself, so finding the old 60 afterwards shows that the missing field was noticed before this
// value was written.
TEST_P(CustomSettingsPage, MissingFieldStopsTheSaveBeforeAnyWrite) {
    for (const char* field : {"txtDBTimeout", "SatAmPMEnd", "AutoRouteToInbox"}) {
        EXPECT_NE(Run<CCustomSettings>("/customsettings.orv", "POSTXML=1",
                                       Form({{field, ""}, {"txtMaxTicketLockTime", "45"}}))
                      .find("ORV 1537"),
                  std::string::npos)
            << field;
        EXPECT_EQ(Param(SP_MAX_TICKET_LOCK_TIME), "60") << field;
    }
}

TEST_P(CustomSettingsPage, PreferencesPushedOntoAnAgentOrAGroup) {
    SeedPeople(*w);
    w->Exec({"UPDATE Agents SET CloseTicket=0, RouteToInbox=0"});
    // These actions need only their own few fields, so the posts are written out here instead of
    // being built with Form.
    auto run = [&](const std::string& form) {
        return Run<CCustomSettings>("/customsettings.orv", "POSTXML=1", form);
    };
    auto closeOf = [&](int agent) {
        return w->Count("SELECT CloseTicket FROM Agents WHERE AgentID=" + std::to_string(agent));
    };
    ASSERT_EQ(run("<action>CTAS</action><CloseTicketAfterSend>1</CloseTicketAfterSend>"
                  "<AgentOrGroup1>Agent</AgentOrGroup1><Agent1>3</Agent1>"),
              "");
    EXPECT_EQ(closeOf(3), 1);
    EXPECT_EQ(closeOf(2), 0);
    // Group 3 has Dana (2) only; the default's three-way rule applies.
    ASSERT_EQ(run("<action>ctas</action><CloseTicketAfterSend>7</CloseTicketAfterSend>"
                  "<AgentOrGroup1>Group</AgentOrGroup1><Group1>3</Group1>"),
              "");
    EXPECT_EQ(closeOf(2), 2);
    EXPECT_EQ(closeOf(3), 1);
    // Agent 0 stands for nobody: the request succeeds and changes no agent.
    ASSERT_EQ(run("<action>rrtm</action><AutoRouteToInbox>1</AutoRouteToInbox>"
                  "<AgentOrGroup2>Agent</AgentOrGroup2><Agent2>0</Agent2>"),
              "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Agents WHERE RouteToInbox<>0"), 0);
    // A target that is neither Agent nor Group is refused, even though a valid group is posted
    // with it.
    EXPECT_NE(run("<action>rrtm</action><AutoRouteToInbox>1</AutoRouteToInbox>"
                  "<AgentOrGroup2>Someone</AgentOrGroup2><Group2>3</Group2>")
                  .find("ORV 1541"),
              std::string::npos);
    // The settings themselves are untouched by these actions.
    EXPECT_EQ(Param(SP_CLOSE_TICKET_AFTER_SEND), "2");
}

using AboutPage = AdminPageTest;

TEST_P(AboutPage, FileNextToThePageWithTheVersionAdded) {
    ASSERT_EQ(Run<CAbout>("/about.orv", ""), "");
    const std::string xml = w->Xml();
    // The version element is added as the last child, directly before the closing root tag.
    EXPECT_NE(xml.find(std::string("<Version Number=\"") + ORV_VERSION_TEXT + "\"/>\r\n</root>"),
              std::string::npos)
        << xml;
    // Number holds the product version, which would otherwise change the golden document with
    // every release; its text is checked just above.
    ExpectGolden(xml, "admin/about", {"Number"});

    // Under a sub-folder the file of that folder is read, as the web server maps it.
    const std::string root = w->db.Folder() + "/site";
    std::filesystem::create_directories(root + "/app");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the page reads it.
    std::ofstream(root + "/app/about.xml") << "<root><Own A=\"1\"/></root>";
    w->Begin("/app/about.orv", "");
    w->http->webRoot = root;
    // The web root was changed after Begin, so the request is initialised again to pick it up
    // before the page runs.
    w->request.Init(w->http->Prepare());
    ASSERT_EQ(RunPage<CAbout>(), "");
    EXPECT_EQ(w->Xml().find("<root><Own A=\"1\"/>"), 0u) << w->Xml();

    // A missing or broken file leaves a page without data.
    std::ofstream(root + "/app/about.xml") << "<root><Own>";
    w->Begin("/app/about.orv", "");
    w->http->webRoot = root;
    w->request.Init(w->http->Prepare());
    ASSERT_EQ(RunPage<CAbout>(), "");
    // The unclosed Own element makes the file unreadable as XML, and the page then gives a bare
    // root without even the version element.
    EXPECT_EQ(w->Xml(), "<root/>");
}

// The suites are registered by name, so the aliases of AdminPageTest each need a line of their own
// although they share one fixture.
INSTANTIATE_TEST_SUITE_P(Db, SecurityPage, ADMIN_DB_KINDS);
INSTANTIATE_TEST_SUITE_P(Db, CustomSettingsPage, ADMIN_DB_KINDS);
INSTANTIATE_TEST_SUITE_P(Db, AboutPage, ADMIN_DB_KINDS);

}  // namespace
