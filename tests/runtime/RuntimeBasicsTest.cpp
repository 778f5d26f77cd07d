// The request queue, events, the body buffer and job numbering.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FakeRequest.h"
#include "extension/WorkerThread.h"
#include "foundation/DirectoryPath.h"
#include "foundation/Exceptions.h"
#include "foundation/FileMap.h"
#include "runtime/ISAPIData.h"
#include "runtime/RequestQueue.h"
#include "runtime/SessionManager.h"

// The queue takes 32 pointers and refuses the 33rd with -1, leaving what it holds intact. The
// blocks are never filled in, so Push and Pop may only carry their addresses here and not read
// them.
TEST(RequestQueue, HoldsThirtyTwoInOrderAndTracksItsEvent) {
    CRequestQueue queue;
    EXTENSION_CONTROL_BLOCK blocks[34];
    EXTENSION_CONTROL_BLOCK* out = nullptr;
    EXPECT_EQ(queue.Pop(&out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(queue.readyEvent.IsSet());
    for (int i = 0; i < 32; ++i) EXPECT_EQ(queue.Push(&blocks[i]), 0);
    EXPECT_EQ(queue.Push(&blocks[32]), -1);
    EXPECT_TRUE(queue.readyEvent.IsSet());
    ASSERT_EQ(queue.Pop(&out), 0);
    EXPECT_EQ(out, &blocks[0]);
    // One Pop frees exactly one place. blocks[33] takes it but queues behind blocks[1] to
    // blocks[31], so it must come out last.
    EXPECT_EQ(queue.Push(&blocks[33]), 0);
    for (int i = 1; i < 32; ++i) {
        ASSERT_EQ(queue.Pop(&out), 0);
        EXPECT_EQ(out, &blocks[i]);
        // Still set on the pass with i = 31, because blocks[33] is waiting.
        EXPECT_TRUE(queue.readyEvent.IsSet());
    }
    ASSERT_EQ(queue.Pop(&out), 0);
    EXPECT_EQ(out, &blocks[33]);
    EXPECT_FALSE(queue.readyEvent.IsSet());  // popping the last one resets it
}

TEST(RequestQueue, RejectAllAnswersEveryWaitingRequestOldestFirst) {
    CRequestQueue queue;
    queue.RejectAll();  // nothing to answer
    FakeRequest a("GET", "/a.orv", ""), b("GET", "/b.orv", "");
    queue.Push(&a.ecb);
    queue.Push(&b.ecb);
    queue.RejectAll();
    // Each request gets one status and one header block, an empty body and a single completion
    // call.
    for (FakeRequest* r : {&a, &b}) {
        ASSERT_EQ(r->statuses.size(), 1u);
        EXPECT_EQ(r->statuses[0], "503 OK");
        EXPECT_EQ(r->headers[0], "Content-type: text/html\r\n\r\n");
        EXPECT_EQ(r->doneCount, 1);
        EXPECT_TRUE(r->written.empty());
    }
    EXTENSION_CONTROL_BLOCK* out = nullptr;
    // Rejected requests have left the queue, so a worker cannot pick up one that is already
    // finished.
    EXPECT_EQ(queue.Pop(&out), -1);
}

TEST(Event, WaitAnyReportsTheFirstSignalledOrTimesOut) {
    CEvent stop, ready, wake;
    CEvent* set[] = {&stop, &ready, &wake};
    // With no event set, the wait gives up after its timeout and returns -1 instead of an index.
    EXPECT_EQ(CEvent::WaitAny(set, 3, 20), -1);
    wake.Set();
    ready.Set();
    // wake was set first, yet the result is 1: the position in the array decides, not the order of
    // the Set calls.
    EXPECT_EQ(CEvent::WaitAny(set, 3, 20), 1);  // manual reset: stays signalled
    EXPECT_EQ(CEvent::WaitAny(set, 3, 20), 1);
    ready.Reset();
    EXPECT_EQ(CEvent::WaitAny(set, 3, 20), 2);
    // Now all three events are clear, so the next WaitAny has to block until the other thread sets
    // stop, about 30 ms later and well within the 5000 limit.
    wake.Reset();
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop.Set();
    });
    EXPECT_EQ(CEvent::WaitAny(set, 3, 5000), 0);
    // The thread uses stop by reference and must end before the events go out of scope; destroying
    // a joinable std::thread would also terminate the program.
    setter.join();
}

TEST(FileMap, CreateReplacesCloseIsIdempotentFailureLeavesItEmpty) {
    CFileMap map;
    // Close has to work on a map that was never created, and again straight after.
    map.Close();
    map.Close();
    map.Create(100, PAGE_READWRITE);
    ASSERT_NE(map.view, nullptr);
    // Marks the last valid byte of the 100, so the check after the second Create can tell a fresh
    // mapping from a reused one.
    map.view[99] = 'x';
    map.Create(1 << 20, PAGE_READWRITE);
    EXPECT_EQ(map.size, 1u << 20);
    EXPECT_EQ(map.view[99], 0);  // old contents are not carried over
    // Both ends of the size range fail: zero bytes, and the largest 32-bit value.
    for (uint32_t bad : {0u, 0xFFFFFFFFu}) {
        try {
            map.Create(bad, PAGE_READWRITE);
            ADD_FAILURE() << bad;
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 773);
        }
        // The failed Create has already dropped the earlier 1 MiB mapping; callers find size 0 and
        // a null view, not the old contents.
        EXPECT_EQ(map.size, 0u);
        EXPECT_EQ(map.view, nullptr);
    }
}

// Job numbers run from 1 to 0x7FFFFFFF. The successor of the top value is 1 rather than 0, and a
// value beyond the range, such as 0x80000000, also leads back to 1.
TEST(Worker, JobNumbersWrapToOne) {
    EXPECT_EQ(CWorkerThread::NextJobNumber(0), 1u);
    EXPECT_EQ(CWorkerThread::NextJobNumber(41), 42u);
    EXPECT_EQ(CWorkerThread::NextJobNumber(0x7FFFFFFE), 0x7FFFFFFFu);
    EXPECT_EQ(CWorkerThread::NextJobNumber(0x7FFFFFFF), 1u);
    EXPECT_EQ(CWorkerThread::NextJobNumber(0x80000000), 1u);
}

TEST(Request, LastPageGoesToTheRequestsBrowserSession) {
    CSessionManager sessions(false);
    CAgentSession agent;
    agent.AgentID = 2;
    CBrowserSession browser;
    sessions.CreateSession("ABCDEFGHIJKLMNOP", &agent, &browser);
    // Looks the session up afresh on each call, so it shows what the session manager holds and not
    // a stale local copy.
    auto lastPage = [&] {
        CBrowserSession found;
        EXPECT_TRUE(sessions.FindBrowserSession("ABCDEFGHIJKLMNOP", &found));
        return found.LastPage;
    };

    FakeRequest fake("GET", "/ticketlist.orv", "TicketBoxView=3&CurrentPage=2");
    CISAPIData data(nullptr, nullptr, &sessions);
    data.Init(&fake.ecb);
    data.m_sessionId = "ABCDEFGHIJKLMNOP";
    data.SetLastPage();
    EXPECT_EQ(lastPage(), "/ticketlist.orv?TicketBoxView=3&CurrentPage=2");
    // A page passed in is stored as given; the path and query of the current request are not
    // added.
    data.SetLastPage("mytickets.orv?TicketBoxView=1");
    EXPECT_EQ(lastPage(), "mytickets.orv?TicketBoxView=1");

    FakeRequest plain("GET", "/about.orv", "");
    // The same object takes a second request. m_sessionId is not assigned again, yet the page
    // still reaches the session, so Init keeps the id.
    data.Init(&plain.ecb);
    data.SetLastPage();
    EXPECT_EQ(lastPage(), "/about.orv") << "no '?' without a query";
    data.m_sessionId = "QQQQQQQQQQQQQQQQ";
    data.SetLastPage("elsewhere.orv");
    EXPECT_EQ(lastPage(), "/about.orv") << "an id without a session stores nothing";
}

// Backslashes and slashes both separate folders, and a trailing separator is accepted. Folders
// that exist count as success, but a plain file at the end or in the middle of the path fails with
// EEXIST.
TEST(DirectoryPath, MakesMissingFoldersAndRefusesFilesOnTheWay) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orv-dirpath-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    std::filesystem::create_directory(root / "a");
    EXPECT_TRUE(MakeDirectoryPath((root / "a/b/c").string() + "\\"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a/b/c"));
    EXPECT_TRUE(MakeDirectoryPath((root / "a").string())) << "an existing folder";
    EXPECT_TRUE(MakeDirectoryPath(root.string() + "\\a\\b\\d"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a/b/d"));

    std::ofstream(root / "file") << "x";
    // Cleared so that the EEXIST below can only come from this call.
    errno = 0;
    EXPECT_FALSE(MakeDirectoryPath((root / "file").string()));
    EXPECT_EQ(errno, EEXIST);
    errno = 0;
    EXPECT_FALSE(MakeDirectoryPath((root / "file/below").string()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(MakeDirectoryPath(""));
    std::filesystem::remove_all(root);
}
