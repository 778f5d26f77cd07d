// A fresh database with the whole catalogue for the record tests: a SQLite file in a temporary
// folder (with the extension whose collation its text columns name), or (when ORV_TEST_PG is set) a
// schema of its own in the test PostgreSQL database.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "db/OdbcHandle.h"
#include "db/records/Schema.h"

enum class TestBackend { SQLite, PostgreSQL };

inline const char* BackendName(TestBackend b) {
    return b == TestBackend::SQLite ? "SQLite" : "PostgreSQL";
}

class RecordDb {
public:
    // Returns false (and fills why) when the backend is not available here.
    bool Open(TestBackend backend, std::string& why) {
        static int counter = 0;
        ++counter;
        m_backend = backend;
        if (backend == TestBackend::SQLite) {
            m_dir = std::filesystem::temp_directory_path() /
                    ("orv-records-" + std::to_string(getpid()) + "-" + std::to_string(counter));
            std::filesystem::create_directories(m_dir);
            m_conn.Connect(("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" +
                            (m_dir / "test.db").string() +
                            ";Timeout=5000;JournalMode=WAL;LoadExt=" ORV_BINARY_DIR
                            "/sqlext/orvsqlext.so;")
                               .c_str());
        } else {
            const char* pg = std::getenv("ORV_TEST_PG");
            if (!pg || !*pg) {
                why = "ORV_TEST_PG is not set";
                return false;
            }
            m_schema = "rec_" + std::to_string(getpid()) + "_" + std::to_string(counter);
            m_conn.Connect(pg);
            m_query = std::make_unique<CODBCQuery>(m_conn);
            Exec("CREATE SCHEMA " + m_schema);
            Exec("SET search_path TO " + m_schema + ",public");
            // The schema's indexes and statements call the system's own SQL functions; their
            // file runs as it stands, past the statements' translation.
            std::ifstream file(ORV_SOURCE_DIR "/sqlext/pg_functions.sql");
            const std::string functions{std::istreambuf_iterator<char>(file), {}};
            COdbcStmt raw;
            raw.Allocate(m_conn.GetHandle());
            if (!SQL_SUCCEEDED(SQLExecDirect(
                    raw.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(functions.c_str())),
                    SQL_NTS))) {
                ODBCError_t error;
                FillODBCError(error, 513, SQL_HANDLE_STMT, raw.Get());
                throw error;
            }
        }
        if (!m_query) m_query = std::make_unique<CODBCQuery>(m_conn);
        CreateSchema(*m_query);
        return true;
    }

    ~RecordDb() {
        try {
            if (m_backend == TestBackend::PostgreSQL && !m_schema.empty() && m_query)
                Exec("DROP SCHEMA " + m_schema + " CASCADE");
        } catch (...) {
        }
        m_query.reset();
        if (m_conn.IsConnected()) m_conn.Disconnect();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    void Exec(const std::string& sql) {
        m_query->Initialize(1, 0);
        m_query->Execute(sql.c_str());
    }

    // The first column of the first row as an integer (-1 when there is no row).
    int Scalar(const std::string& sql) {
        int32_t v = -1;
        SQLLEN ind = 0;
        m_query->Initialize(1, 0);
        m_query->BindCol(v, &ind);
        m_query->Execute(sql.c_str());
        if (m_query->Fetch() != 0 || ind == SQL_NULL_DATA) return -1;
        return v;
    }

    CODBCQuery& Query() { return *m_query; }
    CODBCConn& Conn() { return m_conn; }
    TestBackend Backend() const { return m_backend; }

private:
    TestBackend m_backend = TestBackend::SQLite;
    CODBCConn m_conn;
    std::unique_ptr<CODBCQuery> m_query;
    std::filesystem::path m_dir;
    std::string m_schema;
};

// Shows a database error that a test did not expect, with the driver's message.
#define ORV_EXPECT_NO_DB_ERROR(statement)                                                          \
    try {                                                                                          \
        statement;                                                                                 \
    } catch (const ODBCError_t& e) {                                                               \
        ADD_FAILURE() << "ODBC error " << e.m_code << " [" << e.m_sqlState << "] " << e.m_message; \
    }

// Fixture for tests that run once per backend.
class RecordDbTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        std::string why;
        try {
            if (!m_db.Open(GetParam(), why)) GTEST_SKIP() << why;
        } catch (const ODBCError_t& e) {
            FAIL() << "cannot create the test database: ODBC error " << e.m_code << " ["
                   << e.m_sqlState << "] " << e.m_message;
        }
    }
    RecordDb m_db;
};
