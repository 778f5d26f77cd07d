// Reading and inflating every record of a 100 MB archive through CArchiveFile, next to zlib's
// own inflate rate over the same compressed records held in memory. Both rates are per byte
// of the archive file; "inflated" counts the bytes the records inflate to.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/ArchiveFile.h"

namespace {
// Times two ways of inflating the same records: through CArchiveFile from disk, and with bare zlib
// from memory. Both benchmarks share one BenchArchive, which writes a temporary archive with
// Build, then lets Collect copy the compressed records out of the finished file. Both divide the
// same file size by their time, so the two rates can be set against each other directly.
constexpr uint64_t kArchiveBytes = 100ull << 20;

struct BenchArchive {
    std::string dir;
    std::string path;
    uint64_t size = 0;
    uint64_t inflated = 0;
    std::vector<std::vector<unsigned char>> records;  // the compressed records, for zlib alone

    BenchArchive() {
        char pattern[] = "/tmp/orv-bench-archive.XXXXXX";
        dir = ::mkdtemp(pattern);
        path = dir + "/bench.arc";
        Build();
        Collect();
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~BenchArchive() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Message bodies (text that compresses) and attachment files (bytes that hardly do), in
    // about the mix a maintenance archive holds.
    void Build() {
        // The fixed seed gives the same rows and sizes in each run, so figures of different runs
        // stay comparable.
        std::mt19937 random(7);
        static const char* words[] = {"printer", "ticket", "invoice", "please", "thanks",
                                      "regards", "the",    "and",     "order",  "delivery",
                                      "cannot",  "again",  "account", "reset",  "password"};
        CArchiveFile f(nullptr);
        if (f.Open(path, false) != ARC_OK) std::abort();
        uint64_t written = 0;
        int row = 1;
        std::string body;
        std::vector<unsigned char> file;
        while (written < kArchiveBytes) {
            // Three rows of four are text; rows 4, 8, 12 and so on are attachments.
            if (row % 4 != 0) {
                body.clear();
                // The target lies between 2000 and 31999 bytes; the last word may carry the body a
                // little past it.
                size_t target = 2000 + random() % 30000;
                while (body.size() < target) {
                    body += words[random() % std::size(words)];
                    body += random() % 12 ? ' ' : '\n';
                }
                f.WriteLong(row);
                f.WriteString(body.c_str());
                inflated += f.RecordLength();
                f.StoreRecord(ARC_TABLE_INBOUNDMESSAGES, row);
            } else {
                file.resize(20000 + random() % 400000);
                // The top eight of the generator's 32 bits make one byte, 0 to 255.
                for (auto& b : file) b = static_cast<unsigned char>(random() >> 24);
                f.WriteString("2014\\3\\7\\file.bin");
                f.WriteBlob(file.data(), uint32_t(file.size()));
                inflated += f.RecordLength();
                f.StoreRecord(ARC_TABLE_ATTACHMENTS, row);
            }
            written = f.FileSize();
            ++row;
        }
        if (f.FinishWrite() != ARC_OK) std::abort();
        // Taken again after FinishWrite, so that the rates rest on the size of the finished file
        // and not on the last value of the loop.
        size = f.FileSize();
    }

    // Uses CArchiveFile only to find each record's offset and compressed length; the bytes come
    // straight from the file through a second handle, still compressed.
    void Collect() {
        CArchiveFile f(nullptr);
        if (f.Open(path, true) != ARC_OK) std::abort();
        FILE* in = std::fopen(path.c_str(), "rb");
        for (uint32_t i = 0; i < f.TableCount(); ++i) {
            const ArcIndexEntry_t& table = f.IndexEntry(int(i));
            for (uint32_t j = 0; j < table.recordCount; ++j) {
                ArcRecordHeader_t header;
                f.ReadRecordHeader(table, j, &header);
                std::vector<unsigned char> bytes(header.compressedLength);
                ::pread(fileno(in), bytes.data(), bytes.size(), off_t(header.Offset()));
                records.push_back(std::move(bytes));
            }
        }
        std::fclose(in);
    }
};

// The archive is built on the first call and removed at exit. Both benchmarks call this ahead of
// their timed loop, so building it is not measured.
BenchArchive& Archive() {
    static BenchArchive archive;
    return archive;
}

void BM_ArchiveFileReadEveryRecord(benchmark::State& state) {
    BenchArchive& a = Archive();
    for (auto _ : state) {
        // Opened anew in each iteration, so the cost of opening the archive is part of the
        // measured time.
        CArchiveFile f(nullptr);
        if (f.Open(a.path, true) != ARC_OK) state.SkipWithError("open failed");
        for (uint32_t i = 0; i < f.TableCount(); ++i) {
            const ArcIndexEntry_t& table = f.IndexEntry(int(i));
            for (uint32_t j = 0; j < table.recordCount; ++j) {
                ArcRecordHeader_t header;
                if (f.ReadRecordHeader(table, j, &header) != ARC_OK ||
                    f.ReadRecord(header) != ARC_OK)
                    state.SkipWithError("record failed");
                benchmark::DoNotOptimize(f.DecompressedLength());
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * a.size));
    state.counters["inflated"] =
        benchmark::Counter(double(a.inflated) * double(state.iterations()),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

void BM_ZlibInflateSameRecords(benchmark::State& state) {
    BenchArchive& a = Archive();
    // The largest attachment has 419999 bytes, so a record fits this 1 MiB buffer in one inflate
    // call. The loop below would also cope with larger ones, overwriting the buffer each time.
    std::vector<unsigned char> out(1 << 20);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        for (auto& record : a.records) {
            // Resetting keeps zlib's allocated state, so the loop measures inflating and not the
            // set-up of a stream.
            inflateReset(&z);
            z.next_in = record.data();
            z.avail_in = uInt(record.size());
            int rc;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
            } while (rc == Z_OK);
            // A record cut short ends the loop with Z_BUF_ERROR, not Z_STREAM_END, and is reported
            // here.
            if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
    inflateEnd(&z);
    // Counts the whole file although only the records are read here, to keep the same base as the
    // benchmark above.
    state.SetBytesProcessed(int64_t(state.iterations() * a.size));
    state.counters["inflated"] =
        benchmark::Counter(double(a.inflated) * double(state.iterations()),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
}  // namespace

BENCHMARK(BM_ArchiveFileReadEveryRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSameRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
