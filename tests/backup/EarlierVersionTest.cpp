// A backup written by the version that held each char(N) column of a record in N + 1 bytes
// (commit b0c3612): groups, an agent, a contact, tickets, messages and a note in Cyrillic, Greek,
// CJK, emoji and typographic marks that fitted those bytes. Files of that version must go on
// restoring, with every text as it was written, into either database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/BackupDriver.h"
#include "db/Statement.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

// ORV_SOURCE_DIR is joined to the rest of the path as adjacent literals, so the build has to
// define it as a quoted string.
const char* const kFixture = ORV_SOURCE_DIR "/tests/backup/fixtures/unicode-v5.1.BAK";

// The rows the fixture's writer added, newest last; a built-in row of the same table comes first.
const CStatement<std::string()> kGroups{"EarlierVersion.Groups",
                                        "SELECT GroupName FROM Groups ORDER BY GroupID"};
// Columns() ties the members in the order of the SELECT list below. All four are strings, so
// swapping two would still compile and would show only as a failed comparison.
struct AgentText {
    std::string login, name, prefix, domain;
    auto Columns() { return std::tie(login, name, prefix, domain); }
};
// The order by key matters: the test takes the last row, which is the fixture's agent only while
// the rows come in ascending AgentID.
const CStatement<AgentText()> kAgents{
    "EarlierVersion.Agents",
    "SELECT LoginName,Name,ReplyQuotedPrefix,NTDomain FROM Agents ORDER BY AgentID"};
struct ContactText {
    std::string name, company, city, country;
    auto Columns() { return std::tie(name, company, city, country); }
};
const CStatement<ContactText()> kContacts{
    "EarlierVersion.Contacts",
    "SELECT Name,CompanyName,City,Country FROM Contacts ORDER BY ContactID"};
struct TicketText {
    std::string subject, contacts;
    auto Columns() { return std::tie(subject, contacts); }
};
// Tickets are compared with kSubjects by position, so they must come in the order they were
// written.
const CStatement<TicketText()> kTickets{"EarlierVersion.Tickets",
                                        "SELECT Subject,Contacts FROM Tickets ORDER BY TicketID"};
struct InboundText {
    std::string subject, fromName, body;
    auto Columns() { return std::tie(subject, fromName, body); }
};
const CStatement<InboundText()> kInbound{
    "EarlierVersion.Inbound",
    "SELECT Subject,EmailFromName,Body FROM InboundMessages ORDER BY InboundMessageID"};
struct OutboundText {
    std::string subject, body;
    auto Columns() { return std::tie(subject, body); }
};
const CStatement<OutboundText()> kOutbound{
    "EarlierVersion.Outbound",
    "SELECT Subject,Body FROM OutboundMessages ORDER BY OutboundMessageID"};
const CStatement<std::string()> kNotes{"EarlierVersion.Notes",
                                       "SELECT Note FROM TicketNotes ORDER BY TicketNoteID"};
// The two MAX subqueries pick the same agent and group that the test reads as the last rows of
// kAgents and kGroups. A count of 1 means the link between them came back once; 0 would mean it
// was lost or points at other keys.
const CStatement<int32_t()> kMembership{
    "EarlierVersion.Membership",
    "SELECT COUNT(*) FROM AgentGroupings WHERE AgentID=(SELECT MAX(AgentID) FROM Agents) AND "
    "GroupID=(SELECT MAX(GroupID) FROM Groups)"};

// Element i belongs to ticket i, inbound message i and outbound message i alike. The inbound
// bodies and outbound subjects are built from it too, so a change here changes four expectations.
const char* const kSubjects[] = {"Счёт №42 — не пришёл «вовремя»", "请帮我重置密码 🙏",
                                 "Ελληνικά: €100 “refund” ‘now’"};

class EarlierVersion : public ::testing::TestWithParam<CTestDb::Kind> {};

// The skip stands in the test body, before anything is created, because this fixture has no SetUp
// of its own.
TEST_P(EarlierVersion, BackupRestoresEveryTextAsWritten) {
    if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
        GTEST_SKIP() << "ORV_TEST_PG is not set";
    Scratch scratch;
    const std::string file = scratch / "ORV20240506.BAK";
    // The restore gets a copy in the scratch folder, so the fixture in the source tree is only
    // read.
    WriteFile(file, ReadFile(kFixture));
    // Populate is not called, so no demo tickets or messages mix with the three expected below.
    Installation target(GetParam());
    const MaintReport_t r = RestoreBackupFile(target.Q(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;
    // An exact count for this one fixture; a new fixture needs a new number. The outcome alone
    // would not do, since a restore may leave out a refused queue row and still answer kMaintOk.
    EXPECT_EQ(r.rows, 363);
    CODBCConn& db = target.db.Conn();

    EXPECT_EQ(kGroups.All(db).back(), "Отдел поддержки №2");
    const AgentText agent = kAgents.All(db).back();
    EXPECT_EQ(agent.login, "olga");
    EXPECT_EQ(agent.name, "Ольга Петровна Смирнова 王小明 🎧");
    EXPECT_EQ(agent.prefix, "»");
    EXPECT_EQ(agent.domain, "Домен");
    EXPECT_EQ(kMembership.One(db), 1);
    const ContactText contact = kContacts.All(db).back();
    EXPECT_EQ(contact.name, "Ольга Иванова");
    EXPECT_EQ(contact.company, "ООО «Ромашка»");
    EXPECT_EQ(contact.city, "Αθήνα");
    EXPECT_EQ(contact.country, "中国");

    const std::vector<TicketText> tickets = kTickets.All(db);
    const std::vector<InboundText> inbound = kInbound.All(db);
    const std::vector<OutboundText> outbound = kOutbound.All(db);
    // These sizes are asserted, not just expected, because the loop indexes all three vectors up
    // to 2.
    ASSERT_EQ(tickets.size(), 3u);
    ASSERT_EQ(inbound.size(), 3u);
    ASSERT_EQ(outbound.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string subject = kSubjects[i];
        EXPECT_EQ(tickets[i].subject, subject);
        EXPECT_EQ(tickets[i].contacts, "Ольга Иванова");
        EXPECT_EQ(inbound[i].subject, subject);
        EXPECT_EQ(inbound[i].fromName, "Ольга Иванова");
        // The line break inside the body is part of the check: for i = 0 the text is the prefix,
        // the first subject, a newline and the second line.
        EXPECT_EQ(inbound[i].body, "Тело: " + subject + "\nВторая строка 🙂");
        EXPECT_EQ(outbound[i].subject, "Re: " + subject);
        EXPECT_EQ(outbound[i].body, "Ответ 回答 ✅");
    }
    // Comparing the whole vector also proves that there is exactly one note.
    EXPECT_EQ(kNotes.All(db), std::vector<std::string>{"Заметка: звонил 📞"});
}

INSTANTIATE_TEST_SUITE_P(Databases, EarlierVersion,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const auto& info) { return CTestDb::KindName(info.param); });

}  // namespace
}  // namespace backup_test
