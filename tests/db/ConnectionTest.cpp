// CODBCConn: configuration errors, the one-time enciphering of a plain "DBLogin", driver
// errors, lost connections, and SQLite writers on several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/Registry.h"
#include "platform/ConfigStore.h"
#include "tests/support/TestDb.h"

namespace {

// Exercises CODBCConn through the settings stored under ORV_PRODUCT_KEY and through the
// ODBCError_t it throws. The configuration tests build a CTestDb, change values such as DBType or
// DBLogin, and only then connect, since the settings are read when Connect runs. One helper turns
// an expected failure into a value to inspect, the other reads the login as it is stored at that
// moment. The later tests cover reconnecting after a disconnect or an ended server session, and
// concurrent writers on SQLite.
ODBCError_t ConnectError() {
    CODBCConn conn;
    try {
        conn.Connect();
    } catch (const ODBCError_t& e) {
        EXPECT_FALSE(conn.IsConnected());
        return e;
    }
    // Reached only when Connect did not throw. The failure is recorded and a default error
    // returned, so the caller's table of cases runs on.
    ADD_FAILURE() << "Connect succeeded";
    return ODBCError_t();
}

std::string ReadLogin() {
    std::string value;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", value);
    return value;
}

TEST(Connection, ConfigurationErrors) {
    CTestDb db;
    // Kept because each pass writes it back: without that, a case that deletes DBLogin would leave
    // the cases after it without a login too.
    const std::string login = ReadLogin();
    struct {
        const char* type;
        bool removeLogin;
        int code;
    } cases[] = {
        {"ORACLE", false, 526},
        {"", false, 526},
        {"SQLITE", true, 514},  // the login is checked before the type
        {"ORACLE", true, 514},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", c.type);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", login.c_str());
        if (c.removeLogin) ConfigStore::DeleteValue(ORV_PRODUCT_KEY, "DBLogin");
        const ODBCError_t e = ConnectError();
        EXPECT_EQ(e.m_code, c.code);
        // A configuration failure carries no driver diagnostics: the state is empty and the native
        // error 0, yet there is still a message.
        EXPECT_STREQ(e.m_sqlState, "");
        EXPECT_EQ(e.m_nativeError, 0);
        EXPECT_NE(std::string(e.m_message), "");
    }
}

TEST(Connection, LowerCaseMssqlIsAcceptedAndPassesTextsThrough) {
    CTestDb db;
    // Only the type is changed; the login stays as it was, so the dialect is seen to follow this
    // setting.
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBType", "mssql");
    CODBCConn conn;
    conn.Connect();
    EXPECT_EQ(conn.GetDatabaseType(), DBTYPE_MSSQL);
    EXPECT_EQ(conn.GetDialect(), SqlDialect::PassThrough);
}

TEST(Connection, PlainLoginIsEncipheredOnceAcrossThreads) {
    CTestDb db;
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DBLogin", db.ConnectionString().c_str());
    // Removed so that the check at the end can tell that connecting wrote the value.
    ConfigStore::DeleteValue(ORV_PRODUCT_KEY, "DbUseWIA");

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Four threads connect while the login may still be plain. If two of them enciphered it in
    // turn, a single Decrypt below would not give the connection string back.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&failures] {
            try {
                CODBCConn conn;
                conn.Connect();
                CODBCQuery q(&conn);
                q.Initialize();
                q.Execute("SELECT 1");
            } catch (...) {
                // An exception that leaves a thread's function ends the process through
                // std::terminate, so failures are counted here and checked after the joins.
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);

    const std::string stored = ReadLogin();
    EXPECT_NE(stored, db.ConnectionString());
    CORVString deciphered(stored);
    deciphered.Decrypt();
    EXPECT_EQ(deciphered.str(), db.ConnectionString()) << "enciphered exactly once";
    // Starts at 7 so that a 0 afterwards must have come from the stored value and not from the
    // variable's own start.
    DWORD useWIA = 7;
    EXPECT_EQ(RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DbUseWIA", useWIA), 0);
    EXPECT_EQ(useWIA, 0u);
    // Later connections read the enciphered form.
    CODBCConn conn;
    conn.Connect();
    EXPECT_TRUE(conn.IsConnected());
}

TEST(Connection, WindowsAccountSettingConnectsAsTheProcess) {
    CTestDb db;
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DbUseWIA", 1);
    CORVString user("dbuser");
    user.Encrypt();
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "RunAsUser", user.c_str());
    CODBCConn conn;
    conn.Connect();
    EXPECT_TRUE(conn.IsConnected());
}

TEST(Connection, DriverFailureGives512WithDiagnostics) {
    CTestDb db;
    CODBCConn conn;
    try {
        // The connection string is passed in directly, so the stored settings play no part.
        // Nothing is expected to listen on port 1, which makes the driver itself report the
        // failure.
        conn.Connect(
            "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=127.0.0.1;Port=1;"
            "Database=none;Uid=none;Pwd=none;");
        FAIL() << "connected to a closed port";
    } catch (const ODBCError_t& e) {
        EXPECT_EQ(e.m_code, 512);
        // An SQLSTATE has five characters; checking the length shows that the driver's state was
        // copied without tying the test to one particular state.
        EXPECT_EQ(std::string(e.m_sqlState).size(), 5u);
        EXPECT_NE(std::string(e.m_message), "");
    }
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_EQ(conn.GetHandle(), nullptr) << "no half-allocated handles";
}

TEST(Connection, StatementOwnsItsConnectionAndReconnectsAfterDisconnect) {
    CTestDb db;
    CODBCQuery own;  // connects from the configuration
    own.Initialize();
    EXPECT_EQ(own.Execute("SELECT 1"), 0);

    // The worker drops its connection after an error; the statement reconnects on Initialize.
    CODBCQuery& q = db.Query();
    q.Initialize();
    q.Execute("SELECT 1");
    db.Conn().Disconnect();
    q.Initialize();
    int32_t one = 0;
    // Bound after Initialize, not before the disconnect: an ODBC statement handle does not outlive
    // its connection, and its bindings go with it.
    q.BindCol(one);
    q.Execute("SELECT 1");
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(one, 1);
}

TEST(Connection, LostServerConnectionIsReportedNotACrash) {
    if (!CTestDb::PgAvailable()) GTEST_SKIP() << "ORV_TEST_PG not set";
    CTestDb db(CTestDb::Kind::PostgreSQL);
    CODBCQuery& q = db.Query();
    int32_t pid = 0;
    q.Initialize();
    q.BindCol(pid);
    q.Execute("SELECT pg_backend_pid()");
    ASSERT_EQ(q.Fetch(), 0);

    // A second connection is needed to end the first one's session; the first has already read its
    // own process id into pid.
    auto other = db.NewConnection();
    CODBCQuery killer(other.get());
    killer.Initialize();
    killer.BindParam(pid);
    killer.Execute("SELECT pg_terminate_backend(?)");

    // Stands outside the try block because it is not expected to notice the loss: the error has to
    // come from Execute, as 513 and not the 512 of a failed connect.
    q.Initialize();
    try {
        q.Execute("SELECT 1");
        FAIL() << "the terminated connection still answered";
    } catch (const ODBCError_t& e) {
        EXPECT_EQ(e.m_code, 513);
        EXPECT_NE(std::string(e.m_message), "");
    }
    // What the worker does next: close, drop the connection, and connect again.
    q.Close();
    db.Conn().Disconnect();
    q.Initialize();
    EXPECT_EQ(q.Execute("SELECT 1"), 0);
}

TEST(Connection, SqliteWritersOnFourThreadsLoseNothing) {
    CTestDb db;
    db.ExecRaw("CREATE TABLE Counter (ID INTEGER PRIMARY KEY, N INTEGER)");
    db.ExecRaw("INSERT INTO Counter (ID, N) VALUES (1, 0)");
    db.ExecRaw("CREATE TABLE Log (ID INTEGER PRIMARY KEY AUTOINCREMENT, T INTEGER)");
    // Four threads of 100 rounds must leave N at 400 and 400 rows in Log. If two threads read the
    // same N, one increment would vanish, and N would end below the number of log rows.
    constexpr int kThreads = 4, kRounds = 100;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                // Each thread has a connection of its own, because a transaction belongs to a
                // connection and a shared one would mix the threads' rounds.
                auto conn = db.NewConnection();
                CODBCQuery q(conn.get());
                int32_t n = 0, thread = t;
                for (int i = 0; i < kRounds; ++i) {
                    // Read-modify-write inside a transaction: a deferred BEGIN would deadlock.
                    CDbTransaction tx(q);
                    q.Initialize();
                    q.BindCol(n);
                    q.Execute("SELECT N FROM Counter WHERE ID = 1");
                    q.Fetch();
                    q.Initialize();
                    int32_t next = n + 1;
                    q.BindParam(next);
                    q.Execute("UPDATE Counter SET N = ? WHERE ID = 1");
                    q.Initialize();
                    q.BindParam(thread);
                    q.Execute("INSERT INTO Log (T) VALUES (?)");
                    // The new count and its log row become permanent together here; an exception
                    // earlier in the round leaves the scope without a commit.
                    tx.Commit();
                }
            } catch (const ODBCError_t& e) {
                ++failures;
                ADD_FAILURE() << e.m_code << " " << e.m_message;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    CODBCQuery& q = db.Query();
    int32_t n = 0, logged = 0;
    q.Initialize();
    q.BindCol(n);
    q.BindCol(logged);
    q.Execute("SELECT N, (SELECT COUNT(*) FROM Log) FROM Counter");
    ASSERT_EQ(q.Fetch(), 0);
    EXPECT_EQ(n, kThreads * kRounds);
    EXPECT_EQ(logged, kThreads * kRounds);
}

}  // namespace
