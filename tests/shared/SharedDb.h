// A help-desk database with the whole catalogue (built-in rows included) for the tests of the
// shared functions, on SQLite and, when ORV_TEST_PG is set, PostgreSQL; plus small helpers to
// seed rows and read values back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/records/Schema.h"
#include "tests/support/TestDb.h"

namespace shared_test {

class SharedDbTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG not set";
        m_db = std::make_unique<CTestDb>(GetParam());
        CreateSchema(m_db->Query());
    }
    void TearDown() override { m_db.reset(); }

    CODBCQuery& Q() { return m_db->Query(); }
    CODBCConn& Conn() { return m_db->Conn(); }

    // Runs a statement with its values written into the text (the tests' own constants only).
    void Exec(const std::string& sql) { m_db->Exec(sql.c_str()); }
    // Inserts a row and returns its identity.
    int Insert(const std::string& sql) {
        Exec(sql);
        return Q().GetLastInsertID();
    }
    // The first column of the first row as an integer; -1 without a row.
    int Int(const std::string& sql) {
        int32_t value = -1;
        Q().Initialize(1, 0);
        Q().BindCol(value);
        Q().Execute(sql.c_str());
        if (Q().Fetch() != 0) return -1;
        return value;
    }
    // The first column of the first row as text; "<none>" without a row, "<null>" for NULL.
    std::string Text(const std::string& sql) {
        char buffer[1024] = {};
        SQLLEN indicator = 0;
        Q().Initialize(1, 0);
        Q().BindCol(buffer, sizeof(buffer), &indicator);
        Q().Execute(sql.c_str());
        if (Q().Fetch() != 0) return "<none>";
        if (indicator == SQL_NULL_DATA) return "<null>";
        return buffer;
    }

    int NewAgent(const std::string& login) {
        return Insert("INSERT INTO Agents (LoginName, Name, IsEnabled) VALUES ('" + login + "', '" +
                      login + "', 1)");
    }

    std::unique_ptr<CTestDb> m_db;
};

inline std::string KindName(const ::testing::TestParamInfo<CTestDb::Kind>& info) {
    return CTestDb::KindName(info.param);
}

}  // namespace shared_test

#define SHARED_DB_SUITE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite,                                                    \
                             ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
                             shared_test::KindName)
