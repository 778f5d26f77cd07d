// Backups that would fill the disk, restored through the pages over loopback: an attachment whose
// record carries far more than its row declares, and a backup whose files the attachment folder's
// file system cannot hold, are refused before anything is written, each with its reason in the
// engine's log; a backup that fits goes on restoring there.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OnEachDatabase.h"
#include "archive/ArchiveFile.h"
#include "foundation/Registry.h"
#include "tests/support/CraftedBackup.h"
#include "tests/support/ZlibBomb.h"

namespace {

namespace fs = std::filesystem;

// A file system of a few megabytes mounted over a folder while it lives (root only).
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const char* size) : m_folder(folder) {
        fs::create_directories(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0,
                            (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    uint64_t Used() const {
        struct statvfs vfs {};
        ::statvfs(m_folder.c_str(), &vfs);
        return uint64_t(vfs.f_blocks - vfs.f_bfree) * vfs.f_frsize;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<unsigned char> Bytes(const std::string& path) {
    const std::string text = Text(path);
    return {text.begin(), text.end()};
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every line the engine's log holds so far.
std::string EngineLog(const LiveSystem& live) {
    std::string all;
    for (const auto& e : fs::directory_iterator(live.RunFolder() + "/logs"))
        if (e.path().filename().string().rfind("LOG", 0) == 0) all += Text(e.path().string());
    return all;
}

class RestoreRefusals : public OnEachDatabase {};

TEST_P(RestoreRefusals, FilesBeyondTheirRowOrTheDiskAreRefusedBeforeAnythingIsWritten) {
    LiveSystem live(m_options);
    std::string inbound;
    RegReadString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                  inbound);
    ASSERT_FALSE(inbound.empty());
    SmallFileSystem disk(inbound, "8m");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small file system needs root";

    // One attachment of four bytes, in the backup as in the folder.
    Write(inbound + "/kept.bin", {'k', 'e', 'p', 't'});
    live.Exec(
        "INSERT INTO Attachments (AttachmentLocation,FileName,FileSize,IsInbound,"
        "ContentDisposition,MediaType,MediaSubType) VALUES ('kept.bin','kept.bin',4,1,"
        "'attachment','application','octet-stream')");
    std::string admin = live.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(admin.empty());
    ASSERT_EQ(live.PostMaintenance(admin, "dbbackups.orv", "<Action>backup</Action>").status, 200);
    ASSERT_NE(live.AwaitMaintenance(admin).find("<Results Code=\"4\""), std::string::npos);
    std::string good;
    for (const auto& e : fs::directory_iterator(live.RunFolder() + "/backup")) good = e.path();
    live.Exec("INSERT INTO Tickets (TicketBoxID,Subject) VALUES (1,'after the backup')");
    const std::string marker = "SELECT COUNT(*) FROM Tickets WHERE Subject='after the backup'";
    const uint64_t used = disk.Used();

    const auto restore = [&](const std::string& name) {
        EXPECT_EQ(live.PostMaintenance(admin, "dbbackups.orv",
                                       "<Action>restore</Action><SELECTID>" + name + "</SELECTID>")
                      .status,
                  200);
        return live.AwaitMaintenance(admin);
    };
    using crafted_backup::AttachmentFields;
    const struct {
        const char* name;
        uint32_t rowSize, fileBytes;
        const char* logged;
    } refusals[] = {
        // The row says 53 bytes; its record brings 4 MB, which the disk could hold.
        {"bomb.BAK", 53, 4u << 20, "holds a file larger than its row declares"},
        // Rows and files agree, but the file system has 8 MB.
        {"large.BAK", 16u << 20, 16u << 20, "its attachment files need 16.0 MB in "},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        Write(live.RunFolder() + "/backup/" + refusal.name,
              crafted_backup::Spliced(
                  Bytes(good), ARC_TABLE_ATTACHMENTS,
                  zlib_bomb::Deflated(AttachmentFields(refusal.rowSize, refusal.fileBytes),
                                      refusal.fileBytes),
                  true));
        const std::string results = restore(refusal.name);
        EXPECT_NE(results.find("<Results Code=\"5\""), std::string::npos) << results;
        EXPECT_NE(EngineLog(live).find(refusal.logged), std::string::npos) << EngineLog(live);
        EXPECT_FALSE(fs::exists(inbound + "/bomb.bin"));
        EXPECT_EQ(disk.Used(), used);
        EXPECT_EQ(live.QueryInt(marker), 1);
    }

    // The backup that fits restores: its file is in place already and takes no room.
    const std::string results = restore(fs::path(good).filename().string());
    EXPECT_NE(results.find("<Results Code=\"4\""), std::string::npos) << results;
    EXPECT_EQ(live.QueryInt(marker), 0);
    EXPECT_EQ(Text(inbound + "/kept.bin"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Databases, RestoreRefusals, ::testing::Bool(), DatabaseName);

}  // namespace
