// Installations for the backup tests: a database with its own configuration and folders, filled
// with demo tickets, a row in every table with every column set, attachments with their files,
// agents, rights and changed settings; and a dump of everything to compare after a restore.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/BackupTables.h"
#include "db/records/RecordCatalogue.h"
#include "tests/support/TestDb.h"

namespace backup_test {

namespace fs = std::filesystem;

std::vector<unsigned char> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

// A folder of its own that outlives the installations of a test (backup files go there).
class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Makes the attachment, backup, archive and log folders of an installation under root and points
// the configuration at them.
void ConfigureFolders(const std::string& root);

class Installation {
public:
    explicit Installation(CTestDb::Kind kind);
    CODBCQuery& Q() { return db.Query(); }
    // Runs a statement in SQL Server's dialect.
    void Exec(const std::string& sql) { db.Exec(sql.c_str()); }
    int Count(const std::string& sql);

    // Demo tickets, every table, attachments with files, agents, rights and settings.
    void Populate(int demoTickets);
    // Two rows in every table with every column set; the second row's dates are NULL.
    void FillEveryTable();
    // An attachment row with its file and a link row; answers the attachment's ID.
    int AddAttachment(const std::string& location, const std::vector<unsigned char>& bytes,
                      bool inbound, bool note, int ownerID);
    std::string AttachmentPath(const std::string& location, bool inbound, bool note) const;

    CTestDb db;
    std::string inbound, outbound, note, backups, archives;
};

// A backup written on one database and restored on another (or the same); the cases skip when
// either is PostgreSQL and no cluster runs.
struct DatabasePair {
    CTestDb::Kind from, to;
};
class AcrossDatabases : public ::testing::TestWithParam<DatabasePair> {
protected:
    void SetUp() override;
};
// Every pair: each database to itself and across them both ways; and the cases' names.
::testing::internal::ParamGenerator<DatabasePair> AllDatabasePairs();
std::string DatabasePairName(const ::testing::TestParamInfo<DatabasePair>& info);

// Every row of every table as text, by table: the key left out where a restore gives new keys,
// ServerParameters row 24 (never restored) left out.
using Dump = std::map<std::string, std::multiset<std::string>>;
Dump DumpDatabase(CODBCQuery& q);
// The bytes of every attachment's file, by attachment ID ("<none>" for a missing file).
std::map<int, std::string> DumpAttachmentFiles(Installation& installation);
// Names the first differences between two dumps, at most a few lines per table.
std::string DescribeDifferences(const Dump& expected, const Dump& actual);

}  // namespace backup_test
