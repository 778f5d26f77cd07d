// The installation's neighbours over loopback: an agent logs in with the password of its
// mailbox on the mail server (a real second database), and the desktop client and telephony
// plug-in get their endpoints and the version cookies they read.
#include <gtest/gtest.h>

#include "LiveSystem.h"
#include "db/ODBCQuery.h"

namespace {

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

std::string XmlForm(const std::string& fields) {
    return "<?xml version=\"1.0\"?><root><Form>" + fields + "</Form></root>";
}

TEST(Integrations, AMailboxLogsInWithItsMailServerPassword) {
    LiveSystem sys;
    const std::string database = sys.RunFolder() + "/mailserver.sqlite";
    {
        CODBCConn mail;
        mail.Connect(
            (std::string("Driver=") + kSqliteDriver + ";Database=" + database + ";").c_str());
        CODBCQuery q(&mail);
        for (const char* sql :
             {"CREATE TABLE Users (U_Mailbox varchar(255), U_Name varchar(255), U_Password "
              "varchar(255), U_Domain varchar(255), U_AccountDisabled int)",
              "INSERT INTO Users VALUES ('ann','Ann Archer','Mail-Pass-1','example.com',0)",
              "INSERT INTO Users VALUES ('bob','Bob Baker','Mail-Pass-2','example.com',1)",
              "INSERT INTO Users VALUES ('cleo','Cleo Cole',NULL,'example.com',0)",
              "INSERT INTO Users VALUES ('dan','Dan Dale','','example.com',0)"}) {
            q.Initialize(1, 0);
            q.Execute(sql);
        }
    }
    // Agents that log in with their mailbox (login type 2).
    for (const char* agent : {"2,'ann','Ann Archer'", "3,'bob','Bob Baker'", "4,'cleo','Cleo Cole'",
                              "5,'dan','Dan Dale'"})
        sys.Exec(std::string("INSERT INTO Agents (AgentID,LoginName,Name,Password,IsEnabled,"
                             "IsDeleted,IsNTUser,StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,"
                             "ObjectID) VALUES (") +
                 agent + ",'',1,0,2,1,0,1,0)");
    sys.Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)");
    for (int agent = 3; agent <= 5; ++agent)
        sys.Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (" + std::to_string(agent) +
                 ",1)");

    // The administrator connects the mail server's database on the integration page.
    const std::string admin = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    const HttpAnswer saved = sys.Request(
        "POST", "/xlrconfig.orv?POSTXML=1", admin,
        XmlForm(std::string("<Action>update</Action><Enabled>1</Enabled><DRIVER>") + kSqliteDriver +
                "</DRIVER><SERVER>local</SERVER><UID>mail</UID><PWD>Db-Pass-9</PWD>"
                "<DATABASE>" +
                database + "</DATABASE>"));
    ASSERT_NE(saved.body.find("<complete>true</complete>"), std::string::npos) << saved.body;
    EXPECT_EQ(saved.body.find("Db-Pass-9"), std::string::npos);
    const HttpAnswer users = sys.Request("GET", "/xlragents.orv", admin);
    EXPECT_NE(users.body.find("ann@example.com"), std::string::npos) << users.body;

    EXPECT_FALSE(sys.Login("ann", "Mail-Pass-1").empty());
    EXPECT_TRUE(sys.Login("ann", "mail-pass-1").empty());
    EXPECT_TRUE(sys.Login("bob", "Mail-Pass-2").empty()) << "the mailbox is disabled";
    // A mailbox without a password (NULL or empty) is no way in, with any password.
    for (const char* user : {"cleo", "dan"}) {
        EXPECT_TRUE(sys.Login(user, "").empty()) << user;
        EXPECT_TRUE(sys.Login(user, "x").empty()) << user;
    }
    EXPECT_TRUE(sys.Login("ann", "").empty());
}

TEST(Integrations, TheDesktopClientGetsRawAnswersAndTheTicketSearchRedirect) {
    LiveSystem sys;
    sys.Exec(
        "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject) VALUES "
        "(9,0,1,0,'Reopened')");
    const std::string client = "TidewellClient/4.0";
    const std::string session = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const HttpAnswer alerts =
        sys.Request("GET", "/client.orv?Action=alerts_list&OutputXML=1", session, "", client);
    EXPECT_EQ(alerts.Header("Content-type"), "text/xml");
    EXPECT_NE(alerts.body.find("<Alerts AgentID=\"1\" Total=\"1\" Unread=\"1\""), std::string::npos)
        << alerts.body;
    EXPECT_NE(alerts.body.find("Subject=\"Reopened\""), std::string::npos);

    const HttpAnswer search =
        sys.Request("GET", "/client.orv?Action=ticket_search&ticketid=7", session, "", client);
    EXPECT_EQ(search.status, 302);
    EXPECT_EQ(search.Header("Location"),
              "tidewell.orv?rightpane=ticketsearchresults.orv$action=search$hideleft=1$"
              "ticketid=7$MAXLINES=100$nocancel=1&ck_agentid=0");

    // Followed as the client's browser does: the frame hands the pane on to its page frame,
    // which opens the search results for that ticket.
    const HttpAnswer frame = sys.Request("GET", "/" + search.Header("Location"), session);
    ASSERT_EQ(frame.status, 200) << frame.body;
    const std::string mainSrc =
        "main.orv?rightpane=ticketsearchresults.orv%24action=search%24hideleft=1%24ticketid=7%24"
        "MAXLINES=100%24nocancel=1";
    ASSERT_NE(frame.body.find("src=\"" + mainSrc + "\""), std::string::npos) << frame.body;
    const HttpAnswer pane = sys.Request("GET", "/" + mainSrc, session);
    EXPECT_NE(pane.body.find("src=\"ticketsearchresults.orv?action=search&amp;hideleft=1&amp;"
                             "ticketid=7&amp;MAXLINES=100&amp;nocancel=1\""),
              std::string::npos)
        << pane.body;
}

}  // namespace
