// Small archives for the archive tests, built with the container's own write primitives, plus
// a temporary folder with a configuration that names the attachment folders.
#pragma once

#include <gtest/gtest.h>
#include <sql.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "archive/ArchiveFile.h"
#include "foundation/Registry.h"

namespace archive_test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "orv-archive-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_path = ::mkdtemp(buffer.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Names the three attachment folders in dir. Without a configuration of its own (a test
// database brings one) it points the configuration at a file in dir.
class AttachFolders {
public:
    explicit AttachFolders(const TempDir& dir, bool ownConfig = true)
        : inbound(dir / "in"), outbound(dir / "out"), note(dir / "note"), m_ownConfig(ownConfig) {
        if (ownConfig) ::setenv("ORV_CONFIG", (dir / "config.txt").c_str(), 1);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                       inbound.c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                       (outbound + "/").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder", note.c_str());
    }
    ~AttachFolders() {
        if (m_ownConfig) ::unsetenv("ORV_CONFIG");
    }
    std::string inbound, outbound, note;

private:
    bool m_ownConfig;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void PutU32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

inline uint32_t GetU32(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes[at + i];
    return v;
}

// Writes an archive record by record; each record's fields come from a callback.
class ArchiveBuilder {
public:
    explicit ArchiveBuilder(const std::string& path) : m_file(nullptr) {
        EXPECT_EQ(m_file.Open(path, false), ARC_OK);
    }
    ArchiveBuilder& Add(int table, int rowID, const std::function<void(CArchiveFile&)>& fill) {
        m_file.ClearRecord();
        fill(m_file);
        EXPECT_EQ(m_file.StoreRecord(table, rowID), ARC_OK);
        return *this;
    }
    void Finish() { EXPECT_EQ(m_file.FinishWrite(), ARC_OK); }
    CArchiveFile& File() { return m_file; }

private:
    CArchiveFile m_file;
};

// The record header of the j-th record of a table in a finished archive.
inline ArcRecordHeader_t HeaderOf(CArchiveFile& file, int table, uint32_t j = 0) {
    ArcRecordHeader_t header;
    EXPECT_EQ(file.ReadRecordHeader(file.IndexEntry(table), j, &header), ARC_OK);
    return header;
}

// Reads the j-th record of a table and puts the cursor at its start.
inline int LoadRecord(CArchiveFile& file, int table, uint32_t j = 0) {
    int rc = file.ReadRecord(HeaderOf(file, table, j));
    file.SetCursor(0);
    return rc;
}

}  // namespace archive_test
