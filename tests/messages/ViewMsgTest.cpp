// The message view page: which message it shows, its actions, and its read checks.
#include "pages/messages/ViewMsg.h"
#include "tests/messages/MessageWorld.h"

namespace {

class ViewMsgPage : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddTicket(40);
        AddInbound(12, 40);
        AddInbound(13, 40);
        Sql("UPDATE InboundMessages SET Subject='' WHERE InboundMessageID=12");
        AddOutbound(30, 40, 7, 2);
        Sql("INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,"
            "ApprovalObjectTypeID,ActualID) VALUES (2,3,0,1,30)");
        Grant(2, 107, 2);
    }
    std::string Run(const std::string& query, const std::string& form = "") {
        w->Begin("/viewmsg.orv", form.empty() ? query : query + "&POSTXML=1", form);
        return RunPage<CViewMsg>();
    }
};

TEST_P(ViewMsgPage, ShowsTheFirstListedInboundMessage) {
    ASSERT_EQ(Run("MSG=12,13&TYPE=inbound&tsresult=4&TicketBoxView=9"), "");
    ExpectGolden(w->Xml(), "messages/viewmsg-inbound", {"DateCreated", "OpenTimestamp"});
    EXPECT_EQ(Run("MSG=12").substr(0, 4), "1536");
    // Without read access to the ticket the message stays hidden.
    w->As(3, false, "Eli");
    EXPECT_EQ(Run("MSG=12&TYPE=inbound").substr(0, 4), "1283");
}

TEST_P(ViewMsgPage, Actions) {
    // "release" on an inbound message answers an empty page.
    ASSERT_EQ(Run("MSG=12&TYPE=inbound", "<Action>release</Action>"), "");
    EXPECT_EQ(w->Xml().find("<Message"), std::string::npos);

    // "update": beenread 0 changes nothing; 1 twice writes one flag and one history row.
    ASSERT_EQ(Run("MSG=12&TYPE=inbound", "<Action>update</Action><beenread>0</beenread>"), "");
    EXPECT_NE(w->Xml().find("<complete>false</complete>"), std::string::npos);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Run("MSG=12&TYPE=inbound", "<Action>update</Action><beenread>1</beenread>"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessageRead WHERE InboundMessageID=12"), 1);
    EXPECT_EQ(History(40, "TicketActionID=9"), 1);

    // The author cannot approve his own message; the approver can.
    EXPECT_EQ(Run("MSG=30&TYPE=outbound", "<Action>release</Action>").substr(0, 4), "1283");
    w->As(3, false, "Eli");
    Grant(3, 107, 2);
    // The approver's note of the posted form becomes a ticket note.
    ASSERT_EQ(Run("MSG=30&TYPE=outbound", "<Action>release</Action><NOTE>Looks good</NOTE>"), "");
    EXPECT_NE(w->Xml().find("<Refresh Required=\"1\"/>"), std::string::npos) << w->Xml();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketNotes WHERE AgentID=3 AND Note='Looks good'"), 1);

    // Deleting shows the message again with the deleted-message body.
    w->As(1, true, "Administrator");
    ASSERT_EQ(Run("MSG=30&TYPE=outbound", "<Action>delete</Action>"), "");
    EXPECT_NE(w->Xml().find("Message Has Been Deleted"), std::string::npos) << w->Xml();
}

TEST_P(ViewMsgPage, RemoteImagesLoadOnlyWhenAskedForOnThatMessage) {
    Sql("UPDATE InboundMessages SET MediaSubType='html', Body='<p>Hi</p><img "
        "src=\"https://track.example/p.gif\"><img src=\"data:image/png;base64,iVBO\">' WHERE "
        "InboundMessageID IN (12,13)");
    const struct {
        const char* query;
        bool shown;
    } cases[] = {
        {"MSG=12&TYPE=inbound", false},
        {"MSG=12&TYPE=inbound&ShowImages=13", false},  // asked for another message
        {"MSG=12&TYPE=inbound&ShowImages=13,12", true},
        {"MSG=12&TYPE=inbound&SHOWIMAGES=12", true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.query), "") << c.query;
        const std::string xml = w->Xml();
        EXPECT_EQ(xml.find("track.example") != std::string::npos, c.shown) << c.query;
        EXPECT_EQ(xml.find("RemoteImagesHidden=\"1\"") != std::string::npos, !c.shown) << c.query;
        EXPECT_NE(xml.find("data:image/png;base64,iVBO"), std::string::npos) << c.query;
    }
}

MESSAGE_TEST_DATABASES(ViewMsgPage);

}  // namespace
