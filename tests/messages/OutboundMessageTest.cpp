// The outbound message: the shown document, and delete, revoke, release and return with their
// rights, state rules, queue, approval and alert rows, notes and author alerts.
#include "domain/OutboundMessage.h"
#include "foundation/XMLDocument.h"
#include "pages/messages/MessageXML.h"
#include "tests/messages/MessageWorld.h"

namespace {

// The tests put outbound message 30 into a chosen state, let different agents decide on it, and
// check what is left in the message, queue, approval, alert, note and history rows. SeedWaiting
// writes the starting rows. Do runs one operation on a fresh page, as the agent last set with
// w->As, and returns the failure text, or an empty string on success. Rows and State read the
// database, so the checks do not depend on what the message object holds in memory. Tests on other
// messages build their page themselves.
class OutboundMessages : public MessageTest {
protected:
    // Ticket 40 with inbound message 11 and outbound message 30 by Dana in the given state,
    // queued and waiting for approval by Eli (agent 3), with an approval-request alert.
    void SeedWaiting(int state) {
        AddTicket(40);
        // This second message keeps ticket 40 alive when message 30 is deleted.
        AddInbound(11, 40);
        AddOutbound(30, 40, state, 2);
        Sql("INSERT INTO OutboundMessageQueue (OutboundMessageID,IsApproved) VALUES (30,0)");
        // Agent 2 asks and agent 3 decides; the group is 0, and ActualID names message 30.
        Sql("INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,"
            "ApprovalObjectTypeID,ActualID) VALUES (2,3,0,1,30)");
        // The TicketID column of this alert holds 30, the message's number, not ticket 40.
        Sql("INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject) VALUES "
            "(15,30,3,0,'s')");
    }
    template <class Op>
    std::string Do(Op op) {
        w->Begin("/viewmsg.orv", "POSTXML=1", "<x>1</x>");
        CTicketTestPage page(&w->request);
        domain::COutboundMessage m(page.Actor(), 30);
        return Failure([&] { op(m); });
    }
    // The default condition is true for each row, so the WHERE clause stays valid when none is
    // given.
    int Rows(const char* table, const char* where = "1=1") {
        return Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + where);
    }
    int State() {
        return Count(
            "SELECT OutboundMessageStateID FROM OutboundMessages WHERE OutboundMessageID=30");
    }
};

TEST_P(OutboundMessages, DecisionsRefuseMessagesAlreadySentOrReturned) {
    struct Case {
        int state;
        const char* op;
        const char* failure;
    };
    // States 2 and 6 are refused as already sent, and state 1 as already returned. State 7, still
    // waiting, lets all three operations through.
    const Case cases[] = {
        {2, "revoke",
         "1041: Unable to revoke message (Answer):\n\nError: The message has already been sent"},
        {6, "release",
         "1041: Unable to release message (Answer):\n\nError: The message has already been sent"},
        {6, "return",
         "1041: Unable to release message (Answer):\n\nError: The message has already been sent"},
        {1, "return",
         "1041: Unable to release message (Answer):\n\nError: The message has already been "
         "returned"},
        {7, "revoke", ""},
        {7, "release", ""},
        {7, "return", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.op);
        SeedWaiting(c.state);
        const std::string op = c.op;
        // The author revokes, while the approver releases or returns. With the wrong agent a
        // rights error could hide the state error under test.
        w->As(op == "revoke" ? 2 : 3, false, op == "revoke" ? "Dana" : "Eli");
        EXPECT_EQ(Do([&](domain::COutboundMessage& m) {
                      if (op == "revoke")
                          m.Revoke();
                      else if (op == "release")
                          m.Release("");
                      else
                          m.Return("");
                  }),
                  c.failure);
        // The next round seeds the same ids again, so the seeded tables must be empty. The last
        // clearing also prepares the check for a missing message below.
        Sql("DELETE FROM OutboundMessages");
        Sql("DELETE FROM InboundMessages");
        Sql("DELETE FROM Tickets");
        Sql("DELETE FROM OutboundMessageQueue");
        Sql("DELETE FROM Approvals");
        Sql("DELETE FROM AlertMsgs");
    }
    w->As(2, false, "Dana");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Revoke(); }),
              "771: Unable to revoke message (30):\n\nError: The message no longer exists");
}

TEST_P(OutboundMessages, ReleaseByTheApproverQueuesNotesAndAlertsTheAuthor) {
    SeedWaiting(7);
    // The author has two alerts for event 16, with methods 1 and 2, so one release must raise two
    // engine alerts.
    Sql("INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID) VALUES "
        "(16,1,2,0,0)");
    Sql("INSERT INTO Alerts (AlertEventID,AlertMethodID,AgentID,GroupID,TicketBoxID) VALUES "
        "(16,2,2,0,0)");
    // Neither the author nor an agent outside the approval may decide.
    for (auto [agent, name] : {std::pair{2, "Dana"}, {1, "Nobody"}}) {
        w->As(agent, false, name);
        EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Release(""); }).substr(0, 4), "1283");
    }
    // The refused attempts have left the message waiting.
    EXPECT_EQ(State(), 7);

    w->As(3, false, "Eli");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Release("Looks good"); }), "");
    EXPECT_EQ(State(), 3);
    // A release keeps the queue row and marks it approved; only the approval and its request alert
    // go away.
    EXPECT_EQ(Rows("OutboundMessageQueue", "IsApproved=1"), 1);
    EXPECT_EQ(Rows("Approvals"), 0);
    EXPECT_EQ(Rows("AlertMsgs"), 0);
    EXPECT_EQ(History(40, "TicketActionID=16 AND AgentID=3"), 1);
    // The text given to Release becomes a ticket note by the approver, with a history row of its
    // own (action 10).
    EXPECT_EQ(Rows("TicketNotes", "TicketID=40 AND AgentID=3"), 1);
    EXPECT_EQ(History(40, "TicketActionID=10"), 1);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(w->engine->alerts.size(), 2u);
    // The 39 characters end with the first letter of the approver's name, so the wording after it
    // is not checked.
    EXPECT_EQ(w->engine->alerts[0].text.substr(0, 39), "Outbound Message 30 approved by Agent E");
}

TEST_P(OutboundMessages, ReturnAndRevokeTakeTheMessageOffTheQueue) {
    SeedWaiting(7);
    w->As(3, false, "Eli");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Return(""); }), "");
    EXPECT_EQ(State(), 1);
    // Unlike a release, a return removes the queue row and sets the state to 1.
    EXPECT_EQ(Rows("OutboundMessageQueue"), 0);
    EXPECT_EQ(Rows("Approvals"), 0);
    EXPECT_EQ(Rows("TicketNotes"), 0);  // an empty note adds none
    EXPECT_EQ(History(40, "TicketActionID=17"), 1);

    // The message is put back as approved and queued, which shows that the author can still revoke
    // it after approval.
    Sql("UPDATE OutboundMessages SET OutboundMessageStateID=3");
    Sql("INSERT INTO OutboundMessageQueue (OutboundMessageID,IsApproved) VALUES (30,1)");
    w->As(2, false, "Dana");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Revoke(); }), "");
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Rows("OutboundMessageQueue"), 0);
    EXPECT_EQ(History(40, "TicketActionID=15"), 1);
}

TEST_P(OutboundMessages, DeleteRules) {
    SeedWaiting(7);
    // Deleting a queued message needs delete rights on the ticket.
    w->As(2, false, "Dana");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Delete(); }).substr(0, 4), "1283");
    w->As(1, true, "Administrator");
    EXPECT_EQ(Do([](domain::COutboundMessage& m) { m.Delete(); }), "");
    EXPECT_EQ(Count("SELECT IsDeleted FROM OutboundMessages WHERE OutboundMessageID=30"), 1);
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(Rows("OutboundMessageQueue") + Rows("Approvals") + Rows("AlertMsgs"), 0);
    EXPECT_EQ(History(40, "TicketActionID=6 AND ID1=0 AND ID2=30"), 1);
    // Inbound message 11 is still there, so the ticket keeps its state; its lock is released as
    // well.
    EXPECT_EQ(Column(40, "TicketStateID"), 2);
    EXPECT_EQ(Column(40, "LockedBy"), 0);

    // His own draft, the last message of its ticket: the ticket goes with it.
    AddTicket(41);
    // State 1 and no queue row: this is why Dana may delete it without the rights she lacked
    // above.
    AddOutbound(31, 41, 1, 2);
    w->As(2, false, "Dana");
    w->Begin("/page.orv", "");
    CTicketTestPage page(&w->request);
    domain::COutboundMessage m(page.Actor(), 31);
    EXPECT_EQ(Failure([&] { m.Delete(); }), "");
    EXPECT_EQ(Column(41, "TicketStateID"), kTicketDeleted);
    // Delete goes by the id in the row, not the one given to the constructor, so this stands for a
    // missing message.
    m.Row().OutboundMessageID = 99;
    EXPECT_EQ(Failure([&] { m.Delete(); }),
              "771: Unable to delete message (99):\n\nError: Outbound Message (99) does not exist");
}

TEST_P(OutboundMessages, ShownDocument) {
    AddTicket(40);
    // A new message of the automatic responder with HTML; a reply by an agent nobody knows.
    AddOutbound(30, 40, 1, 0, "Body", "'<b onmouseover=\"x()\">Hi</b><script>y()</script>'");
    // AddOutbound writes type 3 and plain text, so the responder's type and the HTML subtype are
    // set here.
    Sql("UPDATE OutboundMessages SET OutboundMessageTypeID=1, MediaSubType='html' WHERE "
        "OutboundMessageID=30");
    // No agent has the id 99, so the element must be written without a known author.
    AddOutbound(31, 40, 3, 99);
    w->As(1, true, "Administrator");
    w->Begin("/page.orv", "");
    CTicketTestPage page(&w->request);
    // Both messages go into one document, so a single golden file covers the two of them and their
    // order.
    for (int id : {30, 31}) {
        domain::COutboundMessage m(page.Actor(), id);
        m.Query();
        AddOutboundMessageElement(page, page.PageDoc(), w->request, m, 0, false);
    }
    ExpectGolden(w->Xml(), "messages/outbound");
}

MESSAGE_TEST_DATABASES(OutboundMessages);

}  // namespace
