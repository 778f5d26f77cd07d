// An archive written by the version that held each char(N) column of a record in N + 1 bytes
// (commit b0c3612): the closed ticket 1 with its inbound and outbound message 1, in Cyrillic, CJK,
// emoji and typographic marks that fitted those bytes. Archives of that version must go on
// reading as they were written.
#include <list>
#include <string>

#include "ArchiveFixture.h"
#include "archive/ArchivedMessages.h"
#include "db/records/Records.h"
#include "tests/support/TestDb.h"

using namespace archive_test;

namespace {

TEST(EarlierVersionArchive, MessagesReadWithTheirTicketAsWritten) {
    TempDir dir;
    const std::string path = dir / "ARC20240506.ARC";
    WriteBytes(path, ReadBytes(ORV_SOURCE_DIR "/tests/archive/fixtures/unicode-v5.1.ARC"));
    CTestDb db;
    db.Exec("CREATE TABLE Archives (ArchiveID INTEGER PRIMARY KEY, ArcFilePath VARCHAR(255))");
    db.Exec(("INSERT INTO Archives (ArchiveID,ArcFilePath) VALUES (7,'" + path + "')").c_str());
    const std::string subject = "Счёт №42 — не пришёл «вовремя»";

    TInboundMessages in;
    in.m_InboundMessageID = 1;
    TTickets ticket;
    std::list<TAttachments> attachments;
    ASSERT_EQ(LoadArchivedInboundMessage(db.Query(), 7, &in, &ticket, &attachments, nullptr),
              ARC_OK);
    EXPECT_EQ(std::string(in.m_Subject), subject);
    EXPECT_EQ(std::string(in.m_EmailFromName), "Ольга Иванова");
    EXPECT_EQ(std::string(in.m_Body.c_str()),
              "Тело: " + subject + "\nВторая строка 🙂");
    EXPECT_EQ(ticket.m_TicketID, 1);
    EXPECT_EQ(std::string(ticket.m_Subject), subject);
    EXPECT_EQ(std::string(ticket.m_Contacts), "Ольга Иванова");
    EXPECT_TRUE(attachments.empty());

    TOutboundMessages out;
    out.m_OutboundMessageID = 1;
    TTickets outTicket;
    ASSERT_EQ(LoadArchivedOutboundMessage(db.Query(), 7, &out, &outTicket, &attachments, nullptr),
              ARC_OK);
    EXPECT_EQ(std::string(out.m_Subject), "Re: " + subject);
    EXPECT_EQ(std::string(out.m_Body.c_str()), "Ответ 回答 ✅");
    EXPECT_EQ(outTicket.m_TicketID, 1);
}

}  // namespace
