// Backups made hostile from a good one: a record of a table swapped for any zlib stream, and the
// fields of an attachment record whose row and file may say different things about its size.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveFile.h"

namespace crafted_backup {

inline uint32_t U32At(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

inline void PutU32At(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The backup with the first record of the table replaced by the zlib stream, appended at its
// end; with a checksum (the restore meets the record) or without (the file check meets it).
inline std::vector<unsigned char> Spliced(const std::vector<unsigned char>& good, int table,
                                          const std::vector<unsigned char>& record,
                                          bool withChecksum) {
    std::vector<unsigned char> crafted(good.begin(), good.end() - kArcTrailerBytes);
    const size_t entry = kArcHeaderBytes + size_t(table) * kArcEntryBytes;
    EXPECT_EQ(U32At(crafted, entry), uint32_t(table));
    EXPECT_GT(U32At(crafted, entry + 12), 0u);
    const size_t header = U32At(crafted, entry + 8);
    PutU32At(crafted, header + 4, 0);
    PutU32At(crafted, header + 8, uint32_t(crafted.size()));
    PutU32At(crafted, header + 12, uint32_t(record.size()));
    crafted.insert(crafted.end(), record.begin(), record.end());
    if (withChecksum) {
        const uint64_t length = crafted.size();
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), crafted.data(), uInt(crafted.size()));
        crafted.resize(crafted.size() + kArcTrailerBytes);
        PutU32At(crafted, length, kArcTrailerMagic);
        PutU32At(crafted, length + 4, uint32_t(crc));
        PutU32At(crafted, length + 8, uint32_t(length));
        PutU32At(crafted, length + 12, uint32_t(length >> 32));
    }
    return crafted;
}

// The row fields of an inbound attachment record at the location, declaring rowSize bytes, and
// the count of its file (whose bytes the caller appends).
inline std::vector<unsigned char> AttachmentFields(uint32_t rowSize, uint32_t fileBytes,
                                                   const std::string& location = "bomb.bin") {
    CArchiveFile fields(nullptr);
    fields.ClearRecord();
    fields.WriteString(location.c_str());
    fields.WriteLong(int(rowSize));
    fields.WriteLong(2);
    for (const char* text : {"", "application", "octet-stream", "attachment", "bomb.bin", ""})
        fields.WriteString(text);
    fields.WriteByte(1);
    fields.WriteLong(int(fileBytes));
    return {fields.RecordData(), fields.RecordData() + fields.RecordLength()};
}

}  // namespace crafted_backup
