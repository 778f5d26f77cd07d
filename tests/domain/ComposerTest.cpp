// The composer's save as a domain operation: built from a connection and the acting agent only,
// it stores a reply with its ticket, state, queue row and history, keeps drafts out of the
// queue until they are sent, changes the ticket with the send, and refuses what the agent may
// not do in the box.
#include <string>

#include "domain/Actor.h"
#include "domain/Composer.h"
#include "foundation/ErrorCodes.h"
#include "tests/messages/MessageWorld.h"

namespace {

class ComposerSave : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Dana's group may use the address book.
        Sql("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (2,1)");
        Sql("UPDATE TicketBoxes SET DefaultEmailAddress='sales@desk.example' WHERE TicketBoxID=7");
        Sql("INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue,Note) "
            "VALUES (0,2,1,'dana@desk.example','')");
        AddTicket(40);
        AddInbound(12, 40);
    }

    // The unsaved message a composer opened for ticket 40 for Dana.
    int OpenWindow(int id) {
        AddOutbound(id, 40, 1, 2);
        Sql("UPDATE OutboundMessages SET IsDeleted=3 WHERE OutboundMessageID=" +
            std::to_string(id));
        return id;
    }

    static domain::ComposedMessage Reply(int messageId, const char* action) {
        domain::ComposedMessage m;
        m.action = action;
        m.ticketId = 40;
        m.messageId = messageId;
        m.ticketBoxId = 7;
        m.ticketPriority = 3;
        m.messagePriority = 3;
        m.categoryId = 1;
        m.ticketState = 2;
        m.to = "\"Ann\" <ann@example.com>";
        m.from = "dana@desk.example";
        m.subject = "RE: Help";
        m.body = "thanks";
        return m;
    }

    domain::CComposer::Saved Save(const domain::ComposedMessage& m, domain::ComposeSource source,
                                  bool newTicket = false, int agent = 2) {
        domain::CActor actor(w->db.Conn(), agent, false);
        return domain::CComposer(actor).Save(m, source, newTicket);
    }

    int Message(int id, const char* column) {
        return Count(std::string("SELECT ") + column +
                     " FROM OutboundMessages WHERE OutboundMessageID=" + std::to_string(id));
    }
};

TEST_P(ComposerSave, ReplyIsStoredWithItsTicketStateAndHistory) {
    Grant(2, 107, 3);
    // Dana's messages wait for Eli when he is her approver.
    struct Case {
        const char* name;
        const char* action;
        int approver;
        int state;          // OutboundMessageStateID
        int queued;         // rows in the engine's queue
        int historyAction;  // TicketHistory.TicketActionID
    } cases[] = {
        {"send", "send", 0, 3, 1, 5},
        {"send for approval", "send", 3, 7, 1, 5},
        {"draft", "save", 0, 1, 0, 19},
    };
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("UPDATE Agents SET OutboundApprovalFromID=" + std::to_string(c.approver) +
            " WHERE AgentID=2");
        OpenWindow(++id);
        const domain::CComposer::Saved saved =
            Save(Reply(id, c.action), {domain::ComposeSource::kReply, 12, true});
        EXPECT_EQ(saved.messageId, id);
        EXPECT_EQ(saved.queued, c.queued == 1);
        EXPECT_EQ(saved.approval, c.approver != 0);
        EXPECT_EQ(Message(id, "IsDeleted"), 0);
        EXPECT_EQ(Message(id, "TicketID"), 40);
        EXPECT_EQ(Message(id, "OutboundMessageStateID"), c.state);
        EXPECT_EQ(Message(id, "ReplyToMsgID"), 12);
        EXPECT_EQ(Message(id, "ReplyToIDIsInbound"), 1);
        EXPECT_EQ(Message(id, "AgentID"), 2);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue WHERE OutboundMessageID=" +
                        std::to_string(id)),
                  c.queued);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Approvals WHERE ActualID=" + std::to_string(id) +
                        " AND ApproverAgentID=3"),
                  c.approver != 0 ? 1 : 0);
        EXPECT_EQ(History(40, "TicketActionID=" + std::to_string(c.historyAction) +
                                  " AND ID2=" + std::to_string(id)),
                  1);
        // The recipient is a contact of the ticket and of the message.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageContacts WHERE OutboundMessageID=" +
                        std::to_string(id)),
                  1);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketContacts WHERE TicketID=40"), 1);
}

TEST_P(ComposerSave, DraftSavedThenSent) {
    Grant(2, 107, 3);
    const int id = OpenWindow(50);
    Save(Reply(id, "save"), {domain::ComposeSource::kReply, 12, true});
    ASSERT_EQ(Message(id, "OutboundMessageStateID"), 1);
    // Sent later from the draft's own window: the draft keeps the message it answers.
    domain::ComposedMessage send = Reply(id, "send");
    send.subject = "RE: Help (final)";
    send.ticketState = 1;  // closes the ticket
    // A draft leaves the ticket's state alone; the send closes it.
    domain::ComposedMessage draftClosing = Reply(id, "save");
    draftClosing.ticketState = 1;
    Save(draftClosing, {domain::ComposeSource::kSendDraft, id, false});
    EXPECT_EQ(Column(40, "TicketStateID"), 2);
    const domain::CComposer::Saved saved =
        Save(send, {domain::ComposeSource::kSendDraft, id, false});
    EXPECT_TRUE(saved.queued);
    EXPECT_EQ(Message(id, "OutboundMessageStateID"), 3);
    EXPECT_EQ(Message(id, "ReplyToMsgID"), 12);
    EXPECT_EQ(Message(id, "ReplyToIDIsInbound"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue WHERE OutboundMessageID=" +
                    std::to_string(id)),
              1);
    EXPECT_EQ(History(40, "TicketActionID=19"), 2);
    EXPECT_EQ(History(40, "TicketActionID=5"), 1);
    EXPECT_EQ(Column(40, "TicketStateID"), 1);
    EXPECT_EQ(History(40, "TicketActionID=2 AND ID1=3"), 1);  // the state change
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    // A sent message is no longer the window's to save again.
    EXPECT_EQ(Failure([&] {
                  Save(send, {domain::ComposeSource::kSendDraft, id, false});
              }).substr(0, 4),
              std::to_string(kErrInvalid) + ":");
}

TEST_P(ComposerSave, AgentWithoutChangeOnTheBoxIsRefused) {
    // Dana may view box 7 but not change it.
    Grant(2, 107, 2);
    struct Case {
        const char* name;
        const char* from;
        bool newTicket;
        int code;
    } cases[] = {
        {"sending as the box", "sales@desk.example", false, kErrRequiredValue},
        {"a new ticket in the box", "dana@desk.example", true, kErrAccessDenied},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(++id);
        domain::ComposedMessage m = Reply(id, "send");
        m.from = c.from;
        const std::string failure = Failure([&] {
            Save(m, {domain::ComposeSource::kNew, 0, false}, c.newTicket);
        });
        EXPECT_EQ(failure.substr(0, failure.find(':')), std::to_string(c.code)) << failure;
        // Nothing of the refused save stays.
        EXPECT_EQ(Message(id, "IsDeleted"), 3);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessageQueue"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TicketContacts WHERE TicketID=40"), 0);
    }
}

TEST_P(ComposerSave, ClosingRemovesOnlyWhatItsAgentLeftUnsaved) {
    Grant(2, 107, 3);
    Grant(3, 107, 3);
    // Dana's window left message 70 unsaved on ticket 40, which she holds locked.
    struct Case {
        const char* name;
        int agent;
        bool admin;
        bool removed;
    } cases[] = {
        {"another agent", 3, false, false},
        {"an administrator", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(70);
        Sql("UPDATE Tickets SET LockedBy=2 WHERE TicketID=40");
        domain::CActor actor(w->db.Conn(), c.agent, c.admin);
        const std::string failure = Failure([&] { domain::CComposer(actor).Close(40, 70, 0); });
        EXPECT_EQ(failure.empty(), c.removed) << failure;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=70"),
                  c.removed ? 0 : 1);
        // Dana's lock stays: only its holder releases it.
        EXPECT_EQ(Column(40, "LockedBy"), 2);
        Sql("DELETE FROM OutboundMessages WHERE OutboundMessageID=70");
    }
    // Her own close removes the message and releases her lock.
    OpenWindow(70);
    domain::CActor dana(w->db.Conn(), 2, false);
    domain::CComposer(dana).Close(40, 70, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages WHERE OutboundMessageID=70"), 0);
    EXPECT_EQ(Column(40, "LockedBy"), 0);
    EXPECT_EQ(Column(40, "IsDeleted"), 0);  // a stored ticket stays
}

TICKET_TEST_DATABASES(ComposerSave);

}  // namespace
