// Archived rows: each kind is written in the archive's column order and must land in the
// row's fields by name, with renumbered keys translated and short records refused.
#include "ArchiveFixture.h"
#include "ArchiveRowWriters.h"
#include "archive/ArchiveRows.h"
#include "db/rows/Rows.h"

using namespace archive_test;

// Builds an archive with one inbound message, reads it back and checks each field against the
// writer's fixture. The record has to be written, finished, reopened and loaded before the row can
// be read, because the reader works on the record held in the file object.
TEST(ArchiveRows, InboundMessageFieldsLandByNameAndAgentsAreRenumbered) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    {
        // The inner scope ends the builder before the same path is opened for reading.
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 11, [](CArchiveFile& f) { WriteInbound(f, {}); });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    // Mappings are kept per table and must be in place before the row is read. Agent 7 becomes 70
    // in DeletedBy and OriginalOwnerID, and ticket 500 becomes 501, while RoutingRuleID also holds
    // 7 and stays 7.
    f.AddIDMapping(ARC_TABLE_AGENTS, 7, 70);
    f.AddIDMapping(ARC_TABLE_TICKETS, 500, 501);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES), ARC_OK);
    InboundMessagesRow m;
    // The caller supplies the message's own id, and reading the fields must leave it as it was.
    m.InboundMessageID = 11;
    ASSERT_EQ(ReadInboundMessageRow(&f, &m), ARC_OK);
    EXPECT_EQ(m.InboundMessageID, 11);
    EXPECT_EQ(m.TicketID, 501);
    EXPECT_EQ(m.EmailFrom, "from@example.org");
    EXPECT_EQ(m.EmailFromName, "Zoë Sender");
    EXPECT_EQ(m.EmailPrimaryTo, "desk@example.org");
    EXPECT_EQ(m.EmailDateTime->year, 2013);
    EXPECT_TRUE(m.EmailDateTime);
    EXPECT_EQ(m.Subject, "Printer on fire");
    EXPECT_EQ(m.MediaType, "text");
    EXPECT_EQ(m.MediaSubType, "html");
    EXPECT_EQ(m.IsDeleted, 1);
    EXPECT_EQ(m.DeletedBy, 70);
    EXPECT_FALSE(m.DeletedTime);
    EXPECT_EQ(m.RoutingRuleID, 7) << "routing rules have no mapping";
    EXPECT_EQ(m.MessageSourceID, 4);
    EXPECT_EQ(m.VirusScanStateID, 2);
    EXPECT_EQ(m.ReplyToMsgID, 99);
    EXPECT_EQ(m.ReplyToIDIsInbound, 1);
    EXPECT_EQ(m.VirusName, "");
    EXPECT_EQ(m.Body, "<p>Body</p>");
    EXPECT_EQ(m.PopHeaders, "X-Header: 1");
    EXPECT_EQ(m.EmailTo, "a@example.org, b@example.org");
    EXPECT_EQ(m.EmailCc, "");
    EXPECT_EQ(m.EmailReplyTo, "reply@example.org");
    EXPECT_EQ(m.ContactID, 21);
    EXPECT_EQ(m.PriorityID, 2);
    EXPECT_EQ(m.ArchiveID, 3);
    EXPECT_EQ(m.DateReceived->day, 9);
    EXPECT_EQ(m.OriginalTicketBoxID, 26);
    EXPECT_EQ(m.OriginalOwnerID, 70);
    EXPECT_EQ(m.OriginalTicketCategoryID, 5);
    EXPECT_EQ(m.ReadReceipt, 1);
    EXPECT_EQ(m.ReadReceiptTo, "receipt@example.org");
    // The cursor at the end of the record shows that the reader took exactly as many bytes as were
    // written. Two neighbouring fields of the wrong width could otherwise go unnoticed.
    EXPECT_EQ(f.Cursor(), f.DecompressedLength());
}

// Fields are filled in archive order as they are read, so an error leaves a row that is partly
// filled: what came before the gap has its archived value, what comes after keeps the caller's.
TEST(ArchiveRows, ShortMessageRecordStopsAtTheFirstMissingField) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    {
        ArchiveBuilder b(path);
        // Everything up to and including Body, then nothing.
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 1, [](CArchiveFile& f) { WriteInbound(f, {}, 18); });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES), ARC_OK);
    InboundMessagesRow m;
    // Both presets differ from what a full record would give (21 and "X-Header: 1"), so a stray
    // write to either field would show.
    m.ContactID = -5;
    m.PopHeaders = "untouched";
    EXPECT_EQ(ReadInboundMessageRow(&f, &m), ARC_PAST_RECORD);
    EXPECT_EQ(m.Body, "<p>Body</p>");
    EXPECT_EQ(m.PopHeaders, "untouched");
    EXPECT_EQ(m.ContactID, -5);
}

// Files before 0x02000007 end an outbound record after OriginalTicketBoxID.
TEST(ArchiveRows, OutboundMessageFieldsFollowTheFileVersion) {
    // The cases lie on both sides of the version boundary, plus the current version. 26 fields end
    // at OriginalTicketBoxID, and the later layout adds six more to make 32.
    struct Case {
        int32_t version;
        int fields;
        bool full;
    } cases[] = {
        {0x02000006, 26, false},
        {0x02000007, 32, true},
        {kArcVersion, 32, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir / "a.arc";
        {
            ArchiveBuilder b(path);
            b.Add(ARC_TABLE_OUTBOUNDMESSAGES, 8,
                  [&](CArchiveFile& f) { WriteOutbound(f, {}, c.fields); });
            b.Finish();
        }
        // The version is a 32-bit value at offset 4 of the file. It is patched after the builder
        // has finished and before the reader opens the file, so the reader picks its layout from
        // the patched number: 0x02000006 goes with a record of 26 fields.
        auto bytes = ReadBytes(path);
        PutU32(bytes, 4, uint32_t(c.version));
        WriteBytes(path, bytes);

        CArchiveFile f(nullptr);
        ASSERT_EQ(f.Open(path, true), ARC_OK);
        f.AddIDMapping(ARC_TABLE_SIGNATURES, 12, 120);
        ASSERT_EQ(LoadRecord(f, ARC_TABLE_OUTBOUNDMESSAGES), ARC_OK);
        OutboundMessagesRow m;
        // These presets tell a field that was skipped from one that was read. With 26 fields they
        // must still be -1 and 9 afterwards; with 32 they become 4 and 1.
        m.TicketCategoryID = -1;
        m.DeliveryConfirmation = 9;
        ASSERT_EQ(ReadOutboundMessageRow(&f, &m), ARC_OK) << std::hex << c.version;
        EXPECT_EQ(m.TicketID, 500);
        EXPECT_EQ(m.EmailFrom, "desk@example.org");
        EXPECT_EQ(m.EmailPrimaryTo, "customer@example.org");
        EXPECT_EQ(m.Subject, "Re: Printer on fire");
        EXPECT_EQ(m.DeletedBy, 6);
        EXPECT_EQ(m.AgentID, 7);
        EXPECT_EQ(m.OutboundMessageTypeID, 2);
        EXPECT_EQ(m.OutboundMessageStateID, 3);
        EXPECT_EQ(m.Body, "Answer");
        EXPECT_EQ(m.EmailBcc, "bcc@example.org");
        EXPECT_EQ(m.TicketBoxHeaderID, 25);
        EXPECT_EQ(m.TicketBoxFooterID, 24);
        EXPECT_EQ(m.SignatureID, 120);
        EXPECT_EQ(m.OriginalTicketBoxID, 26);
        EXPECT_EQ(m.TicketCategoryID, c.full ? 4 : -1);
        EXPECT_EQ(m.DraftCloseTicket, c.full ? 1 : 0);
        EXPECT_EQ(m.DeliveryConfirmation, c.full ? 1 : 9);
        // Holds for both layouts: the old one must not be read past its 26 fields, nor the new one
        // left with fields unread.
        EXPECT_EQ(f.Cursor(), f.DecompressedLength());
    }
}

TEST(ArchiveRows, TicketAndAttachmentRows) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_TICKETS, 500, [](CArchiveFile& f) { WriteTicket(f, {}); });
        b.Add(ARC_TABLE_ATTACHMENTS, 40, [](CArchiveFile& f) {
            // An attachment record is the row's fields followed directly by the file, stored as a
            // four-byte length and then its bytes.
            WriteAttachment(f, {});
            f.WriteBlob("data", 4);
        });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    // The same number can mean different things in one row: TicketBoxID 2 becomes 20, but
    // PriorityID 2 stays 2. Likewise agent 3 becomes 30 in OwnerID and DeletedBy.
    f.AddIDMapping(ARC_TABLE_TICKETBOXES, 2, 20);
    f.AddIDMapping(ARC_TABLE_AGENTS, 3, 30);

    ASSERT_EQ(LoadRecord(f, ARC_TABLE_TICKETS), ARC_OK);
    TicketsRow t;
    ASSERT_EQ(ReadTicketRow(&f, &t), ARC_OK);
    EXPECT_EQ(t.TicketStateID, 1);
    EXPECT_EQ(t.TicketBoxID, 20);
    EXPECT_EQ(t.OwnerID, 30);
    EXPECT_EQ(t.Subject, "Printer on fire");
    EXPECT_EQ(t.Contacts, "Zoë Sender");
    EXPECT_EQ(t.PriorityID, 2);
    EXPECT_EQ(t.DateCreated->year, 2013);
    EXPECT_FALSE(t.OpenTimestamp);
    EXPECT_EQ(t.OpenMins, 45);
    EXPECT_EQ(t.AutoReplied, 1);
    EXPECT_EQ(t.AgeAlerted, 0);
    // The value 2 must come through as a number; reading the field as a plain yes or no would lose
    // it.
    EXPECT_EQ(t.IsDeleted, 2);
    EXPECT_EQ(t.DeletedBy, 30);
    EXPECT_EQ(t.LockedBy, 4);
    EXPECT_EQ(t.UseTickler, 1);
    EXPECT_EQ(t.TicklerDateToReopen->month, 12);
    EXPECT_EQ(t.FolderID, 8);
    EXPECT_EQ(t.TicketCategoryID, 9);
    EXPECT_EQ(t.LockedTime->hour, 23);
    EXPECT_EQ(f.Cursor(), f.DecompressedLength());

    ASSERT_EQ(LoadRecord(f, ARC_TABLE_ATTACHMENTS), ARC_OK);
    AttachmentsRow a;
    ASSERT_EQ(ReadAttachmentRow(&f, &a), ARC_OK);
    EXPECT_EQ(a.AttachmentLocation, "2013\\5\\9\\report.pdf");
    EXPECT_EQ(a.FileSize, 4);
    EXPECT_EQ(a.VirusScanStateID, 2);
    EXPECT_EQ(a.VirusName, "");
    EXPECT_EQ(a.MediaType, "application");
    EXPECT_EQ(a.MediaSubType, "pdf");
    EXPECT_EQ(a.ContentDisposition, "attachment");
    EXPECT_EQ(a.FileName, "report.pdf");
    EXPECT_EQ(a.ContentID, "cid-40");
    EXPECT_EQ(a.IsInbound, 1);
    int count = 0;
    // Reading the row must stop right before the file, so the next value is the file's length, 4
    // for "data".
    ASSERT_EQ(f.ReadLong(&count), ARC_OK) << "the embedded file follows the row";
    EXPECT_EQ(count, 4);
}
