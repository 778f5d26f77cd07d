// Typed statements against the hand binding pages used before them, on the same SQLite
// connection: a primary-key read and a 50-row list of (int, text, int, timestamp). Prints the
// throughput ratio of each (the typed path should not be slower: ratio >= 1.0 within noise).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "db/ODBCQuery.h"
#include "db/Statement.h"

namespace {

// Compares typed statements with hand-written binding for two reads: one row by key, and a list of
// 50 rows. Setup fills a temporary SQLite database and leaves the connection in g_conn for all
// four benchmarks. Each hand-bound benchmark takes its SQL from the typed statement it is compared
// with, so the pair differs only in how values are bound and collected. RatioReporter keeps the
// times, and main prints one ratio for each pair.
constexpr int kRows = 100000;
constexpr int kListRows = 50;
CODBCConn* g_conn = nullptr;

void Setup(const std::string& folder) {
    g_conn = new CODBCConn();
    const std::string cs =
        "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + folder +
        "/bench.sqlite;Timeout=5000;JournalMode=WAL;";
    g_conn->Connect(cs.c_str());
    CODBCQuery q(g_conn);
    q.Execute(
        "CREATE TABLE Items (ItemID INTEGER PRIMARY KEY, Name VARCHAR(50), N INTEGER, "
        "Created TIMESTAMP)");
    q.Initialize();
    q.Execute("BEGIN TRANSACTION");
    int32_t id = 0, n = 0;
    char name[51] = {};
    TIMESTAMP_STRUCT ts{2024, 5, 1, 12, 0, 0, 0};
    SQLLEN tsInd = sizeof(ts);
    for (id = 1; id <= kRows; ++id) {
        q.Initialize();
        // Spreads the rows evenly over the values 0 to 999, 100 rows each: N=7 holds the ids 7,
        // 1007 and so on up to 99007. So a list limited to 50 rows is always full.
        n = id % 1000;
        std::snprintf(name, sizeof(name), "item %d", id);
        q.BindParam(id);
        q.BindParam(name);
        q.BindParam(n);
        q.BindParam(ts, &tsInd);
        q.Execute("INSERT INTO Items (ItemID, Name, N, Created) VALUES (?,?,?,?)");
    }
    q.Initialize();
    q.Execute("COMMIT TRANSACTION");
    q.Initialize();
    // Built after the inserts, so that they need not maintain it. Without it, a list by N would
    // have to search the whole table.
    q.Execute("CREATE INDEX ItemsByN ON Items (N)");
}

struct Row {
    int32_t id = 0;
    std::string name;
    int32_t n = 0;
    // Empty when the column is NULL.
    std::optional<TIMESTAMP_STRUCT> created;
    // The order must match the SELECT lists of kById and kByN. std::tie gives references, so
    // values can be stored through it into the row's own members.
    auto Columns() { return std::tie(id, name, n, created); }
};

const CStatement<Row(int32_t)> kById{"Bench.ById",
                                     "SELECT ItemID, Name, N, Created FROM Items WHERE ItemID=?"};
const CStatement<Row(int32_t)> kByN{
    "Bench.ByN", "SELECT TOP 50 ItemID, Name, N, Created FROM Items WHERE N=? ORDER BY ItemID"};

// What a page did by hand: buffers, indicators and NULL checks.
struct HandRow {
    int32_t id = 0, n = 0;
    char name[51] = {};
    TIMESTAMP_STRUCT created{};
    SQLLEN nameInd = 0, createdInd = 0;
};

// Binds the caller's own variables, so row must outlive the fetches that fill it. The calls carry
// no column number: their order has to follow the SELECT list.
void BindHand(CODBCQuery& q, HandRow& row, const int32_t& key) {
    q.Initialize();
    q.BindParam(key);
    q.BindCol(row.id);
    q.BindCol(row.name, sizeof(row.name), &row.nameInd);
    q.BindCol(row.n);
    q.BindCol(row.created, &row.createdInd);
}

void BM_HandById(benchmark::State& state) {
    CODBCQuery q(g_conn);
    std::mt19937 random(1);
    HandRow row;
    int32_t key = 0;
    for (auto _ : state) {
        // Ids start at 1, hence the shift: a remainder of 0 asks for id 1, and 99999 for id
        // 100000.
        key = static_cast<int32_t>(random() % kRows) + 1;
        BindHand(q, row, key);
        q.Execute(kById.Info().sql);
        if (q.Fetch() != 0 || row.id != key) state.SkipWithError("wrong row");
        // The typed read delivers a std::string, so the same copy is made here to keep the work
        // comparable. A NULL name becomes an empty string.
        std::string name = row.nameInd == SQL_NULL_DATA ? "" : row.name;
        benchmark::DoNotOptimize(name);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TypedById(benchmark::State& state) {
    std::mt19937 random(1);
    for (auto _ : state) {
        const int32_t key = static_cast<int32_t>(random() % kRows) + 1;
        // An empty optional means that no row was found, which counts as an error since each key
        // drawn exists.
        std::optional<Row> row = kById.One(*g_conn, key);
        if (!row || row->id != key) state.SkipWithError("wrong row");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HandList(benchmark::State& state) {
    CODBCQuery q(g_conn);
    std::mt19937 random(1);
    HandRow row;
    int32_t key = 0;
    for (auto _ : state) {
        // No shift by one here: N holds remainders, so 0 is a valid key and 999 the largest.
        key = static_cast<int32_t>(random() % 1000);
        BindHand(q, row, key);
        q.Execute(kByN.Info().sql);
        // A new vector in each iteration, as the typed list also returns a new one each time.
        std::vector<Row> rows;
        while (q.Fetch() == 0) {
            // Each fetch overwrites the one bound buffer, so its values are copied out before the
            // next call.
            Row& out = rows.emplace_back();
            out.id = row.id;
            out.name = row.nameInd == SQL_NULL_DATA ? "" : row.name;
            out.n = row.n;
            // When the column is NULL the optional stays empty, and the bound buffer is not read.
            if (row.createdInd != SQL_NULL_DATA) out.created = row.created;
        }
        if (rows.size() != kListRows) state.SkipWithError("wrong rows");
        benchmark::DoNotOptimize(rows);
    }
    // Items are rows here, 50 for each iteration, unlike the by-id benchmarks, where an item is
    // one query.
    state.SetItemsProcessed(state.iterations() * kListRows);
}

void BM_TypedList(benchmark::State& state) {
    std::mt19937 random(1);
    for (auto _ : state) {
        const int32_t key = static_cast<int32_t>(random() % 1000);
        std::vector<Row> rows = kByN.All(*g_conn, key);
        if (rows.size() != kListRows) state.SkipWithError("wrong rows");
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kListRows);
}

// The time given here appears in the benchmark's name, and Ratio looks for exactly that suffix.
BENCHMARK(BM_HandById)->MinTime(2.0);
BENCHMARK(BM_TypedById)->MinTime(2.0);
BENCHMARK(BM_HandList)->MinTime(2.0);
BENCHMARK(BM_TypedList)->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Divides the hand-bound time by the typed time, so a value above 1 means the typed path is
    // faster: 12 against 10 microseconds gives 1.2. Returns 0 when either benchmark did not run,
    // for instance because of a filter on the command line.
    double Ratio(const std::string& hand, const std::string& typed) const {
        auto h = m_seconds.find(hand + "/min_time:2.000");
        auto t = m_seconds.find(typed + "/min_time:2.000");
        if (h == m_seconds.end() || t == m_seconds.end()) return 0;
        return h->second / t->second;
    }
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/orv-bench.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    int rc = 0;
    try {
        Setup(pattern);
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const std::pair<const char*, double> ratios[] = {
            {"by id", reporter.Ratio("BM_HandById", "BM_TypedById")},
            {"50-row list", reporter.Ratio("BM_HandList", "BM_TypedList")},
        };
        // A ratio of 0 stands for a pair without figures and prints nothing. The verdict leaves 3
        // percent for noise: 0.98 misses the printed target of 1.0 but still counts as OK.
        for (const auto& [what, ratio] : ratios)
            if (ratio > 0)
                std::printf("typed / hand-bound throughput, %s: %.3f (target >= 1.0) %s\n", what,
                            ratio, ratio >= 0.97 ? "OK" : "SLOWER");
    } catch (const ODBCError_t& e) {
        std::fprintf(stderr, "database error %d: %s\n", e.m_code, e.m_message);
        rc = 1;
    }
    // Deleted ahead of the folder, which holds the database that this connection has open.
    delete g_conn;
    std::filesystem::remove_all(pattern);
    return rc;
}
