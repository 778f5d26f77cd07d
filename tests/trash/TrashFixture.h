// Surroundings of the deleted-items tests: a page world on each available database with two
// agents, attachment folders in a temporary directory, and helpers that add trashed rows and
// attachment files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

// Gives a deletion test a page world on the database kind under test plus a private directory tree
// for attachment files. The constructor creates the folders and writes their paths to the registry
// settings, so code that looks up an attachment folder finds the temporary one. SetUp then seeds
// people and signs in an administrator. The helpers insert rows with fixed ids, so a test can link
// them by number, and the destructor removes the directory.
class TrashWorld : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    TrashWorld() : w(GetParam()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orv-trash-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer; the
        // result points into pattern and is copied into m_dir.
        m_dir = ::mkdtemp(pattern.data());
        for (const char* sub : {"in", "out", "note", "quarantine"})
            std::filesystem::create_directories(m_dir + "/" + sub);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                       (m_dir + "/in").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                       (m_dir + "/out").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder",
                       (m_dir + "/note").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder",
                       (m_dir + "/quarantine").c_str());
    }
    ~TrashWorld() override {
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(m_dir, ec);
    }

    void SetUp() override {
        try {
            SeedPeople(w);
        } catch (...) {
            // Turns an exception from seeding into a test failure that carries its description.
            FAIL() << DescribeCurrentException();
        }
        w.As(1, true, "Administrator");
    }

    void Exec(const std::string& sql) { w.db.Exec(sql.c_str()); }
    int Count(const std::string& sql) { return w.Count(sql); }

    // A ticket (box 7, state 5 when deleted) with its deleting agent.
    void Ticket(int id, int deleted, int by = 2, const std::string& subject = "Subject") {
        // The day is 1 + id % 9, so it stays within 1 to 9 and fits behind the fixed "0": id 10
        // gives day 02. Deleted tickets are also locked by agent 2. The subject is placed between
        // quotes as it is, so it must not contain a single quote.
        Exec(
            "INSERT INTO Tickets (TicketID,TicketStateID,TicketBoxID,OwnerID,Subject,PriorityID,"
            "IsDeleted,DeletedBy,DeletedTime,LockedBy,TicketCategoryID) VALUES (" +
            std::to_string(id) + "," + (deleted ? "5" : "1") + ",7,2,'" + subject + "',2," +
            std::to_string(deleted) + "," + std::to_string(by) + ",'2026-03-0" +
            std::to_string(1 + id % 9) + " 10:00:00'," + (deleted ? "2" : "0") + ",0)");
    }
    void Inbound(int id, int ticket, int deleted, int by = 2) {
        // DeletedBy and DeletedTime are filled even when deleted is 0, so IsDeleted alone tells
        // whether a message is in the trash.
        Exec(
            "INSERT INTO InboundMessages (InboundMessageID,TicketID,Subject,IsDeleted,DeletedBy,"
            "DeletedTime) VALUES (" +
            std::to_string(id) + "," + std::to_string(ticket) + ",'In " + std::to_string(id) +
            "'," + std::to_string(deleted) + "," + std::to_string(by) + ",'2026-03-01 11:00:00')");
    }
    void Outbound(int id, int ticket, int deleted, int by = 2) {
        Exec(
            "INSERT INTO OutboundMessages (OutboundMessageID,TicketID,Subject,IsDeleted,"
            "DeletedBy,DeletedTime) VALUES (" +
            std::to_string(id) + "," + std::to_string(ticket) + ",'Out " + std::to_string(id) +
            "'," + std::to_string(deleted) + "," + std::to_string(by) + ",'2026-03-01 12:00:00')");
    }
    // An attachment row with its file in the folder of its kind; the path of the file.
    std::string Attachment(int id, bool inbound, int scanState = 1, const char* folder = nullptr) {
        const std::string location = "a" + std::to_string(id) + ".bin";
        Exec(
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,FileSize,"
            "VirusScanStateID,IsInbound) VALUES (" +
            std::to_string(id) + ",'" + location + "','f.bin',1," + std::to_string(scanState) +
            "," + (inbound ? "1" : "0") + ")");
        // An explicit folder wins over the inbound flag. The row does not store the folder, so a
        // caller passing scan state 4 must also pass "quarantine".
        const std::string path = m_dir + "/" +
                                 (folder    ? folder
                                  : inbound ? "in"
                                            : "out") +
                                 "/" + location;
        // One byte is written, matching the FileSize of 1 in the row.
        std::ofstream(path) << "x";
        return path;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    PageWorld w;
    std::string m_dir;
};

// Only the database kinds available at run time are instantiated, so an unavailable one yields no
// tests instead of skipped ones.
#define TRASH_BACKENDS(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(CTestDb::AvailableKinds()), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
