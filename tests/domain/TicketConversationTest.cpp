// A ticket's conversation with an acting agent only: how replies nest, threaded or not, which
// messages it holds, and the notes the agent has not read.
#include <string>

#include "domain/TicketConversation.h"
#include "tests/domain/DomainWorld.h"

namespace {

class DomainConversation : public DomainTest {
protected:
    // Threads as "I1(O2(I3))": inbound or outbound and id, replies in parentheses.
    static std::string Shape(const domain::CTicketConversation& c) {
        // Threads are joined without a separator, in the order Threads returns them, so the
        // expected text also fixes their order.
        std::string out;
        for (const auto* thread : c.Threads()) out += Shape(c, *thread);
        return out;
    }
    // Walks the replies depth first. A message without replies gets no parentheses, and the
    // recursion ends only because no message is its own ancestor.
    static std::string Shape(const domain::CTicketConversation& c,
                             const domain::CTicketConversation::Message& m) {
        // The letter is part of the identity: inbound and outbound messages sit in separate
        // tables, so a number alone does not name one message.
        std::string out = (m.inbound ? "I" : "O") + std::to_string(m.id);
        std::string replies;
        for (const auto* reply : c.Replies(m)) replies += Shape(c, *reply);
        return replies.empty() ? out : out + "(" + replies + ")";
    }
};

TEST_P(DomainConversation, RepliesNestUnderWhatTheyAnswer) {
    // ReplyToIDIsInbound says which table ReplyToMsgID points into: (1,1) on O2 means I1, (2,0) on
    // I3 means O2, and 0 as the id means the message answers nothing.
    AddTicket(40);
    // I1, answered by O2, answered by I3; I5 is deleted.
    for (const char* sql : {
             "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,Subject,"
             "DateReceived,ReplyToMsgID,ReplyToIDIsInbound) VALUES "
             "(1,40,0,'a','2024-01-01 10:00:00',0,0)",
             "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,IsDeleted,Subject,"
             "EmailDateTime,ReplyToMsgID,ReplyToIDIsInbound) VALUES "
             "(2,40,0,'b','2024-01-01 11:00:00',1,1)",
             "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,Subject,"
             "DateReceived,ReplyToMsgID,ReplyToIDIsInbound) VALUES "
             "(3,40,0,'c','2024-01-01 12:00:00',2,0)",
             "INSERT INTO InboundMessages (InboundMessageID,TicketID,IsDeleted,Subject,"
             "DateReceived,ReplyToMsgID,ReplyToIDIsInbound) VALUES "
             "(5,40,1,'e','2024-01-01 14:00:00',0,0)",
         })
        Exec(sql);
    struct Case {
        bool threaded, deleted;
        const char* shape;
    };
    // Without threading I3 starts its own entry although it answers O2, while O2 still sits under
    // I1. With deleted set, the conversation holds the deleted messages instead of the live ones,
    // not both, so I5 stands alone.
    const Case cases[] = {
        {false, false, "I1(O2)I3"},
        {true, false, "I1(O2(I3))"},
        {false, true, "I5"},
    };
    Grant(2, 107, 2);
    domain::CActor dana = Actor(2);
    for (const Case& c : cases) {
        domain::CTicketConversation::Options options;
        options.threaded = c.threaded;
        options.deleted = c.deleted;
        // Shape returns a plain string, so nothing points into the temporary conversation once the
        // comparison runs.
        EXPECT_EQ(Shape(domain::CTicketConversation(dana, 40, options)), c.shape)
            << "threaded " << c.threaded << ", deleted " << c.deleted;
    }
}

TEST_P(DomainConversation, UnreadNotesAreTheActingAgentsAndFollowTheCutoff) {
    AddTicket(41);
    Exec(
        "INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note,DateCreated) VALUES "
        "(1,41,3,'old','2024-01-01 10:00:00')");
    Exec(
        "INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note,DateCreated) VALUES "
        "(2,41,3,'new','2024-02-01 10:00:00')");
    Exec("INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (2,2)");
    // A second mark of the same note (two requests at once) hides no other unread note.
    Exec("INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (2,2)");
    domain::CActor dana = Actor(2), eli = Actor(3);
    const domain::CTicketConversation::Options options;
    // Falls between the two notes, dated 1 January and 1 February, so a cutoff here keeps only
    // note 2.
    const TIMESTAMP_STRUCT january{2024, 1, 15, 0, 0, 0, 0};
    struct Case {
        domain::CActor& actor;
        std::optional<TIMESTAMP_STRUCT> cutoff;
        int total, unread;
    };
    // Dana has read note 2, so 1 of 2 is unread; subtracting her two marks from the two notes
    // would wrongly give 0. Eli has no marks, so both count as unread although he wrote them.
    // After the cutoff only note 2 is left, which Dana has read: total 1, unread 0.
    const Case cases[] = {
        {dana, std::nullopt, 2, 1},
        {eli, std::nullopt, 2, 2},
        {dana, january, 1, 0},
    };
    for (const Case& c : cases) {
        const domain::CTicketConversation::NoteCounts counts =
            domain::CTicketConversation(c.actor, 41, options).Notes(c.cutoff);
        EXPECT_EQ(counts.total, c.total) << "agent " << c.actor.AgentId();
        EXPECT_EQ(counts.unread, c.unread) << "agent " << c.actor.AgentId();
    }
}

DOMAIN_TEST_DATABASES(DomainConversation);

}  // namespace
