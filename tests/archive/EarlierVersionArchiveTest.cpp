// An archive written by the version that held each char(N) column of a record in N + 1 bytes
// (commit b0c3612): the closed ticket 1 with its inbound and outbound message 1, in Cyrillic, CJK,
// emoji and typographic marks that fitted those bytes. Archives of that version must go on
// reading as they were written.
#include <list>
#include <string>

#include "ArchiveFixture.h"
#include "archive/ArchivedMessages.h"
#include "db/records/Schema.h"
#include "db/rows/Rows.h"
#include "tests/support/TestDb.h"

using namespace archive_test;

namespace {

TEST(EarlierVersionArchive, MessagesReadWithTheirTicketAsWritten) {
    TempDir dir;
    const std::string path = dir / "ARC20240506.ARC";
    WriteBytes(path, ReadBytes(ORV_SOURCE_DIR "/tests/archive/fixtures/unicode-v5.1.ARC"));
    CTestDb db;
    CreateSchema(db.Query());
    ArchivesRow archive;
    archive.ArcFilePath = path;
    const int archiveID = ArchivesRow::Insert(db.Conn(), archive);
    const std::string subject = "Счёт №42 — не пришёл «вовремя»";

    InboundMessagesRow in;
    in.InboundMessageID = 1;
    TicketsRow ticket;
    std::list<AttachmentsRow> attachments;
    ASSERT_EQ(
        LoadArchivedInboundMessage(db.Query(), archiveID, &in, &ticket, &attachments, nullptr),
        ARC_OK);
    EXPECT_EQ(in.Subject, subject);
    EXPECT_EQ(in.EmailFromName, "Ольга Иванова");
    EXPECT_EQ(in.Body, "Тело: " + subject + "\nВторая строка 🙂");
    EXPECT_EQ(ticket.TicketID, 1);
    EXPECT_EQ(ticket.Subject, subject);
    EXPECT_EQ(ticket.Contacts, "Ольга Иванова");
    EXPECT_TRUE(attachments.empty());

    OutboundMessagesRow out;
    out.OutboundMessageID = 1;
    TicketsRow outTicket;
    ASSERT_EQ(
        LoadArchivedOutboundMessage(db.Query(), archiveID, &out, &outTicket, &attachments, nullptr),
        ARC_OK);
    EXPECT_EQ(out.Subject, "Re: " + subject);
    EXPECT_EQ(out.Body, "Ответ 回答 ✅");
    EXPECT_EQ(outTicket.TicketID, 1);
}

}  // namespace
