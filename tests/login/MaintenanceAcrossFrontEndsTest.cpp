// Two front ends on one database, each a host with a run folder of its own: while a restore runs
// on the first, a maintenance run with archiving and removal, a second restore or a backup
// started on the second 0.3 s later is refused, or runs after it on the restored data; nothing
// the restore brought back is lost; the second's status page says the operation runs elsewhere
// and refuses a cancel that would reach nothing; and both front ends show the maintenance notice
// while the database is held for maintenance.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "OnEachDatabase.h"
#include "db/DatabaseMutex.h"

namespace {

namespace fs = std::filesystem;

// Enough for a restore to last well beyond the 0.3 s.
constexpr int kDemoTickets = 3000;
const std::string kStarted = "<DBMaintenance Running=\"1\"";
const std::string kNotice = "The Lumora Tidewell Engine is performing database maintenance.";

bool Ended(const std::string& results) {
    return results.find("<Results Code=\"4\"") != std::string::npos ||
           results.find("<Results Code=\"5\"") != std::string::npos ||
           // The restore brought back agents' rows that ended the session: it has committed.
           results.find("<TITLE>Tidewell Login</TITLE>") != std::string::npos;
}

std::string Code(const std::string& results) {
    const std::string code = "<Results Code=\"";
    const size_t at = results.find(code);
    return at == std::string::npos ? results : results.substr(at + code.size(), 1);
}

class MaintenanceAcrossFrontEnds : public OnEachDatabase {
protected:
    void SetUp() override {
        OnEachDatabase::SetUp();
        if (IsSkipped()) return;
        LiveSystem::Options first = m_options;
        first.demoTickets = kDemoTickets;
        m_a = std::make_unique<LiveSystem>(first);
        LiveSystem::Options second = m_options;
        second.keyFile = m_a->RunFolder() + "/tidewell.key";
        if (second.pgsql.empty()) second.sqlite = m_a->RunFolder() + "/tidewell.db";
        m_b = std::make_unique<LiveSystem>(second);
        m_onA = m_a->Login("admin", LiveSystem::kAdminPassword);
        m_onB = m_b->Login("admin", LiveSystem::kAdminPassword);
        ASSERT_FALSE(m_onA.empty());
        ASSERT_FALSE(m_onB.empty());
    }
    void TearDown() override {
        m_b.reset();
        m_a.reset();
        OnEachDatabase::TearDown();
    }

    // A backup on A of the database as it is.
    void BackUpOnA() {
        // The backup holds every message as "Kept by the backup"; afterwards they read "Changed
        // after the backup", so that an operation that read them before the restore shows.
        SetSubjects("Kept by the backup");
        ASSERT_NE(m_a->PostMaintenance(m_onA, "dbbackups.orv", "<Action>backup</Action>")
                      .body.find(kStarted),
                  std::string::npos);
        ASSERT_EQ(Code(m_a->AwaitMaintenance(m_onA)), "4");
        for (const auto& e : fs::directory_iterator(m_a->RunFolder() + "/backup"))
            if (e.path().extension() == ".BAK") m_backup = e.path().filename().string();
        ASSERT_FALSE(m_backup.empty());
        m_inbound = m_a->QueryInt("SELECT COUNT(*) FROM InboundMessages");
        m_outbound = m_a->QueryInt("SELECT COUNT(*) FROM OutboundMessages");
        ASSERT_GT(m_inbound, 0);
        SetSubjects("Changed after the backup");
    }

    void SetSubjects(const std::string& subject) {
        for (const char* table : {"InboundMessages", "OutboundMessages"})
            m_a->Exec(std::string("UPDATE ") + table + " SET Subject='" + subject + "'");
    }

    // The restore of the backup on A and, 0.3 s later, the given start on B. B is refused while
    // A restores (by the operations' lock, or by the maintenance notice once the restore holds
    // the database), or its operation runs after the restore; either way every message the
    // restore brought back ends in the database or in an archive.
    void RestoreOnAThenOnB(const std::string& page, const std::string& form) {
        const HttpAnswer restore =
            m_a->PostMaintenance(m_onA, "dbbackups.orv",
                                 "<Action>restore</Action><SELECTID>" + m_backup + "</SELECTID>");
        ASSERT_NE(restore.body.find(kStarted), std::string::npos) << restore.body;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const HttpAnswer onB = m_b->PostMaintenance(m_onB, page, form);
        const bool started = onB.body.find(kStarted) != std::string::npos;
        // The second front end's progress and cancel request are its own: while the first
        // restores, its status page says where the operation runs, and its cancel is refused.
        const std::string statusOnB =
            started ? "" : m_b->Request("GET", "/dbmaintenanceresults.orv?OutputXML=1", m_onB).body;
        const std::string cancelOnB =
            started
                ? ""
                : m_b->PostMaintenance(m_onB, "dbmaintenanceresults.orv", "<Action>cancel</Action>")
                      .body;
        const bool restoring =
            !Ended(m_a->Request("GET", "/dbmaintenanceresults.orv?OutputXML=1", m_onA).body);
        if (started) {
            EXPECT_FALSE(restoring) << "started on the second front end while the first restores";
        } else {
            if (restoring) {
                EXPECT_NE(statusOnB.find("<Results Code=\"0\" Description=\"A database "
                                         "maintenance operation started on another front end"),
                          std::string::npos)
                    << statusOnB;
                EXPECT_NE(statusOnB.find("Elsewhere=\"1\""), std::string::npos) << statusOnB;
                EXPECT_NE(cancelOnB.find("<code>1540</code>"), std::string::npos) << cancelOnB;
            }
            EXPECT_NE(onB.body.find("<complete>false</complete>"), std::string::npos) << onB.body;
            EXPECT_TRUE((onB.body.find("<code>1540</code>") != std::string::npos &&
                         onB.body.find("Another database maintenance operation is running") !=
                             std::string::npos) ||
                        (onB.body.find("<code>1542</code>") != std::string::npos &&
                         onB.body.find(kNotice) != std::string::npos))
                << onB.body;
        }
        EXPECT_EQ(Code(m_a->AwaitMaintenance(m_onA)), "4");
        if (started) EXPECT_EQ(Code(m_b->AwaitMaintenance(m_onB)), "4");
        // The restored agents' rows may have ended the session on B too.
        m_onB = m_b->Login("admin", LiveSystem::kAdminPassword);

        EXPECT_EQ(m_a->QueryInt("SELECT COUNT(*) FROM InboundMessages") +
                      m_a->QueryInt("SELECT COALESCE(SUM(InMsgRecords),0) FROM Archives"),
                  m_inbound);
        EXPECT_EQ(m_a->QueryInt("SELECT COUNT(*) FROM OutboundMessages") +
                      m_a->QueryInt("SELECT COALESCE(SUM(OutMsgRecords),0) FROM Archives"),
                  m_outbound);
        for (const char* table : {"InboundMessages", "OutboundMessages"})
            EXPECT_EQ(m_a->QueryInt(std::string("SELECT COUNT(*) FROM ") + table +
                                    " WHERE Subject<>'Kept by the backup'"),
                      0)
                << table;
        EXPECT_EQ(m_a->QueryInt("SELECT COUNT(*) FROM TicketHistory WHERE TicketID NOT IN "
                                "(SELECT TicketID FROM Tickets)"),
                  0);
        // A message archived and removed is the restored one.
        const int archived =
            m_a->QueryInt("SELECT MIN(ID2) FROM TicketHistory WHERE TicketActionID=8 AND ID1=1");
        if (archived > 0) {
            const int archive = m_a->QueryInt(
                "SELECT AgentID FROM TicketHistory WHERE TicketActionID=8 AND ID1=1 AND ID2=" +
                std::to_string(archived));
            const std::string shown =
                m_b->Request("GET",
                             "/viewmsg.orv?MSG=" + std::to_string(archived) +
                                 "&TYPE=inbound&ARCHIVEID=" + std::to_string(archive),
                             m_onB)
                    .body;
            EXPECT_NE(shown.find("Kept by the backup"), std::string::npos) << shown;
        }
    }

    std::unique_ptr<LiveSystem> m_a, m_b;
    std::string m_onA, m_onB, m_backup;
    int m_inbound = 0, m_outbound = 0;
};

TEST_P(MaintenanceAcrossFrontEnds, RunNowWithArchiveAndRemovalDuringARestore) {
    const std::string options =
        "<Action>doNow</Action><Enabled>0</Enabled><DoArchive>1</DoArchive>"
        "<PurgeTickets>0</PurgeTickets><PurgeTrash>0</PurgeTrash>"
        "<PurgeStdRspUsage>0</PurgeStdRspUsage><PurgeAlerts>0</PurgeAlerts>"
        "<PurgeContacts>0</PurgeContacts><DoBackup>0</DoBackup><ArchivePath>" +
        m_b->RunFolder() +
        "/archive</ArchivePath><ArchiveCutoff>0</ArchiveCutoff><archiveRemove>1</archiveRemove>"
        "<PurgeCutoff>30</PurgeCutoff>";
    ASSERT_NO_FATAL_FAILURE(BackUpOnA());
    RestoreOnAThenOnB("dbmaintenance.orv", options);
}

TEST_P(MaintenanceAcrossFrontEnds, TwoRestores) {
    ASSERT_NO_FATAL_FAILURE(BackUpOnA());
    fs::copy_file(m_a->RunFolder() + "/backup/" + m_backup,
                  m_b->RunFolder() + "/backup/" + m_backup);
    RestoreOnAThenOnB("dbbackups.orv",
                      "<Action>restore</Action><SELECTID>" + m_backup + "</SELECTID>");
}

TEST_P(MaintenanceAcrossFrontEnds, BackupDuringARestore) {
    ASSERT_NO_FATAL_FAILURE(BackUpOnA());
    RestoreOnAThenOnB("dbbackups.orv", "<Action>backup</Action>");
    // A backup that said it completed holds the restored data: restored over the database, it
    // changes no subject.
    for (const auto& e : fs::directory_iterator(m_b->RunFolder() + "/backup")) {
        if (e.path().extension() != ".BAK") continue;
        SetSubjects("Changed after the backup");
        ASSERT_NE(m_b->PostMaintenance(m_onB, "dbbackups.orv",
                                       "<Action>restore</Action><SELECTID>" +
                                           e.path().filename().string() + "</SELECTID>")
                      .body.find(kStarted),
                  std::string::npos);
        ASSERT_EQ(Code(m_b->AwaitMaintenance(m_onB)), "4");
        EXPECT_EQ(m_b->QueryInt("SELECT COUNT(*) FROM InboundMessages WHERE "
                                "Subject<>'Kept by the backup'"),
                  0);
    }
}

// The database held for maintenance by any process shows the notice on every front end on it,
// and neither after it was given back.
TEST_P(MaintenanceAcrossFrontEnds, EveryFrontEndShowsTheNoticeWhileTheDatabaseIsHeld) {
    const auto notices = [&](LiveSystem& live, const std::string& session, bool wanted) {
        for (int i = 0; i < 50; ++i) {
            const HttpAnswer page = live.Request("GET", "/formdump.orv", session);
            if ((page.status == 503 && page.body.find(kNotice) != std::string::npos) == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    {
        CDBMaintenanceMutex held;
        ASSERT_TRUE(held.Lock(1000));
        EXPECT_TRUE(notices(*m_a, m_onA, true));
        EXPECT_TRUE(notices(*m_b, m_onB, true));
    }
    EXPECT_TRUE(notices(*m_a, m_onA, false));
    EXPECT_TRUE(notices(*m_b, m_onB, false));
}

INSTANTIATE_TEST_SUITE_P(Databases, MaintenanceAcrossFrontEnds, ::testing::Bool(), DatabaseName);

}  // namespace
