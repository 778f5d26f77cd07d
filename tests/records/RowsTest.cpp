// The typed rows: a row written whole comes back whole, text in any script kept exactly, a NULL
// time read as no time, and an update writes every column under the row's key only.
#include <gtest/gtest.h>

#include "db/rows/Rows.h"
#include "tests/records/RecordDb.h"

namespace {

// Writes TicketsRow and OutboundMessagesRow through their static Insert, reads them back with
// ById, and for tickets also changes them with Update, on each backend in turn. A test keeps the
// row it filled, stores the key that Insert returns in it, and compares the row read under that
// key field by field. Texts must match byte for byte; times go through Same.
TIMESTAMP_STRUCT At(int day, int hour) {
    TIMESTAMP_STRUCT ts{};
    ts.year = 2026;
    ts.month = 12;
    ts.day = static_cast<SQLUSMALLINT>(day);
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    return ts;
}

// Two empty times are equal and an empty one never equals a set one; the fields are read only when
// both are set. The fraction is not compared, so times that differ by less than a second count as
// the same.
bool Same(const std::optional<TIMESTAMP_STRUCT>& a, const std::optional<TIMESTAMP_STRUCT>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->year == b->year && a->month == b->month && a->day == b->day && a->hour == b->hour &&
           a->minute == b->minute && a->second == b->second;
}

class TypedRows : public RecordDbTest {};

TEST_P(TypedRows, ATicketRowComesBackAsWrittenAndUpdatesAlone) {
    CODBCConn& db = m_db.Conn();
    TicketsRow first;
    first.TicketStateID = 2;
    first.TicketBoxID = 7;
    first.Subject = "Счёт €12 — “срочно”";
    first.DateCreated = At(1, 9);
    first.AutoReplied = true;
    // A value beyond 0 and 1 shows that this column is kept as a number; read as a flag, 3 would
    // be lost.
    first.IsDeleted = 3;
    // Only the subject differs, so an update that reached past the first row's key would show in
    // this row's subject.
    TicketsRow second = first;
    second.Subject = "second";

    first.TicketID = TicketsRow::Insert(db, first);
    second.TicketID = TicketsRow::Insert(db, second);
    ASSERT_GT(first.TicketID, 0);
    ASSERT_NE(first.TicketID, second.TicketID);

    std::optional<TicketsRow> read = TicketsRow::ById(db, first.TicketID);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Subject, first.Subject);
    EXPECT_EQ(read->TicketBoxID, 7);
    EXPECT_TRUE(read->AutoReplied);
    EXPECT_EQ(read->IsDeleted, 3);
    EXPECT_TRUE(Same(read->DateCreated, first.DateCreated));
    EXPECT_FALSE(read->DeletedTime);

    read->Subject = "Закрыт";
    // One time goes from set to empty and the other from empty to set, so the update has to write
    // NULL as well as replace it.
    read->DateCreated.reset();
    read->DeletedTime = At(2, 17);
    read->AutoReplied = false;
    EXPECT_EQ(TicketsRow::Update(db, *read), 1);
    std::optional<TicketsRow> again = TicketsRow::ById(db, first.TicketID);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Subject, "Закрыт");
    EXPECT_FALSE(again->DateCreated);
    EXPECT_TRUE(Same(again->DeletedTime, At(2, 17)));
    EXPECT_FALSE(again->AutoReplied);
    EXPECT_EQ(TicketsRow::ById(db, second.TicketID)->Subject, "second");

    // No row has this key: the update reports 0 rows, and the lookup after it shows that none was
    // inserted instead.
    TicketsRow missing;
    missing.TicketID = second.TicketID + 1000;
    EXPECT_EQ(TicketsRow::Update(db, missing), 0);
    EXPECT_FALSE(TicketsRow::ById(db, missing.TicketID));
}

TEST_P(TypedRows, LongTextsOfAMessageRowAreKeptWhole) {
    CODBCConn& db = m_db.Conn();
    OutboundMessagesRow row;
    row.TicketID = 4;
    row.Subject = "Re: ‘quote’ €";
    // About 449,000 bytes in UTF-8, with characters of one, two and three bytes mixed, so a read
    // in pieces may split a character and must still join up exactly.
    for (int i = 0; i < 20000; ++i) row.Body += "Строка " + std::to_string(i) + " €\n";
    row.EmailTo = "Иван Петров <ivan@example.com>";
    row.OutboundMessageID = OutboundMessagesRow::Insert(db, row);
    std::optional<OutboundMessagesRow> read = OutboundMessagesRow::ById(db, row.OutboundMessageID);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Body, row.Body);
    EXPECT_EQ(read->Subject, row.Subject);
    EXPECT_EQ(read->EmailTo, row.EmailTo);
    EXPECT_EQ(read->EmailCc, "");
}

INSTANTIATE_TEST_SUITE_P(Backends, TypedRows,
                         ::testing::Values(TestBackend::SQLite, TestBackend::PostgreSQL),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
