// The left pane: agent boxes with their views, counts and folders, the ticket boxes with rights,
// watermark and unread counts, and the two views it creates when missing.
#include "pages/tickets/TicketBoxView.h"
#include "runtime/XSLTranslator.h"
#include "tests/support/Golden.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

class LeftPane : public TicketListPages {
protected:
    void SwitchesOn() {
        w.Exec({"UPDATE ServerParameters SET DataValue='1' WHERE ServerParameterID IN (43,44,45)"});
    }
};

TEST_P(LeftPane, OwnBoxViewsFoldersAndTicketBoxes) {
    SwitchesOn();
    w.Exec({"INSERT INTO AlertMsgs (AgentID,Viewed) VALUES (2,0)",
            "INSERT INTO AlertMsgs (AgentID,Viewed) VALUES (2,1)",
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID) "
            "VALUES (2,0,2,8)",
            "UPDATE Tickets SET OwnerID=2 WHERE TicketID=60"});
    ASSERT_EQ(Run<CTicketBoxView>("/ticketboxlist.orv", ""), "");
    ExpectGolden(w.Xml(), "ticketlist/leftpane-dana", {"ViewID"});

    // Each view opens the page that lists its kind.
    CXSLTranslator translator;
    ASSERT_EQ(translator.Create(), 0);
    std::string xml = w.Xml(), html;
    ASSERT_EQ(translator.Translate(xml, ORV_SOURCE_DIR "/web/ticketboxlist.orv", html), 0);
    for (const char* page : {"ticketlist", "sentitems", "alertlist", "approvals", "contactnotes"})
        EXPECT_NE(html.find(std::string("rightpane=") + page + ".orv%24TicketBoxView="),
                  std::string::npos)
            << page << "\n"
            << html;
    // The approvals and notes views were created on first display, once.
    ASSERT_EQ(Run<CTicketBoxView>("/leftmenu.orv", ""), "");
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM TicketBoxViews WHERE AgentID=2 AND AgentBoxID=2 AND "
                      "TicketBoxViewTypeID IN (10,11)"),
              2);
}

TEST_P(LeftPane, OtherAgentsBoxesAndRights) {
    SwitchesOn();
    // Dana's marks, not the viewer's, decide the unread count of her box root.
    w.Exec({"UPDATE Tickets SET OwnerID=2 WHERE TicketID=60",
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID) "
            "VALUES (3,0,2,1)",
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID) "
            "VALUES (3,0,2,10)",
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID,"
            "ShowOwnedItems) VALUES (3,7,0,6,1)",
            "INSERT INTO TicketBoxViews (AgentID,TicketBoxID,AgentBoxID,TicketBoxViewTypeID,"
            "ShowOwnedItems) VALUES (3,8,0,6,1)",
            "UPDATE TicketBoxes SET WaterMarkStatus=2 WHERE TicketBoxID=8",
            "INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (3,1)",
            "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (901,3)",
            // Eli may change Dana's work, and so see her views.
            "UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=102",
            "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (3,0,3,102)"});
    w.As(3, false, "Eli");
    ASSERT_EQ(Run<CTicketBoxView>("/ticketboxlist.orv", ""), "");
    const std::string xml = w.Xml();
    // Dana's box: listed before Eli's own, with its root count (the filed ticket is apart),
    // its folder, whose ticket is in Sales and so not counted for Eli, and no approvals view.
    const size_t dana = xml.find("<Agent Name=\"Dana\" ID=\"2\" LoggedOnAgent=\"0\" Status=\"0\"");
    const size_t eli = xml.find("<Agent Name=\"Eli\" ID=\"3\" LoggedOnAgent=\"1\"");
    ASSERT_NE(dana, std::string::npos) << xml;
    ASSERT_NE(eli, std::string::npos) << xml;
    EXPECT_LT(dana, eli);
    EXPECT_TRUE(Has("TypeID=\"1\" unread_count=\"1\" Count=\"2\"")) << xml;
    EXPECT_TRUE(Has("<folder id=\"30\">")) << xml;
    EXPECT_TRUE(Has("<ticketcount>0</ticketcount>")) << xml;
    EXPECT_EQ(xml.find("TypeID=\"10\"", dana), xml.find("TypeID=\"10\"", eli)) << xml;
    // Box 7 is closed to Eli; box 8 is at its second watermark, with Eli's own unread count.
    EXPECT_TRUE(Has("Name=\"Sales\" TypeID=\"6\" Count=\"0\" Status=\"1\"")) << xml;
    EXPECT_TRUE(Has("Name=\"Billing\" TypeID=\"6\" Count=\"3\" Status=\"3\" unread_count=\"1\""))
        << xml;

    // With the switches off no unread count is computed.
    w.Exec({"UPDATE ServerParameters SET DataValue='0' WHERE ServerParameterID IN (43,44,45)"});
    ASSERT_EQ(Run<CTicketBoxView>("/ticketboxlist.orv", ""), "");
    EXPECT_TRUE(Has("Name=\"Billing\" TypeID=\"6\" Count=\"3\" Status=\"3\" unread_count=\"-1\""))
        << w.Xml();
    EXPECT_TRUE(Has("<unreadticketcount>-1</unreadticketcount>")) << w.Xml();
}

TICKETLIST_TEST_SUITE(LeftPane);

}  // namespace
