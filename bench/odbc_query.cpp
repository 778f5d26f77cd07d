// Primary-key SELECT through CODBCQuery against the same ODBC calls made by hand on the same
// SQLite connection; prints the throughput ratio (the statement class should reach 0.9 of raw).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "db/ODBCQuery.h"

namespace {

// Compares reading one row by primary key through CODBCQuery with the same read written as plain
// ODBC calls. Setup fills a temporary SQLite database and leaves the connection in g_conn, which
// both benchmarks use. RatioReporter keeps the time of each run, and main turns the two times into
// a throughput ratio, then deletes the connection and the folder.
constexpr int kRows = 100000;
CODBCConn* g_conn = nullptr;

void Run(CODBCQuery& q, const char* sql) {
    q.Initialize();
    q.Execute(sql);
}

void Setup(const std::string& folder) {
    g_conn = new CODBCConn();
    const std::string cs =
        "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + folder +
        "/bench.sqlite;Timeout=5000;JournalMode=WAL;";
    g_conn->Connect(cs.c_str());
    CODBCQuery q(g_conn);
    Run(q,
        "CREATE TABLE Items (ItemID INTEGER PRIMARY KEY, Name VARCHAR(50), N INTEGER, "
        "Created TIMESTAMP)");
    // One transaction holds all the inserts; otherwise SQLite would commit each of the 100000 rows
    // by itself, which takes far longer.
    Run(q, "BEGIN TRANSACTION");
    int32_t id = 0, n = 0;
    // Room for the 50 characters of the Name column and the terminating zero.
    char name[51] = {};
    TIMESTAMP_STRUCT ts{2024, 5, 1, 12, 0, 0, 0};
    SQLLEN tsInd = sizeof(ts);
    for (id = 1; id <= kRows; ++id) {
        q.Initialize();
        n = id * 7;
        std::snprintf(name, sizeof(name), "item %d", id);
        q.BindParam(id);
        q.BindParam(name);
        q.BindParam(n);
        q.BindParam(ts, &tsInd);
        q.Execute("INSERT INTO Items (ItemID, Name, N, Created) VALUES (?,?,?,?)");
    }
    Run(q, "COMMIT TRANSACTION");
}

struct Row {
    int32_t id = 0, n = 0;
    char name[51] = {};
    TIMESTAMP_STRUCT created{};
    SQLLEN nameInd = 0, createdInd = 0;
};

const char* const kSelect = "SELECT ItemID, Name, N, Created FROM Items WHERE ItemID=?";

void BM_RawOdbc(benchmark::State& state) {
    COdbcStmt stmt;
    stmt.Allocate(g_conn->GetHandle());
    SQLHSTMT h = stmt.Get();
    // Both benchmarks seed their generator with 1, so they ask for the same sequence of keys.
    std::mt19937 random(1);
    Row row;
    int32_t key = 0;
    for (auto _ : state) {
        key = static_cast<int32_t>(random() % kRows) + 1;
        // Closes the cursor that the last iteration's fetch left open, then drops its column and
        // parameter bindings. Binding is repeated in each iteration because the CODBCQuery loop
        // repeats it too.
        SQLFreeStmt(h, SQL_CLOSE);
        SQLFreeStmt(h, SQL_UNBIND);
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        // ODBC keeps the address of key and reads the value at execution, so key must stay alive
        // and hold its new value by then.
        SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 10, 0, &key, 0, nullptr);
        SQLBindCol(h, 1, SQL_C_LONG, &row.id, 4, nullptr);
        SQLBindCol(h, 2, SQL_C_CHAR, row.name, sizeof(row.name), &row.nameInd);
        SQLBindCol(h, 3, SQL_C_LONG, &row.n, 4, nullptr);
        SQLBindCol(h, 4, SQL_C_TYPE_TIMESTAMP, &row.created, sizeof(row.created), &row.createdInd);
        SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS);
        // Comparing the id catches a fetch that succeeded but left the wrong row in the buffers.
        if (SQLFetch(h) != SQL_SUCCESS || row.id != key) state.SkipWithError("wrong row");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ODBCQuery(benchmark::State& state) {
    CODBCQuery q(g_conn);
    std::mt19937 random(1);
    Row row;
    int32_t key = 0;
    for (auto _ : state) {
        key = static_cast<int32_t>(random() % kRows) + 1;
        q.Initialize();
        q.BindParam(key);
        q.BindCol(row.id);
        q.BindCol(row.name, sizeof(row.name), &row.nameInd);
        q.BindCol(row.n);
        q.BindCol(row.created, &row.createdInd);
        q.Execute(kSelect);
        if (q.Fetch() != 0 || row.id != key) state.SkipWithError("wrong row");
    }
    state.SetItemsProcessed(state.iterations());
}

// MinTime becomes part of the benchmark's name as "/min_time:2.000". main looks the results up
// under that full name, so a change of the time here needs the same change there.
BENCHMARK(BM_RawOdbc)->MinTime(2.0);
BENCHMARK(BM_ODBCQuery)->MinTime(2.0);

// Remembers the time per query of each benchmark so that main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores the real time per iteration in the benchmark's time unit, which is the same for both,
    // so the ratio needs no conversion. Aggregate rows are passed over, and with repetitions the
    // last one counts.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array;
    // afterwards it is the folder's path.
    char pattern[] = "/tmp/orv-bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    int rc = 0;
    try {
        Setup(pattern);
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto raw = reporter.m_seconds.find("BM_RawOdbc/min_time:2.000");
        auto ours = reporter.m_seconds.find("BM_ODBCQuery/min_time:2.000");
        if (raw != reporter.m_seconds.end() && ours != reporter.m_seconds.end()) {
            // Throughput is the inverse of time, so the raw time goes on top: 9 against 10
            // microseconds gives 0.900.
            const double ratio = raw->second / ours->second;
            std::printf("CODBCQuery throughput / raw ODBC throughput: %.3f (target >= 0.9) %s\n",
                        ratio, ratio >= 0.9 ? "OK" : "BELOW TARGET");
        }
    } catch (const ODBCError_t& e) {
        std::fprintf(stderr, "database error %d: %s\n", e.m_code, e.m_message);
        rc = 1;
    }
    // The connection goes first, so that the database is no longer in use when its folder is
    // removed.
    delete g_conn;
    std::filesystem::remove_all(pattern);
    return rc;
}
