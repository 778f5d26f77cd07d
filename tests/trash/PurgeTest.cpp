// Permanent deletion: dependent rows of every kind, attachments released only when their last
// link goes (from the right folder, once committed), batches of 25 and the contacts'
// transaction.
#include "db/ODBCQuery.h"
#include "domain/AgentTickets.h"
#include "domain/PurgeFns.h"
#include "foundation/ORVString.h"
#include "tests/trash/TrashFixture.h"

namespace {

// Runs the domain purge functions against real rows and real files and checks that both disappear
// together. A test adds rows and attachment files through the fixture, passes a comma-separated id
// list with the connection, and then counts what is left in the tables and folders. An attachment
// depends on its link rows: its row and file may go only when no link from any owner remains.
// Inside an open transaction the file has to outlast the purge until the commit, since a rollback
// can restore a row but not a file.
class Purge : public TrashWorld {
protected:
    // Purges run on the same connection as the fixture's SQL, so a transaction opened on it covers
    // them.
    CODBCConn& Conn() { return w.db.Conn(); }
};

TEST_P(Purge, TicketTakesEverythingItOwnsAndReleasesSharedAttachmentsOnce) {
    // Ticket 10 is in the trash and ticket 11 is live, yet both are purged below: the id list
    // decides, not IsDeleted.
    Ticket(10, 1);
    Ticket(11, 0);
    Ticket(12, 0);  // keeps a link to the shared attachment of ticket 10's message
    Inbound(100, 10, 0);
    Inbound(101, 11, 1);
    Inbound(120, 12, 0);
    Outbound(200, 10, 1);
    // Despite its name, this one is linked from message 100 alone. The attachment that outlives
    // the purge is number 5, which message 120 of ticket 12 also links.
    const std::string shared = Attachment(1, true);
    const std::string own = Attachment(2, true);
    const std::string note = Attachment(3, false, 1, "note");
    const std::string twice = Attachment(4, false);
    const std::string kept = Attachment(5, true);
    // Attachment 4 hangs on outbound message 200 of ticket 10 and inbound message 101 of ticket
    // 11. Neither link may keep it alive, because both owners go in the same purge.
    for (const char* sql : {
             "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (1,100)",
             "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (2,101)",
             "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (5,100)",
             "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (5,120)",
             // one attachment linked from both tickets of the batch
             "INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES "
             "(4,200)",
             "INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (4,101)",
             "INSERT INTO TicketNotes (TicketNoteID,TicketID,AgentID,Note) VALUES (30,10,2,'n')",
             "INSERT INTO NoteAttachments (AttachmentID,NoteID,NoteTypeID) VALUES (3,30,1)",
             "INSERT INTO TicketNotesRead (TicketNoteID,AgentID) VALUES (30,2)",
             "INSERT INTO InboundMessageRead (InboundMessageID,AgentID) VALUES (100,2)",
             "INSERT INTO OutboundMessageQueue (OutboundMessageID,MessageDestinationID) VALUES "
             "(200,1)",
             "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (200,1)",
             "INSERT INTO TicketHistory (TicketID,AgentID,TicketActionID) VALUES (10,2,1)",
             "INSERT INTO TicketFieldsTicket (TicketID,TicketFieldID,DataValue) VALUES (10,1,'v')",
             "INSERT INTO TicketContacts (TicketID,ContactID) VALUES (11,1)",
         })
        Exec(sql);
    (void)shared;
    // The blank after the comma is deliberate input: 11 must still be read as an id.
    CORVString ids("10, 11");
    domain::PurgeTickets(ids, Conn());

    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets"), 1);
    // Whole-table counts work here because ticket 12 owns nothing but its inbound message and the
    // link to attachment 5.
    for (const char* table :
         {"InboundMessageRead", "OutboundMessageQueue", "OutboundMessageContacts", "TicketNotes",
          "TicketNotesRead", "NoteAttachments", "TicketHistory", "TicketFieldsTicket",
          "TicketContacts", "OutboundMessages", "OutboundMessageAttachments"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    // Message 120 remains, and with it attachment 5, as the next count shows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments"), 1);
    EXPECT_FALSE(Exists(shared));
    EXPECT_FALSE(Exists(own));
    EXPECT_FALSE(Exists(note));
    EXPECT_FALSE(Exists(twice));
    EXPECT_TRUE(Exists(kept));
}

TEST_P(Purge, AttachmentStaysWhileAnotherOwnerLinksIt) {
    // Ticket id 0 means that the messages belong to no ticket, so they are purged by their own
    // ids.
    Inbound(100, 0, 1);
    Outbound(200, 0, 0);
    const std::string file = Attachment(1, true);
    Exec("INSERT INTO InboundMessageAttachments (AttachmentID,InboundMessageID) VALUES (1,100)");
    Exec("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (1,200)");
    Exec("INSERT INTO SRKeywordResults (InboundMessageID,StandardResponseID) VALUES (100,1)");

    // Purging message 100 removes one of two links. Message 200 still has the other, so the row
    // and the file have to stay.
    CORVString in("100");
    domain::PurgeInboundMessages(in, Conn());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM InboundMessages"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SRKeywordResults"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments"), 1);
    EXPECT_TRUE(Exists(file));

    // Now the last link goes, and the attachment with it, although it was stored as inbound and is
    // released by an outbound message.
    CORVString out("200");
    domain::PurgeOutboundMessages(out, Conn());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments"), 0);
    EXPECT_FALSE(Exists(file));
}

TEST_P(Purge, QuarantinedFileGoesFromTheQuarantineFolder) {
    Exec("INSERT INTO StandardResponses (StandardResponseID,Subject,IsDeleted) VALUES (5,'s',1)");
    Exec("INSERT INTO StdResponseAttachments (AttachmentID,StandardResponseID) VALUES (1,5)");
    Exec("INSERT INTO StdResponseFavorites (StandardResponseID,AgentID) VALUES (5,2)");
    Exec("INSERT INTO StandardResponseUsage (StandardResponseID,AgentID) VALUES (5,2)");
    // Scan state 4 marks the file as quarantined, and the fixture puts it in the matching folder.
    // IsInbound is 0, so choosing the folder by direction alone would look in "out" and leave this
    // file behind.
    const std::string file = Attachment(1, false, 4, "quarantine");
    CORVString ids("5");
    domain::PurgeStandardResponses(ids, Conn());
    EXPECT_FALSE(Exists(file));
    for (const char* table : {"StandardResponses", "StdResponseAttachments", "Attachments",
                              "StdResponseFavorites", "StandardResponseUsage"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

// Every way an attachment loses its last link deletes it alike: its own file, from the
// quarantine folder when quarantined, and only once the row's deletion is committed.
TEST_P(Purge, UnlinkedAttachmentGoesOneWay) {
    // An agent's unsaved message with a quarantined attachment: its file is in the quarantine
    // folder; the outbound folder's file of the same name is another attachment's.
    Exec(
        "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,AgentID,Subject,IsDeleted) "
        "VALUES (300,0,2,'draft',3)");
    const std::string quarantined = Attachment(6, false, 4, "quarantine");
    // The decoy has the same name, a6.bin, in the outbound folder. Deleting by name in the wrong
    // folder would remove it and leave the quarantined file.
    const std::string sameName = m_dir + "/out/a6.bin";
    std::ofstream(sameName) << "another's";
    Exec("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (6,300)");
    const int32_t agents[] = {2};
    // This path starts from agent ids, not message ids: agent 2's message with IsDeleted 3 is
    // dropped, and its attachment must go by the same rules as in a purge.
    domain::ReleaseAgentsTickets(Conn(), agents);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=6"), 0);
    EXPECT_FALSE(Exists(quarantined));
    EXPECT_TRUE(Exists(sameName));

    // A deletion that is rolled back keeps the row and its file.
    Outbound(201, 0, 1);
    const std::string file = Attachment(7, false);
    Exec("INSERT INTO OutboundMessageAttachments (AttachmentID,OutboundMessageID) VALUES (7,201)");
    {
        // The block ends without a Commit, so the destructor rolls the purge back.
        CDbTransaction undone(Conn());
        CORVString ids("201");
        domain::PurgeOutboundMessages(ids, Conn());
        EXPECT_TRUE(Exists(file)) << "the file waits for the commit";
    }
    // The row is back after the rollback and its file was not touched, so the attachment is still
    // complete.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=7"), 1);
    EXPECT_TRUE(Exists(file));
    {
        // The same purge again, this time committed; now the row and the file both go.
        CDbTransaction done(Conn());
        CORVString ids("201");
        domain::PurgeOutboundMessages(ids, Conn());
        done.Commit();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Attachments WHERE AttachmentID=7"), 0);
    EXPECT_FALSE(Exists(file));
}

TEST_P(Purge, ListsAreReadAsIntegersInBatchesOf25) {
    // 26 ids are one more than a batch holds, so the purge has to go round twice.
    std::string list;
    for (int id = 1; id <= 26; ++id) {
        Outbound(id, 0, 1);
        list += (id > 1 ? "," : "") + std::to_string(id);
    }
    // Message 27 is not in the list and acts as the witness: a condition that matched too much
    // would delete it as well.
    Outbound(27, 0, 1);
    // Items that are no numbers match nothing and cannot change the statement.
    CORVString ids(list + ",1) OR (1=1,x");
    // Split at commas, the tail gives the items "1) OR (1=1" and "x". Had that text reached the
    // statement, the condition would hold for message 27 too and the count would be 0.
    domain::PurgeOutboundMessages(ids, Conn());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages"), 1);

    CORVString empty("");
    // An empty list must delete nothing and must not fail on an empty id condition.
    domain::PurgeOutboundMessages(empty, Conn());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutboundMessages"), 1);

    CORVString again("3,4");
    std::vector<int> batch;
    // NextIdBatch uses up the string it is given: the first call takes 3 and 4, the second finds
    // nothing left and returns false. That is what ends a loop over batches, and why a list has to
    // be built anew to be read again.
    ASSERT_TRUE(domain::NextIdBatch(again, batch));
    EXPECT_FALSE(domain::NextIdBatch(again, batch));
    std::vector<int> all;
    CORVString many(list);
    std::vector<size_t> sizes;
    while (domain::NextIdBatch(many, batch)) sizes.push_back(batch.size());
    // The 26 ids come out as one full batch of 25 and a remainder of 1.
    EXPECT_EQ(sizes, (std::vector<size_t>{25, 1}));
}

TEST_P(Purge, ContactLeavesNoLinksButTheTicketTextStays) {
    Ticket(10, 0);
    Exec("UPDATE Tickets SET Contacts='Ann' WHERE TicketID=10");
    Exec("INSERT INTO Contacts (ContactID,Name,IsDeleted) VALUES (1,'Ann',1)");
    Exec("INSERT INTO Contacts (ContactID,Name,IsDeleted) VALUES (2,'Bob',0)");
    // Contact 1 gets one row in each table that refers to a contact by id. Message 5 itself does
    // not exist; the link row alone is enough to be purged.
    for (const char* sql :
         {"INSERT INTO TicketContacts (TicketID,ContactID) VALUES (10,1)",
          "INSERT INTO ContactNotes (ContactID,AgentID,Note) VALUES (1,2,'n')",
          "INSERT INTO PersonalData (ContactID,AgentID,PersonalDataTypeID,DataValue) VALUES "
          "(1,0,1,'a@b')",
          "INSERT INTO OutboundMessageContacts (OutboundMessageID,ContactID) VALUES (5,1)"})
        Exec(sql);
    CORVString ids("1");
    domain::PurgeContacts(ids, Conn());
    for (const char* table :
         {"TicketContacts", "ContactNotes", "PersonalData", "OutboundMessageContacts"})
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    // Bob was not in the list and stays.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Contacts"), 1);
    // The ticket's Contacts column holds plain text, not a link, so the name remains readable
    // after the contact is gone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets WHERE Contacts='Ann'"), 1);
}

// Value-parameterized tests need this instantiation to run.
TRASH_BACKENDS(Purge);

}  // namespace
