// Archived rows: each kind is written in the archive's column order and must land in the
// record's fields by name, with renumbered keys translated and short records refused.
#include <cstring>

#include "ArchiveFixture.h"
#include "ArchiveRowWriters.h"
#include "archive/ArchiveRows.h"
#include "db/records/Records.h"

using namespace archive_test;

TEST(ArchiveRows, InboundMessageFieldsLandByNameAndAgentsAreRenumbered) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 11, [](CArchiveFile& f) { WriteInbound(f, {}); });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    f.AddIDMapping(ARC_TABLE_AGENTS, 7, 70);
    f.AddIDMapping(ARC_TABLE_TICKETS, 500, 501);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES), ARC_OK);
    TInboundMessages m;
    m.m_InboundMessageID = 11;
    ASSERT_EQ(ReadInboundMessageRow(&f, &m), ARC_OK);
    EXPECT_EQ(m.m_InboundMessageID, 11);
    EXPECT_EQ(m.m_TicketID, 501);
    EXPECT_STREQ(m.m_EmailFrom, "from@example.org");
    EXPECT_STREQ(m.m_EmailFromName, "Zoë Sender");
    EXPECT_STREQ(m.m_EmailPrimaryTo, "desk@example.org");
    EXPECT_EQ(m.m_EmailDateTime.year, 2013);
    EXPECT_EQ(m.m_EmailDateTimeLen, 16);
    EXPECT_STREQ(m.m_Subject, "Printer on fire");
    EXPECT_STREQ(m.m_MediaType, "text");
    EXPECT_STREQ(m.m_MediaSubType, "html");
    EXPECT_EQ(m.m_IsDeleted, 1);
    EXPECT_EQ(m.m_DeletedBy, 70);
    EXPECT_EQ(m.m_DeletedTimeLen, SQL_NULL_DATA);
    EXPECT_EQ(m.m_RoutingRuleID, 7) << "routing rules have no mapping";
    EXPECT_EQ(m.m_MessageSourceID, 4);
    EXPECT_EQ(m.m_VirusScanStateID, 2);
    EXPECT_EQ(m.m_ReplyToMsgID, 99);
    EXPECT_EQ(m.m_ReplyToIDIsInbound, 1);
    EXPECT_STREQ(m.m_VirusName, "");
    EXPECT_STREQ(m.m_Body.c_str(), "<p>Body</p>");
    EXPECT_STREQ(m.m_PopHeaders.c_str(), "X-Header: 1");
    EXPECT_STREQ(m.m_EmailTo.c_str(), "a@example.org, b@example.org");
    EXPECT_STREQ(m.m_EmailCc.c_str(), "");
    EXPECT_STREQ(m.m_EmailReplyTo.c_str(), "reply@example.org");
    EXPECT_EQ(m.m_ContactID, 21);
    EXPECT_EQ(m.m_PriorityID, 2);
    EXPECT_EQ(m.m_ArchiveID, 3);
    EXPECT_EQ(m.m_DateReceived.day, 9);
    EXPECT_EQ(m.m_OriginalTicketBoxID, 26);
    EXPECT_EQ(m.m_OriginalOwnerID, 70);
    EXPECT_EQ(m.m_OriginalTicketCategoryID, 5);
    EXPECT_EQ(m.m_ReadReceipt, 1);
    EXPECT_STREQ(m.m_ReadReceiptTo, "receipt@example.org");
    EXPECT_EQ(f.Cursor(), f.DecompressedLength());
}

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
    TInboundMessages m;
    m.m_ContactID = -5;
    m.m_PopHeaders.Set("untouched");
    EXPECT_EQ(ReadInboundMessageRow(&f, &m), ARC_PAST_RECORD);
    EXPECT_STREQ(m.m_Body.c_str(), "<p>Body</p>");
    EXPECT_STREQ(m.m_PopHeaders.c_str(), "untouched");
    EXPECT_EQ(m.m_ContactID, -5);
}

// Files before 0x02000007 end an outbound record after OriginalTicketBoxID.
TEST(ArchiveRows, OutboundMessageFieldsFollowTheFileVersion) {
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
        auto bytes = ReadBytes(path);
        PutU32(bytes, 4, uint32_t(c.version));
        WriteBytes(path, bytes);

        CArchiveFile f(nullptr);
        ASSERT_EQ(f.Open(path, true), ARC_OK);
        f.AddIDMapping(ARC_TABLE_SIGNATURES, 12, 120);
        ASSERT_EQ(LoadRecord(f, ARC_TABLE_OUTBOUNDMESSAGES), ARC_OK);
        TOutboundMessages m;
        m.m_TicketCategoryID = -1;
        m.m_DeliveryConfirmation = 9;
        ASSERT_EQ(ReadOutboundMessageRow(&f, &m), ARC_OK) << std::hex << c.version;
        EXPECT_EQ(m.m_TicketID, 500);
        EXPECT_STREQ(m.m_EmailFrom, "desk@example.org");
        EXPECT_STREQ(m.m_EmailPrimaryTo, "customer@example.org");
        EXPECT_STREQ(m.m_Subject, "Re: Printer on fire");
        EXPECT_EQ(m.m_DeletedBy, 6);
        EXPECT_EQ(m.m_AgentID, 7);
        EXPECT_EQ(m.m_OutboundMessageTypeID, 2);
        EXPECT_EQ(m.m_OutboundMessageStateID, 3);
        EXPECT_STREQ(m.m_Body.c_str(), "Answer");
        EXPECT_STREQ(m.m_EmailBcc.c_str(), "bcc@example.org");
        EXPECT_EQ(m.m_TicketBoxHeaderID, 25);
        EXPECT_EQ(m.m_TicketBoxFooterID, 24);
        EXPECT_EQ(m.m_SignatureID, 120);
        EXPECT_EQ(m.m_OriginalTicketBoxID, 26);
        EXPECT_EQ(m.m_TicketCategoryID, c.full ? 4 : -1);
        EXPECT_EQ(m.m_DraftCloseTicket, c.full ? 1 : 0);
        EXPECT_EQ(m.m_DeliveryConfirmation, c.full ? 1 : 9);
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
            WriteAttachment(f, {});
            f.WriteBlob("data", 4);
        });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    f.AddIDMapping(ARC_TABLE_TICKETBOXES, 2, 20);
    f.AddIDMapping(ARC_TABLE_AGENTS, 3, 30);

    ASSERT_EQ(LoadRecord(f, ARC_TABLE_TICKETS), ARC_OK);
    TTickets t;
    ASSERT_EQ(ReadTicketRow(&f, &t), ARC_OK);
    EXPECT_EQ(t.m_TicketStateID, 1);
    EXPECT_EQ(t.m_TicketBoxID, 20);
    EXPECT_EQ(t.m_OwnerID, 30);
    EXPECT_STREQ(t.m_Subject, "Printer on fire");
    EXPECT_STREQ(t.m_Contacts, "Zoë Sender");
    EXPECT_EQ(t.m_PriorityID, 2);
    EXPECT_EQ(t.m_DateCreated.year, 2013);
    EXPECT_EQ(t.m_OpenTimestampLen, SQL_NULL_DATA);
    EXPECT_EQ(t.m_OpenMins, 45);
    EXPECT_EQ(t.m_AutoReplied, 1);
    EXPECT_EQ(t.m_AgeAlerted, 0);
    EXPECT_EQ(t.m_IsDeleted, 2);
    EXPECT_EQ(t.m_DeletedBy, 30);
    EXPECT_EQ(t.m_LockedBy, 4);
    EXPECT_EQ(t.m_UseTickler, 1);
    EXPECT_EQ(t.m_TicklerDateToReopen.month, 12);
    EXPECT_EQ(t.m_FolderID, 8);
    EXPECT_EQ(t.m_TicketCategoryID, 9);
    EXPECT_EQ(t.m_LockedTime.hour, 23);
    EXPECT_EQ(f.Cursor(), f.DecompressedLength());

    ASSERT_EQ(LoadRecord(f, ARC_TABLE_ATTACHMENTS), ARC_OK);
    TAttachments a;
    ASSERT_EQ(ReadAttachmentRow(&f, &a), ARC_OK);
    EXPECT_STREQ(a.m_AttachmentLocation, "2013\\5\\9\\report.pdf");
    EXPECT_EQ(a.m_FileSize, 4);
    EXPECT_EQ(a.m_VirusScanStateID, 2);
    EXPECT_STREQ(a.m_VirusName, "");
    EXPECT_STREQ(a.m_MediaType, "application");
    EXPECT_STREQ(a.m_MediaSubType, "pdf");
    EXPECT_STREQ(a.m_ContentDisposition, "attachment");
    EXPECT_STREQ(a.m_FileName, "report.pdf");
    EXPECT_STREQ(a.m_ContentID, "cid-40");
    EXPECT_EQ(a.m_IsInbound, 1);
    int count = 0;
    ASSERT_EQ(f.ReadLong(&count), ARC_OK) << "the embedded file follows the row";
    EXPECT_EQ(count, 4);
}
