// A whole installation backed up and restored into a second, empty one, then restored once more
// over what the first restore left there, timed end to end through the backup driver.
// bench/backup_restore.sh prepares both installations and names them in ORV_BENCH_SOURCE and
// ORV_BENCH_TARGET (their configuration files), and compares the figures (rows, seconds, rows per
// second: counters) with their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backup/BackupDriver.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string BackupFile() {
    const std::string dir = Env("ORV_BENCH_DIR");
    return (dir.empty() ? std::string("/tmp") : dir) + "/bench.BAK";
}

void Report(benchmark::State& state, const MaintReport_t& r) {
    if (r.outcome != kMaintOk) {
        state.SkipWithError(r.detail.c_str());
        return;
    }
    state.counters["rows"] = double(r.rows);
    state.counters["seconds"] = r.seconds;
    state.counters["rows_per_second"] = r.seconds > 0 ? double(r.rows) / r.seconds : 0;
}

// A database that cannot be reached is a run without a figure that says why, not an abort.
void BM_Backup(benchmark::State& state) {
    try {
        setenv("ORV_CONFIG", Env("ORV_BENCH_SOURCE").c_str(), 1);
        CODBCConn connection;
        connection.Connect();
        MaintReport_t r;
        for (auto _ : state) r = WriteBackup(connection, BackupFile(), nullptr);
        Report(state, r);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Restore(benchmark::State& state) {
    try {
        setenv("ORV_CONFIG", Env("ORV_BENCH_TARGET").c_str(), 1);
        CODBCQuery query;
        MaintReport_t r;
        for (auto _ : state) r = RestoreBackupFile(query, BackupFile(), false, nullptr);
        Report(state, r);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

BENCHMARK(BM_Backup)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// Registered in this order, the second restore finds the target holding everything the first
// one wrote: a restore over a working installation.
BENCHMARK(BM_Restore)->Name("BM_Restore")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Restore)
    ->Name("BM_RestoreOverData")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_MAIN();
