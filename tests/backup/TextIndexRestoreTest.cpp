// A whole restore on SQLite builds the text indexes once from the restored tables instead of
// keeping them row by row: afterwards they hold exactly the restored rows (none of the rows the
// restore replaced), a word found through them is found in the same rows as with LIKE, and later
// changes are kept again.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "backup/BackupDriver.h"
#include "db/ODBCQuery.h"
#include "tests/backup/BackupWorld.h"

namespace backup_test {
namespace {

struct IndexedColumn {
    const char* table;
    const char* key;
    const char* column;
};
const IndexedColumn kColumns[] = {
    {"Tickets", "TicketID", "Subject"},
    {"InboundMessages", "InboundMessageID", "Body"},
    {"OutboundMessages", "OutboundMessageID", "Body"},
    {"Contacts", "ContactID", "Name"},
    {"PersonalData", "PersonalDataID", "DataValue"},
};

// Rows whose column holds word by LIKE, through the index, and by both: alike when the index
// holds what its table holds.
void ExpectIndexFindsWhatLikeFinds(Installation& world, const IndexedColumn& c,
                                   const std::string& word) {
    const std::string like = std::string(c.column) + " LIKE '%" + word + "%'";
    // The match names the column: the index of a table holds all its searched columns.
    const std::string indexed = std::string(c.key) + " IN (SELECT rowid FROM " + c.table +
                                "Text WHERE " + c.table + "Text MATCH '" + c.column + " : \"" +
                                word + "\"')";
    const std::string from = std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE ";
    const int byLike = world.Count(from + like);
    EXPECT_EQ(world.Count(from + indexed), byLike) << c.table << " " << word;
    EXPECT_EQ(world.Count(from + like + " AND " + indexed), byLike) << c.table << " " << word;
}

// Words the column holds: four characters from each of a few of its values.
std::vector<std::string> WordsOf(Installation& world, const IndexedColumn& c) {
    char value[512] = {};
    SQLLEN length = 0;
    CODBCQuery& q = world.Q();
    q.Initialize(1, 0);
    q.BindCol(value, sizeof value, &length);
    q.Execute((std::string("SELECT ") + c.column + " FROM " + c.table + " WHERE " + c.column +
               " IS NOT NULL ORDER BY " + c.key)
                  .c_str());
    std::vector<std::string> words;
    for (int row = 0; q.Fetch() == 0 && words.size() < 4; ++row) {
        const std::string text(length > 0 ? value : "");
        if (row % 3) continue;
        // The first run of four letters or digits (LIKE folds the case of ASCII only).
        for (size_t at = 0, run = 0; at < text.size(); ++at) {
            run = std::isalnum(static_cast<unsigned char>(text[at])) ? run + 1 : 0;
            if (run == 4) {
                words.push_back(text.substr(at - 3, 4));
                break;
            }
        }
    }
    q.Initialize(1, 0);
    return words;
}

TEST(TextIndexRestore, IndexesHoldExactlyTheRestoredRowsAndFollowLaterChanges) {
    Scratch scratch;
    const std::string file = scratch / "full.BAK";
    {
        Installation source(CTestDb::Kind::SQLite);
        source.Populate(60);
        source.Exec("INSERT INTO Tickets (Subject) VALUES ('restored kestrel')");
        ASSERT_EQ(WriteBackup(source.db.Conn(), file, nullptr).outcome, kMaintOk);
    }
    Installation target(CTestDb::Kind::SQLite);
    // Rows the restore replaces: the index must forget them.
    target.Exec("INSERT INTO Tickets (Subject) VALUES ('replaced wombat')");
    target.Exec("INSERT INTO Contacts (Name) VALUES ('replaced wombat')");
    const MaintReport_t r = RestoreBackupFile(target.Q(), file, false, nullptr);
    ASSERT_EQ(r.outcome, kMaintOk) << r.detail;

    for (const IndexedColumn& c : kColumns) {
        // The index's own check compares it with its table, row by row.
        EXPECT_NO_THROW(target.db.ExecRaw(std::string("INSERT INTO ") + c.table + "Text (" +
                                          c.table + "Text, rank) VALUES ('integrity-check', 1)"))
            << c.table;
        const std::vector<std::string> words = WordsOf(target, c);
        EXPECT_FALSE(words.empty()) << c.table;
        for (const std::string& word : words) ExpectIndexFindsWhatLikeFinds(target, c, word);
        ExpectIndexFindsWhatLikeFinds(target, c, "wombat");
    }
    ExpectIndexFindsWhatLikeFinds(target, kColumns[0], "kestrel");
    EXPECT_EQ(target.Count("SELECT COUNT(*) FROM Tickets WHERE Subject LIKE '%kestrel%'"), 1);

    // The triggers are back: added, changed and removed rows are found as LIKE finds them.
    target.Exec("INSERT INTO Tickets (Subject) VALUES ('later ocelot')");
    target.Exec("UPDATE Tickets SET Subject='later margay' WHERE Subject='restored kestrel'");
    for (const char* word : {"ocelot", "margay", "kestrel"})
        ExpectIndexFindsWhatLikeFinds(target, kColumns[0], word);
    EXPECT_EQ(target.Count("SELECT COUNT(*) FROM TicketsText WHERE TicketsText MATCH 'margay'"), 1);
}

}  // namespace
}  // namespace backup_test
