// Look-ups of cached rows by id from 1 and 8 threads: look-ups per second per thread and the
// scaling ratio of 8 threads against one, for the cache's list lock and, for comparison, for
// the same map behind one shared mutex.
#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <string>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "pages/framework/RefTable.h"

namespace {

// Measures how look-ups by id scale from one thread to eight, for CRefTable and for a plain map
// behind a mutex. FillRows gives both tables the same rows, and RunLookups drives both through the
// same loop, so only their Find differs. RateReporter picks the per-thread rates out of the
// finished runs, and main prints their ratio once all runs are over.
constexpr int kRows = 1000;

void FillRows(std::map<int32_t, AgentNameRow_t>& rows) {
    for (int id = 1; id <= kRows; ++id) {
        AgentNameRow_t row;
        row.AgentID = id;
        row.Name = "Agent number " + std::to_string(id);
        rows[id] = row;
    }
}

// Allocated once and never deleted, so no destructor runs at exit. The static's initialisation is
// thread-safe, so the table is loaded a single time even if several threads come first.
CRefTable<AgentNameRow_t>& Table() {
    static CRefTable<AgentNameRow_t>* table = [] {
        auto* t = new CRefTable<AgentNameRow_t>([](CODBCConn&, auto& rows) {
            FillRows(rows);
            return std::string("<AgentNames/>");
        });
        CODBCConn conn;  // the loader above runs no statement
        t->Reload(conn);
        return t;
    }();
    return *table;
}

// The same rows behind one mutex that every reader shares.
struct SharedMutexTable {
    std::mutex lock;
    std::map<int32_t, AgentNameRow_t> rows;
    SharedMutexTable() { FillRows(rows); }
    // Copies the row while the lock is held, so the copy of the name is part of what other threads
    // wait for. Leaves out untouched when the id is missing.
    bool Find(int32_t id, AgentNameRow_t& out) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = rows.find(id);
        if (it == rows.end()) return false;
        out = it->second;
        return true;
    }
};

SharedMutexTable& Shared() {
    static SharedMutexTable table;
    return table;
}

template <class Lookup>
void RunLookups(benchmark::State& state, Lookup lookup) {
    // Spreads the threads over the ids: thread 0 starts at 1, thread 1 at 98, thread 7 at 680.
    int32_t id = static_cast<int32_t>(state.thread_index() * 97 % kRows) + 1;
    AgentNameRow_t row;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(id, row));
        // Steps through 1 to kRows and wraps: 999 gives 1000, and 1000 gives 1. So each look-up
        // hits a row.
        id = id % kRows + 1;
    }
    // kAvgThreads divides the summed rate by the number of threads, so perfect scaling shows as a
    // ratio of 1.00, not 8.
    state.counters["lookups_per_thread"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kAvgThreads);
}

void BM_ListCacheFind(benchmark::State& state) {
    CRefTable<AgentNameRow_t>& table = Table();
    RunLookups(state, [&](int32_t id, AgentNameRow_t& row) { return table.Find(id, row); });
}

void BM_SharedMutexFind(benchmark::State& state) {
    SharedMutexTable& table = Shared();
    RunLookups(state, [&](int32_t id, AgentNameRow_t& row) { return table.Find(id, row); });
}

// Real time is needed because a thread blocked on a lock uses hardly any CPU time, and its waiting
// would otherwise not show.
BENCHMARK(BM_ListCacheFind)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SharedMutexFind)->Threads(1)->Threads(8)->UseRealTime();

// Keeps the per-thread rate of each run so that main can print the ratios.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("lookups_per_thread");
            if (run.run_type != Run::RT_Iteration || it == run.counters.end()) continue;
            // The function name lacks the thread suffix, so the runs with 1 and 8 threads fall
            // under one key and can be paired.
            const std::string name = run.run_name.function_name;
            (run.threads == 1 ? one : eight)[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> one, eight;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Both tables are filled here, before any benchmark thread starts, to keep loading out of the
    // timings.
    Table();
    Shared();
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nFind of a cached row by id, look-ups per second per thread:\n");
    for (const auto& [name, single] : reporter.one) {
        auto it = reporter.eight.find(name);
        // A benchmark filter on the command line can leave a run out; without both figures there
        // is no ratio.
        if (it == reporter.eight.end() || single <= 0) continue;
        std::printf("  %-20s 1 thread %12.0f  8 threads %12.0f  scaling ratio %.2f\n", name.c_str(),
                    single, it->second, it->second / single);
    }
    return 0;
}
