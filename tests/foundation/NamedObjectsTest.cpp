// Named mutexes and events across threads and processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TempConfig.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVEvent.h"
#include "foundation/ORVMutex.h"
#include "platform/NamedObjects.h"

namespace {
// Starts a child that holds the named mutex until it is killed; returns once it holds it.
pid_t StartHolder(const char* name) {
    // The pipe reports readiness: the parent's read blocks until the child has tried for the
    // mutex, for up to five seconds. A byte of '0', or a read that fails and leaves the initial
    // '0', gives -1.
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        CORVMutex m;
        m.Create(name);
        char ok = m.Lock(5000) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        // The child stays here until a signal ends it, so it keeps its hold and never returns into
        // the test runner.
        for (;;) ::pause();
    }
    char ok = '0';
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return ok == '1' ? child : -1;
}
}  // namespace

TEST(NamedObjects, MutexHeldByAProcessIsRefusedUntilThatProcessDies) {
    TempConfig config;
    std::string run = config.Dir() + "/run";
    TempConfig::SetString("RunPath", run);
    // Forked after RunPath is set, so that parent and child look for the mutex in the same folder.
    pid_t holder = StartHolder("ORV_MUTEX_DB_MAINTENANCE");
    ASSERT_GT(holder, 0);
    CORVMutex m;
    m.Create("ORV_MUTEX_DB_MAINTENANCE");
    EXPECT_FALSE(m.Lock(0));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m.IsLocked());
    // IsLocked() does not answer at the first refusal: it keeps trying for about a tenth of a
    // second before it reports the mutex as held.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The child was killed without unlocking, so its death alone must have released the mutex.
    EXPECT_FALSE(m.IsLocked());
    EXPECT_TRUE(m.Lock(0));
    EXPECT_FALSE(m.IsLocked());  // our own hold is not another's, and probing keeps it
    EXPECT_TRUE(m.IsOwned());

    struct stat st {};
    ASSERT_EQ(::stat(run.c_str(), &st), 0);  // made by the first named object
    // The mask includes the special bits: 02770 is full access for owner and group plus
    // set-group-ID, by which files made in the folder take its group.
    EXPECT_EQ(st.st_mode & 07777, 02770u);
    ASSERT_EQ(::stat(NamedObjects::ObjectPath("ORV_MUTEX_DB_MAINTENANCE", ".lock").c_str(), &st),
              0);
    // Read and write for owner and group, so another account of that group can open the lock.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST(NamedObjects, MutexBetweenThreadsAndItsScope) {
    TempConfig config;
    CTicketContactMutex other(12);
    {
        CTicketContactMutex first(12);
        ASSERT_TRUE(first.Lock(1000));
        bool got = true;
        // Joining before the check makes reading got free of a race.
        std::thread([&] { got = other.Lock(0); }).join();
        EXPECT_FALSE(got);
        // The ticket number is part of what is locked, so 13 is free while 12 is held.
        CTicketContactMutex differentTicket(13);
        EXPECT_TRUE(differentTicket.Lock(0));
    }  // the destructor releases
    EXPECT_TRUE(other.Lock(0));
    other.Unlock();

    // Names count up to 259 characters: the 300-character name and its first 259 are the same
    // mutex, and two objects exclude each other even within one thread.
    std::string longName(300, 'n');
    CORVMutex byLong, byCut;
    byLong.Create(longName.c_str());
    byCut.Create(longName.substr(0, 259).c_str());
    ASSERT_TRUE(byLong.Lock(0));
    EXPECT_FALSE(byCut.Lock(0));
    byLong.Unlock();
    EXPECT_TRUE(byCut.Lock(0));
}

TEST(NamedObjects, CreateFailsWith769WithoutARunFolder) {
    TempConfig config;
    // Folders cannot be created under /proc, so this path fails for root too.
    TempConfig::SetString("RunPath", "/proc/no-such-folder/run");
    CORVMutex m;
    try {
        m.Create("ORV_CONTACT_MUTEX");
        ADD_FAILURE();
    } catch (const CORVException& e) {
        EXPECT_EQ(e.m_code, 769);
        EXPECT_STREQ(e.GetMessageText(), "Unable to create mutex");
    }
    CORVEvent ev;
    EXPECT_THROW(ev.Create("ORV_RELOAD_ISAPI"), CORVException);
    // After a failed Create, Lock reports false instead of throwing.
    EXPECT_FALSE(m.Lock(0));
}

TEST(NamedObjects, EventSignalledByAnotherProcess) {
    TempConfig config;
    CReloadEvent reload;
    EXPECT_FALSE(reload.IsSet());
    EXPECT_FALSE(reload.Wait(20));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The child opens the event by itself and leaves through _exit, so no destructors of the
        // copied test state run in it.
        CReloadEvent same;
        ::_exit(same.Set() ? 0 : 1);
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reload.Wait(5000));
    // The child signals after about 100 ms; returning well before the 5 s limit shows that the
    // signal ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(reload.Wait(0));  // manual reset: stays signalled
    CReloadEvent opened;          // opening an existing event keeps its state
    EXPECT_TRUE(opened.IsSet());
    EXPECT_TRUE(reload.Reset());
    // State is shared, so a reset through one object shows in the other.
    EXPECT_FALSE(opened.IsSet());
}
