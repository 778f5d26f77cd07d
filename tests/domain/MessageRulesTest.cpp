// The message and attachment rules with a connection and an acting agent only: reading a message
// under the ticket read rule with what is shown beside it, deleting it and flagging it read,
// deciding on a queued answer, and finding an attachment's file.
#include <string>

#include "domain/Actor.h"
#include "domain/Attachment.h"
#include "domain/InboundMessage.h"
#include "domain/OutboundMessage.h"
#include "domain/Ticket.h"
#include "tests/messages/MessageWorld.h"

namespace {

// The tests seed tickets, messages and rights by SQL, act through domain objects built on an
// actor, and read the tables back. Codes are compared as the start of the failure text, and whole
// texts are compared where the wording itself is under test.
class MessageRules : public MessageTest {
protected:
    domain::CActor Agent(int id, bool admin = false) {
        return domain::CActor(w->db.Conn(), id, admin);
    }
    // The default condition keeps the WHERE clause valid when a test counts the whole table.
    int Rows(const char* table, const std::string& where = "1=1") {
        return Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + where);
    }
};

TEST_P(MessageRules, InboundQueryKeepsToTheTicketReadRuleAndFindsWhatIsBesideIt) {
    AddTicket(40);
    AddInbound(12, 40);
    // Stored in reverse name order, and only b.txt gets a file, so both the sorting and the file
    // check can be told apart below.
    AddAttachment(80, "b.txt", 10, 2, 1);
    AddAttachment(81, "a.txt", 10, 2, 1);
    WriteFile("in", "b.txt");
    for (int id : {80, 81})
        Sql("INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (" +
            std::to_string(id) + ",12)");
    Sql("INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (12,2)");

    domain::CActor dana = Agent(2);
    // Without any right on box 7 the query is refused, though the message exists.
    domain::CInboundMessage refused(dana, 12);
    EXPECT_EQ(Failure([&] { refused.Query(); }).substr(0, 4), "1283");

    Grant(2, 107, 2);  // view on Sales; the actor finds his boxes once
    domain::CActor viewer = Agent(2);
    domain::CInboundMessage message(viewer, 12);
    message.Query();
    EXPECT_EQ(message.Row().TicketID, 40);
    EXPECT_TRUE(message.BeenRead());
    ASSERT_EQ(message.Attachments().size(), 2u);
    EXPECT_EQ(message.Attachments()[0].Row().FileName, "a.txt");  // by name
    EXPECT_FALSE(message.Attachments()[0].FileExists());
    EXPECT_TRUE(message.Attachments()[1].FileExists());

    // Eli has not read it; a deleted message shows no body.
    Sql("UPDATE InboundMessages SET IsDeleted=1");
    // Eli has no grant on the box, so he reads as an administrator. The SQL above only set the
    // flag, so the replacement body comes from Query.
    domain::CActor eli = Agent(3, true);
    domain::CInboundMessage deleted(eli, 12);
    deleted.Query();
    EXPECT_FALSE(deleted.BeenRead());
    EXPECT_EQ(deleted.Row().Body, "Message has been deleted");

    // A missing message gives 771 with its id in the text, not the 1283 of a refused one.
    domain::CInboundMessage none(viewer, 99);
    EXPECT_EQ(Failure([&] { none.Query(); }),
              "771: Inbound Message (99) does not exist in the database");
}

TEST_P(MessageRules, InboundDeleteNeedsDeleteRightsAndTheLastMessageTakesItsTicket) {
    AddTicket(40);
    AddInbound(12, 40);
    AddInbound(13, 40);
    // One actor serves both grants below: refused at level 3, it passes at level 4, so the delete
    // right is looked up at the time of the call.
    domain::CActor dana = Agent(2);
    Grant(2, 107, 3);  // change is not delete
    EXPECT_EQ(Failure([&] { domain::CInboundMessage(dana, 12).Delete(); }).substr(0, 4), "1283");
    EXPECT_EQ(Rows("InboundMessages", "IsDeleted=1"), 0);

    Grant(2, 107, 4);
    // Kept as a variable to check that Delete also updates the row held by the object, not just
    // the table.
    domain::CInboundMessage first(dana, 12);
    first.Delete();
    EXPECT_EQ(first.Row().IsDeleted, 1);
    EXPECT_EQ(Count("SELECT DeletedBy FROM InboundMessages WHERE InboundMessageID=12"), 2);
    // Message 13 is still there, so the ticket stays open; deleting that one as well moves the
    // ticket to deleted.
    EXPECT_EQ(Column(40, "TicketStateID"), kTicketOpen);
    domain::CInboundMessage(dana, 13).Delete();
    EXPECT_EQ(Column(40, "TicketStateID"), kTicketDeleted);
    EXPECT_EQ(Column(40, "LockedBy"), 0);
}

TEST_P(MessageRules, ReadFlagIsWrittenOncePerChangeWithItsHistory) {
    AddTicket(40);
    AddInbound(12, 40);
    domain::CActor dana = Agent(2);
    domain::CInboundMessage message(dana, 12);
    // Dana has no grant in this test, so LoadRow, unlike Query, reads the row without applying the
    // ticket read rule.
    message.LoadRow();
    // Only the first and third calls change anything: the first adds the read row, the third
    // removes it. The repeats must add no history, which leaves no read row and one history entry
    // for each direction.
    for (bool read : {true, true, false, false}) message.UpdateReadFlag(12, read);
    EXPECT_EQ(Rows("InboundMessageRead"), 0);
    EXPECT_EQ(History(40, "TicketActionID=9 AND ID1=1"), 1);
    EXPECT_EQ(History(40, "TicketActionID=9 AND ID1=0"), 1);
}

TEST_P(MessageRules, DecisionsOnAQueuedAnswer) {
    AddTicket(40);
    // A waiting answer consists of three parts that have to agree: the message state, a queue row
    // not yet approved, and an approval row naming Eli as approver of Dana's request. Release must
    // move all three together.
    AddOutbound(30, 40, kOutboundAwaitingApproval, 2);
    Sql("INSERT INTO OutboundMessageQueue (OutboundMessageID,IsApproved) VALUES (30,0)");
    Sql("INSERT INTO Approvals (RequestAgentID,ApproverAgentID,ApproverGroupID,"
        "ApprovalObjectTypeID,ActualID) VALUES (2,3,0,1,30)");
    // Neither agent is granted rights on the box, so what lets Eli release the message is the
    // approval row that names him.
    domain::CActor dana = Agent(2), eli = Agent(3);

    // The author does not approve his own answer.
    EXPECT_EQ(Failure([&] { domain::COutboundMessage(dana, 30).Release("ok"); }),
              "1283: Unable to release message (Answer):\n\nError: Only an approver of the "
              "message may release or return it");
    domain::COutboundMessage released(eli, 30);
    released.Release("Looks good");
    // The object that released the message shows the new state without being read again.
    EXPECT_EQ(released.Row().OutboundMessageStateID, kOutboundApproved);
    EXPECT_EQ(Rows("OutboundMessageQueue", "IsApproved=1"), 1);
    EXPECT_EQ(Rows("Approvals"), 0);
    // The note and the history entry carry the approver's id, not the author's.
    EXPECT_EQ(Rows("TicketNotes", "TicketID=40 AND AgentID=3"), 1);
    EXPECT_EQ(History(40, "TicketActionID=16 AND AgentID=3"), 1);

    // Once sent, nobody takes it back.
    Sql("UPDATE OutboundMessages SET OutboundMessageStateID=2");
    // Dana wrote the message, so the refusal comes from its state and not from who she is.
    EXPECT_EQ(Failure([&] { domain::COutboundMessage(dana, 30).Revoke(); }),
              "1041: Unable to revoke message (Answer):\n\nError: The message has already been "
              "sent");
    // No message 31 was stored, so the text shows the id in the brackets where the others show
    // "Answer".
    EXPECT_EQ(Failure([&] { domain::COutboundMessage(dana, 31).Revoke(); }),
              "771: Unable to revoke message (31):\n\nError: The message no longer exists");
}

TEST_P(MessageRules, AttachmentFilesAreLookedForInTheFolderOfTheirKind) {
    AddAttachment(90, "n.txt", 1, 2, 1);
    Sql("INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (90,5,1)");
    WriteFile("notes", "n.txt");
    // OfNote starts from the note link, so it knows that the file belongs in the notes folder.
    const auto notes = domain::CAttachment::OfNote(w->db.Conn(), 5, 1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].FilePath(), Path("notes", "n.txt"));
    EXPECT_TRUE(notes[0].FileExists());
    // Read looks where a message's file would be.
    const domain::CAttachment read = domain::CAttachment::Read(w->db.Conn(), 90);
    // Read is given only the attachment id and answers with the "in" folder, where no such file
    // was written. The path is still filled in; FileExists is what tells that the file is absent.
    EXPECT_EQ(read.FilePath(), Path("in", "n.txt"));
    EXPECT_FALSE(read.FileExists());

    EXPECT_EQ(Failure([&] { domain::CAttachment::Read(w->db.Conn(), 0); }),
              "771: An AttachmentID must be specified");
    EXPECT_EQ(Failure([&] { domain::CAttachment::Remove(w->db.Conn(), 0, true); }),
              "771: An AttachmentID must be specified");
    // The file lies in the notes folder, not where Read would look, so Remove has to find the
    // folder from the attachment's links before it deletes the file and the row.
    domain::CAttachment::Remove(w->db.Conn(), 90, true);
    EXPECT_FALSE(Exists("notes", "n.txt"));
    EXPECT_EQ(Rows("Attachments"), 0);
}

MESSAGE_TEST_DATABASES(MessageRules);

}  // namespace
