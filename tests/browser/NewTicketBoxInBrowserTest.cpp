// A ticket box made through the pages reaches the agents the default rights let in, by clicks in
// headless Chromium: the administrator creates it for himself and an agent, and it shows in his
// own menu at once; the form names the agent who may not view it and refuses to put it in his
// menu; the agent opens the new box from his menu without "Access denied".
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>

#include "RoadSupport.h"

namespace {

using namespace browser_support;
using namespace road_support;
constexpr const char* kPassword = "New-Box-9";
constexpr const char* kAgentPassword = "Vera-Agent-9";

class NewTicketBoxInBrowser : public InstalledSystemInBrowser {
protected:
    NewTicketBoxInBrowser() : InstalledSystemInBrowser("newbox", kPassword) {}

    // Vera, in the group Everyone (which the default rights of ticket boxes let change them), and
    // Otto, in no group, so that no box reaches him.
    void Prepare() override {
        ASSERT_GE(sodium_init(), 0);
        char hash[crypto_pwhash_STRBYTES];
        ASSERT_EQ(crypto_pwhash_str(hash, kAgentPassword, std::strlen(kAgentPassword),
                                    crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                    crypto_pwhash_MEMLIMIT_INTERACTIVE),
                  0);
        for (const auto& [login, name] : {std::pair{"vera", "Vera Lind"}, {"otto", "Otto Berg"}}) {
            Exec(
                "INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
                "(0,1,0,1)");
            const std::string object = QueryText("SELECT MAX(ObjectID) FROM Objects");
            Exec(std::string("INSERT INTO Agents (LoginName,Password,Name,IsEnabled,ObjectID,"
                             "MaxReportRowsPerPage,StyleSheetID,IsDeleted,HasLoggedIn,"
                             "DefaultTicketBoxID) VALUES ('") +
                 login + "','" + hash + "','" + name + "',1," + object + ",25,1,0,1,1)");
            const std::string agent = QueryText(
                std::string("SELECT AgentID FROM Agents WHERE LoginName='") + login + "'");
            Exec("UPDATE Objects SET ActualID=" + agent + " WHERE ObjectID=" + object);
            if (std::string(login) == "vera")
                Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (" + agent + ",1)");
        }
    }
    // The id of the agent's checkbox in the box form, as a selector.
    static std::string AgentBox(const std::string& id) {
        return "form.ticketbox-form input.agent[value=\"" + id + "\"]";
    }
    // True once the menu's tree of boxes names the box.
    bool MenuShows(const std::string& name) {
        m_driver->TopFrame();
        return m_driver->WaitFor(
            "(function(){var l=document.getElementById('leftPane');var d=l&&l.contentDocument;"
            "return !!(d&&d.body&&d.body.innerText.indexOf('" +
            name + "')>=0);})()");
    }
};

TEST_F(NewTicketBoxInBrowser, ANewBoxReachesWhomTheDefaultRightsLetIn) {
    WebDriver& b = *m_driver;
    const std::string vera = QueryText("SELECT AgentID FROM Agents WHERE LoginName='vera'");
    const std::string otto = QueryText("SELECT AgentID FROM Agents WHERE LoginName='otto'");
    ASSERT_NO_FATAL_FAILURE(LogInAsAdministrator());
    ASSERT_TRUE(ClickMenu(b, "menuTicketBoxes"));
    ASSERT_TRUE(EnterPane(b));
    b.Click("a.new");
    b.TopFrame();
    ASSERT_TRUE(b.WaitFor(InPane("p.querySelector('form.ticketbox-form')!==null")))
        << PaneText(*m_driver);

    // The creator starts ticked; Otto may not view a new box and the form says what to change.
    ASSERT_TRUE(EnterPane(b));
    EXPECT_EQ(b.Script("return String(document.querySelector('" + AgentBox("1") + "').checked);"),
              "true");
    EXPECT_EQ(b.Script("return String(document.querySelector('" + AgentBox(otto) + "').disabled);"),
              "true");
    EXPECT_EQ(b.Script("return String(document.querySelector('" + AgentBox(vera) + "').disabled);"),
              "false");
    const std::string hint =
        b.Script("return document.getElementById('agentRightsHint').innerText;");
    EXPECT_NE(hint.find("default rights"), std::string::npos) << hint;
    EXPECT_NE(b.Script("return document.querySelector('" + AgentBox(otto) +
                       "').closest('label').innerText;")
                  .find("may not view this box"),
              std::string::npos);

    b.Type("form.ticketbox-form input[name='Name']", "Returns");
    b.Click(AgentBox(vera));
    b.Click("form.ticketbox-form button[type=submit]");
    b.TopFrame();
    ASSERT_TRUE(
        b.WaitFor(InPane("p.body.innerText.indexOf('Returns')>=0 && "
                         "!p.querySelector('form.ticketbox-form')")))
        << PaneText(*m_driver);
    const std::string box = QueryText("SELECT TicketBoxID FROM TicketBoxes WHERE Name='Returns'");
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(QueryInt("SELECT UseDefaultRights FROM Objects WHERE ObjectID=(SELECT ObjectID FROM "
                       "TicketBoxes WHERE TicketBoxID=" +
                       box + ")"),
              1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM TicketBoxViews WHERE TicketBoxID=" + box +
                       " AND AgentID IN (1," + vera + ")"),
              2);
    // Without a new login.
    EXPECT_TRUE(MenuShows("Returns"));

    // Vera logs in and opens it.
    b.TopFrame();
    b.Click("#menuLogout");
    ASSERT_NO_FATAL_FAILURE(LogIn("vera", kAgentPassword));
    ASSERT_TRUE(MenuShows("Returns"));
    const std::string view =
        QueryText("SELECT TicketBoxViewID FROM TicketBoxViews WHERE AgentID=" + vera +
                  " AND TicketBoxID=" + box);
    ASSERT_TRUE(EnterLeftPane(b));
    b.ClickWhenReady("#view" + view);
    b.TopFrame();
    ASSERT_TRUE(
        b.WaitFor(InPane("p.getElementById('ticketList')!==null || "
                         "p.body.innerText.indexOf('Access denied')>=0")))
        << PaneText(*m_driver);
    EXPECT_EQ(PaneText(*m_driver).find("Access denied"), std::string::npos) << PaneText(*m_driver);
}

}  // namespace
