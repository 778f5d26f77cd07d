// Moving a message and merging tickets into a ticket that cannot receive, over loopback on each
// database: a ticket that does not exist, one in the trash, one merged away and the message's own
// ticket are refused with the reason, for the administrator (whom no rights check reads the
// destination for) and for an agent, before any question; nothing moves and nothing goes to the
// trash. A live ticket still receives.
#include <gtest/gtest.h>

#include <string>

#include "OnEachDatabase.h"

namespace {

constexpr const char* kAgentPassword = "Move-Agent-3";

class ChangeTicketOverLoopback : public OnEachDatabase {
protected:
    static void AddTicket(LiveSystem& live, int id, int isDeleted, int state) {
        live.Exec(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
            "TicketCategoryID,IsDeleted,LockedBy,DateCreated) VALUES (" +
            std::to_string(id) + "," + std::to_string(state) + ",1,0,'Ticket " +
            std::to_string(id) + "',3,1," + std::to_string(isDeleted) +
            ",0,'2026-03-02 09:00:00')");
    }
    // Message 13 is its ticket's only one: a move sends the ticket to the trash, which the
    // page asks about first unless it is confirmed.
    static HttpAnswer Move(LiveSystem& live, const std::string& session, int destination,
                           bool confirmed) {
        return live.Request("POST",
                            "/changeticket.orv?MsgID=13&MsgType=inbound&DestTicketID=" +
                                std::to_string(destination) +
                                "&ChangeTicketShowDest=true&ChangeTicketBoxView=0" +
                                (confirmed ? "&ConfirmTrash=1" : "") + "&POSTXML=1",
                            session, "<?xml version=\"1.0\"?><root><Form></Form></root>");
    }
    static HttpAnswer Merge(LiveSystem& live, const std::string& session, int destination) {
        const std::string dest = std::to_string(destination);
        return live.Request("POST",
                            "/changeticket.orv?MergeID=11," + dest +
                                "&Action=mergeExist&destTicketId=" + dest +
                                "&ChangeTicketBoxView=0&POSTXML=1",
                            session, "<?xml version=\"1.0\"?><root><Form></Form></root>");
    }
    // Message 13 on ticket 10, both live, and no history: nothing was changed.
    static void ExpectUnchanged(LiveSystem& live) {
        EXPECT_EQ(live.QueryInt("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=13"),
                  10);
        EXPECT_EQ(live.QueryInt("SELECT IsDeleted FROM InboundMessages WHERE InboundMessageID=13"),
                  0);
        EXPECT_EQ(live.QueryInt("SELECT IsDeleted FROM Tickets WHERE TicketID=10"), 0);
        EXPECT_EQ(live.QueryInt("SELECT IsDeleted FROM Tickets WHERE TicketID=11"), 0);
        EXPECT_EQ(live.QueryInt("SELECT COUNT(*) FROM TicketHistory WHERE TicketID IN "
                                "(10,11,12,14,99999)"),
                  0);
    }
};

TEST_P(ChangeTicketOverLoopback, ADestinationThatCannotReceiveIsRefusedWithItsReason) {
    LiveSystem live(m_options);
    AddTicket(live, 10, 0, 2);
    AddTicket(live, 11, 0, 2);
    AddTicket(live, 12, 1, 5);  // deleted
    AddTicket(live, 14, 1, 2);  // merged away
    live.Exec(
        "INSERT INTO InboundMessages (InboundMessageID,TicketID,EmailFrom,Subject,Body,MediaType,"
        "MediaSubType,VirusScanStateID,IsDeleted,PriorityID,DateReceived) VALUES (13,10,"
        "'ann@example.org','Question','Hello','text','plain',2,0,3,'2026-03-02 09:00:00')");
    // An agent with the delete level on the box (to take a message out of a ticket), which
    // takes rights of its own, and its category.
    live.AddAgent(5, "mover", kAgentPassword);
    live.Exec("INSERT INTO AgentTicketCategories (AgentID,TicketCategoryID) VALUES (5,1)");
    live.Exec("UPDATE Objects SET UseDefaultRights=0 WHERE ObjectID=28");
    live.Exec("INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES (5,0,4,28)");

    const std::string admin = live.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    const std::string agent = live.Login("mover", kAgentPassword);
    ASSERT_FALSE(agent.empty());

    const struct {
        int destination;
        const char* refusal;
    } cases[] = {
        {99999, "There is no ticket 99999."},
        {12, "Ticket 12 is in the trash: choose another ticket."},
        {14, "Ticket 14 was merged into another ticket: choose the ticket it went into."},
        {10, "That is ticket 10 itself: choose another ticket."},
    };
    for (const std::string& session : {admin, agent})
        for (const auto& c : cases) {
            SCOPED_TRACE((session == admin ? "administrator into " : "agent into ") +
                         std::to_string(c.destination));
            for (bool confirmed : {false, true}) {
                const HttpAnswer moved = Move(live, session, c.destination, confirmed);
                EXPECT_NE(moved.body.find(c.refusal), std::string::npos) << moved.body;
                EXPECT_EQ(moved.body.find("ConfirmTrash"), std::string::npos) << moved.body;
                ExpectUnchanged(live);
            }
            if (c.destination == 10) continue;  // the merge leaves the destination out of its list
            const HttpAnswer merged = Merge(live, session, c.destination);
            EXPECT_NE(merged.body.find(c.refusal), std::string::npos) << merged.body;
            ExpectUnchanged(live);
        }

    // A live ticket receives: the emptied source goes to the trash as confirmed.
    const HttpAnswer moved = Move(live, admin, 11, true);
    EXPECT_NE(moved.body.find("<DestTicket ID=\"11\"/>"), std::string::npos) << moved.body;
    EXPECT_EQ(live.QueryInt("SELECT TicketID FROM InboundMessages WHERE InboundMessageID=13"), 11);
    EXPECT_EQ(live.QueryInt("SELECT IsDeleted FROM Tickets WHERE TicketID=10"), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, ChangeTicketOverLoopback, ::testing::Bool(), DatabaseName);

}  // namespace
