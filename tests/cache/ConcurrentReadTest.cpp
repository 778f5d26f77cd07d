// Readers on many threads while another worker keeps changing and reloading a list: every row
// copied and every fragment read belongs to one load, never to two.
#include <atomic>
#include <cstdio>
#include <thread>

#include "db/ODBCQuery.h"
#include "tests/cache/CacheFixture.h"

namespace {

constexpr int kBoxes = 20;
constexpr int kGenerations = 40;
constexpr int kReaders = 6;

// The generation is padded to three digits and the id to two, so generation 7 of box 4 is
// "G007-box04".
std::string BoxName(int generation, int id) {
    char name[32];
    std::snprintf(name, sizeof name, "G%03d-box%02d", generation, id);
    return name;
}

// The generation of a name of BoxName's form for that id, or -1.
int GenerationOf(const std::string& name, int id) {
    // Parsing alone would accept trailing text: "G007-box04x" still scans as 7 and 4. Rebuilding
    // the name and comparing it rejects that.
    int generation = -1, boxId = -1;
    if (std::sscanf(name.c_str(), "G%3d-box%2d", &generation, &boxId) != 2) return -1;
    return boxId == id && name == BoxName(generation, id) ? generation : -1;
}

using ConcurrentReadTest = CacheDbTest;

TEST_P(ConcurrentReadTest, ReadersNeverSeeATornRowOrFragment) {
    auto writerConn = m_db->NewConnection();
    CODBCQuery writer(writerConn.get());
    auto setGeneration = [&](CODBCQuery& q, int generation) {
        // All the renames commit together, so a load made after the commit finds a single
        // generation in the table.
        CDbTransaction transaction(q);
        for (int id = 1; id <= kBoxes; ++id) {
            std::string name = BoxName(generation, id);
            int32_t key = id;
            q.Initialize(1, 0);
            q.BindParam(name.c_str());
            q.BindParam(key);
            q.Execute("UPDATE TicketBoxes SET Name = ? WHERE TicketBoxID = ?");
        }
        transaction.Commit();
    };
    // The fixture already holds boxes 1 to 3.
    for (int id = 4; id <= kBoxes; ++id)
        Exec("INSERT INTO TicketBoxes (TicketBoxID, Name) VALUES (" + std::to_string(id) +
             ", 'x')");
    // Without this first naming, 'x' would give -1 and the readers would count it as a fault.
    setGeneration(writer, 0);
    CListCache cache;
    // The lists are filled before a reader starts, since a failed Find counts as a fault.
    cache.ReloadStale(Conn());

    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        // r is captured by value because the loop goes on changing it while the threads run.
        readers.emplace_back([&, r] {
            int id = r % kBoxes + 1;
            while (!done.load()) {
                IdTextRow_t row;
                // The lookup must also succeed in the middle of a reload or while the list is
                // marked stale.
                if (!cache.m_TicketBoxNames.Find(id, row) || row.ID != id ||
                    GenerationOf(row.Text, id) < 0)
                    ++faults;
                std::string xml;
                if (cache.m_TicketBoxNames.GetXML(xml) != kBoxes) ++faults;
                const auto names = AttributeValues(xml, "Name");
                const auto ids = AttributeValues(xml, "ID");
                // This check also guards the access to element 0 below.
                if (names.size() != kBoxes || ids.size() != kBoxes) {
                    ++faults;
                } else {
                    // The row and the fragment come from separate calls and may differ in
                    // generation; agreement is required only inside the fragment.
                    const int generation = GenerationOf(names[0], std::stoi(ids[0]));
                    for (size_t i = 0; i < names.size(); ++i)
                        if (GenerationOf(names[i], std::stoi(ids[i])) != generation) ++faults;
                }
                id = id % kBoxes + 1;
                ++reads;
            }
        });
    }

    // Odd generations reload at once on the writer; even ones go through the reload pass of
    // the next job, as a deferred invalidation does.
    for (int generation = 1; generation <= kGenerations; ++generation) {
        setGeneration(writer, generation);
        if (generation % 2) {
            cache.m_TicketBoxNames.Reload(*writerConn);
        } else {
            cache.MarkStale(cache.m_TicketBoxNames);
            cache.ReloadStale(*writerConn);
        }
    }
    // The flag must be set before the joins, or the readers would loop forever.
    done = true;
    for (std::thread& t : readers) t.join();

    EXPECT_EQ(faults.load(), 0);
    // Without a completed pass, zero faults would prove nothing.
    EXPECT_GT(reads.load(), 0);
    IdTextRow_t row;
    ASSERT_TRUE(cache.m_TicketBoxNames.Find(7, row));
    // Generation 40 is even, so this name, "G040-box07", arrived through the stale pass.
    EXPECT_EQ(row.Text, BoxName(kGenerations, 7));
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentReadTest, CACHE_DB_BACKENDS);

}  // namespace
