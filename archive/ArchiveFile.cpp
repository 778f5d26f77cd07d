// The archive container: opening, reading and inflating records, field readers, ID maps, the
// write primitives and the extraction of embedded attachment files.
#include "archive/ArchiveFile.h"

#include <fcntl.h>
#include <sql.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "archive/ArchivedMessages.h"
#include "archive/ReadWindow.h"
#include "db/ODBCQuery.h"
#include "db/rows/Rows.h"
#include "foundation/AttachFns.h"
#include "foundation/DirectoryPath.h"
#include "foundation/Utf8.h"

static_assert(sizeof(TIMESTAMP_STRUCT) == 16, "archive timestamps are 16 bytes");

namespace {
constexpr size_t kInitialBuffer = 16384;
constexpr size_t kOutBuffer = 1 << 20;
// Records are small and many: the fastest level keeps backups quick at a modest cost in size.
constexpr int kDeflateLevel = 1;
constexpr int32_t kSmallRecord = 4096;
// The most bytes a file name in an attachment folder may take (NAME_MAX of the file system).
constexpr size_t kFileNameBytes = 255;
// Reading: compressed bytes fed to the inflater at a time, the part of a record inflated as it
// is loaded (nearly every record is whole in memory from the start; the rest follows as its
// fields ask), and the pieces in which an embedded file passes through.
constexpr size_t kInChunk = size_t(256) << 10;
constexpr size_t kEagerBytes = size_t(1) << 20;
constexpr size_t kFilePiece = size_t(1) << 20;

uint32_t GetU32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetU16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}
void PutU32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void PutU16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

bool WriteAll(int fd, const void* buffer, size_t length, uint64_t offset) {
    auto* p = static_cast<const unsigned char*>(buffer);
    while (length > 0) {
        ssize_t n = ::pwrite(fd, p, length, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        length -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// Writes length bytes at the file's position, through short writes and interruptions.
bool AppendAll(int fd, const unsigned char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Copies the first length bytes of one file to the position of another.
bool CopyPrefix(int from, int to, uint64_t length) {
    std::vector<unsigned char> chunk(size_t(std::min<uint64_t>(length, kOutBuffer)));
    for (uint64_t at = 0; at < length;) {
        const size_t n = size_t(std::min<uint64_t>(chunk.size(), length - at));
        bool none = false;
        if (!ReadAll(from, chunk.data(), n, at, &none) || !AppendAll(to, chunk.data(), n))
            return false;
        at += n;
    }
    return true;
}

void PutEntry(unsigned char* p, int32_t first, uint64_t offset, uint32_t last) {
    PutU32(p, uint32_t(first));
    PutU32(p + 4, uint32_t(offset >> 32));
    PutU32(p + 8, uint32_t(offset));
    PutU32(p + 12, last);
}
}  // namespace

void CArchiveFile::ZStreamDeleter::operator()(z_stream_s* stream) const {
    inflateEnd(stream);
    delete stream;
}

CArchiveFile::CArchiveFile(CODBCQuery* query)
    : m_record(kInitialBuffer), m_read(kInitialBuffer), m_query(query) {
    for (int i = 0; i < ARC_TABLE_COUNT; ++i) m_index[i].tableNumber = i;
}

CArchiveFile::~CArchiveFile() {
    // The packer writes into the file: it stops before the file closes.
    m_packer.reset();
}

int CArchiveFile::Open(const std::string& path, bool readOnly) {
    if (path.empty()) return ARC_EMPTY_PATH;
    m_path = path;
    m_packer.reset();
    m_file.Reset();
    m_headerWindow.Reset();
    m_recordWindow.Reset();
    m_writing = false;
    // Opened without O_TRUNC so that a writer never empties a file someone is reading.
    CUniqueFd fd(readOnly ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                          : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660));
    if (!fd.IsOpen()) return ARC_CANNOT_OPEN;
    if (::flock(fd.Get(), (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) return ARC_CANNOT_OPEN;
    if (!readOnly && ::ftruncate(fd.Get(), 0) != 0) return ARC_CANNOT_OPEN;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return ARC_CANNOT_OPEN;
    m_fileSize = uint64_t(st.st_size);

    if (readOnly) {
        unsigned char header[kArcHeaderBytes];
        bool none = false;
        if (!ReadAll(fd.Get(), header, sizeof(header), 0, &none)) return ARC_READ_FAILED;
        m_magic = GetU32(header);
        m_version = int32_t(GetU32(header + 4));
        m_tableCount = GetU32(header + 8);
        if (m_magic != kArcMagic) return ARC_BAD_MAGIC;
        if (m_tableCount > ARC_TABLE_COUNT) return ARC_BAD_MAGIC;
        std::vector<unsigned char> index(size_t(m_tableCount) * kArcEntryBytes);
        if (!index.empty() &&
            !ReadAll(fd.Get(), index.data(), index.size(), kArcHeaderBytes, &none))
            return ARC_READ_FAILED;
        for (uint32_t i = 0; i < m_tableCount; ++i) {
            const unsigned char* e = index.data() + i * kArcEntryBytes;
            m_index[i] = {int32_t(GetU32(e)), GetU32(e + 4), GetU32(e + 8), GetU32(e + 12)};
        }
    } else {
        m_magic = kArcMagic;
        m_version = kArcVersion;
        m_tableCount = ARC_TABLE_COUNT;
        std::vector<unsigned char> head(kArcHeaderBytes + ARC_TABLE_COUNT * kArcEntryBytes);
        PutU32(head.data(), m_magic);
        PutU32(head.data() + 4, uint32_t(m_version));
        PutU32(head.data() + 8, m_tableCount);
        for (int i = 0; i < ARC_TABLE_COUNT; ++i)
            PutEntry(head.data() + kArcHeaderBytes + i * kArcEntryBytes, m_index[i].tableNumber,
                     m_index[i].Offset(), m_index[i].recordCount);
        if (!WriteAll(fd.Get(), head.data(), head.size(), 0)) return ARC_WRITE_FAILED;
        m_writing = true;
        m_writeOffset = head.size();
        m_fileSize = head.size();
        m_out.clear();
        m_outAt = head.size();
        m_bodyCrc = crc32(0L, Z_NULL, 0);
        m_bodyLength = 0;
        for (auto& stored : m_stored) stored.clear();
    }
    m_file = std::move(fd);
    return ARC_OK;
}

int CArchiveFile::OpenByArchiveID(int archiveID, std::string* path) {
    const std::optional<ArchivesRow> row = ArchivesRow::ById(*m_query->GetConnection(), archiveID);
    if (!row) return ARC_NO_ARCHIVE_ROW;
    *path = row->ArcFilePath;
    return Open(*path, true);
}

int CArchiveFile::ReadRecordHeader(const ArcIndexEntry_t& table, uint32_t j,
                                   ArcRecordHeader_t* out) {
    if (!m_file.IsOpen()) return ARC_BEYOND_FILE;
    uint64_t offset = table.Offset();
    uint64_t step = uint64_t(j) * kArcEntryBytes;
    if (offset > m_fileSize || step > m_fileSize - offset) return ARC_BEYOND_FILE;
    unsigned char e[kArcEntryBytes];
    bool none = false;
    if (!m_headerWindow.Read(m_file.Get(), m_fileSize, e, sizeof(e), offset + step, &none))
        return ARC_BEYOND_FILE;
    *out = {int32_t(GetU32(e)), GetU32(e + 4), GetU32(e + 8), GetU32(e + 12)};
    return ARC_OK;
}

int CArchiveFile::ReadRecord(const ArcRecordHeader_t& header, uint64_t limit) {
    // A record that fails leaves no readable fields behind.
    m_readLength = 0;
    m_cursor = 0;
    m_base = 0;
    m_ended = true;
    const uint64_t offset = header.Offset();
    const uint32_t length = header.compressedLength;
    if (!m_file.IsOpen() || offset > m_fileSize || length > m_fileSize - offset)
        return ARC_BEYOND_FILE;
    if (!m_zstream) {
        auto* stream = new (std::nothrow) z_stream{};
        if (!stream) return ARC_INFLATE_FAILED;
        if (inflateInit(stream) != Z_OK) {
            delete stream;
            return ARC_INFLATE_FAILED;
        }
        m_zstream.reset(stream);
    } else if (inflateReset(m_zstream.get()) != Z_OK) {
        return ARC_INFLATE_FAILED;
    }
    m_zstream->next_in = nullptr;
    m_zstream->avail_in = 0;
    m_inNext = offset;
    m_inLeft = length;
    m_limit = std::min(limit, kArcMaxRecordBytes);
    m_fileDeclared = false;
    m_streamFailure = ARC_OK;
    m_ended = false;
    Pull(kEagerBytes);
    if (m_streamFailure != ARC_OK) {
        m_readLength = 0;
        return m_streamFailure;
    }
    return ARC_OK;
}

void CArchiveFile::SwapRecord(std::vector<unsigned char>& bytes, int32_t& length) {
    m_read.swap(bytes);
    // Inflating wants room to write to from the start.
    if (m_read.empty()) m_read.resize(kInitialBuffer);
    std::swap(m_readLength, length);
    m_cursor = 0;
    // What changes hands is a whole record, which its reader found within its bound.
    m_base = 0;
    m_ended = true;
    m_limit = uint64_t(m_readLength);
    m_fileDeclared = false;
    m_streamFailure = ARC_OK;
}

bool CArchiveFile::Pull(size_t wanted) {
    while (size_t(m_readLength) < wanted && !m_ended && m_streamFailure == ARC_OK) {
        const uint64_t produced = m_base + uint64_t(m_readLength);
        if (produced >= m_limit) break;  // what lies beyond is for FinishRecord to judge
        const size_t most = size_t(std::min<uint64_t>(m_limit - m_base, INT32_MAX));
        if (m_read.size() < std::min(wanted, most)) {
            try {
                m_read.resize(std::min(std::max(wanted, 2 * m_read.size()), most));
            } catch (const std::bad_alloc&) {
                m_streamFailure = ARC_NO_MEMORY;
                break;
            }
        }
        const size_t room =
            size_t(std::min<uint64_t>(m_read.size() - size_t(m_readLength), m_limit - produced));
        m_readLength += int32_t(InflateSome(m_read.data() + m_readLength, room));
    }
    return size_t(m_readLength) >= wanted;
}

size_t CArchiveFile::InflateSome(unsigned char* out, size_t room) {
    z_stream& z = *m_zstream;
    z.next_out = out;
    z.avail_out = uInt(std::min<size_t>(room, UINT_MAX));
    const uInt wanted = z.avail_out;
    while (z.avail_out > 0 && !m_ended && m_streamFailure == ARC_OK) {
        if (z.avail_in == 0 && m_inLeft > 0) {
            // The compressed bytes come in pieces too: a record's size never decides the memory.
            const size_t n = size_t(std::min<uint64_t>(m_inLeft, kInChunk));
            if (m_record.size() < n) m_record.resize(n);
            bool none = false;
            if (!m_recordWindow.Read(m_file.Get(), m_fileSize, m_record.data(), n, m_inNext,
                                     &none)) {
                m_streamFailure = none ? ARC_BEYOND_FILE : ARC_READ_FAILED;
                break;
            }
            m_inNext += n;
            m_inLeft -= n;
            z.next_in = m_record.data();
            z.avail_in = uInt(n);
        }
        const uInt inBefore = z.avail_in, outBefore = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_streamFailure = ARC_INFLATE_FAILED;
        } else if (z.avail_in == inBefore && z.avail_out == outBefore &&
                   !(z.avail_in == 0 && m_inLeft > 0)) {
            m_streamFailure = ARC_INFLATE_FAILED;  // cut short: no input left to finish it
        }
    }
    return size_t(wanted - z.avail_out);
}

int CArchiveFile::FinishRecord() {
    // The bytes the fields left unread are inflated and dropped: a record that goes on past its
    // bound is refused when it gets there, without the memory to hold it.
    while (!m_ended && m_streamFailure == ARC_OK) {
        const uint64_t produced = m_base + uint64_t(m_readLength);
        if (produced > m_limit) {
            m_streamFailure = ARC_TOO_LARGE;
            break;
        }
        m_base = produced;
        m_readLength = 0;
        m_cursor = 0;
        // One byte past the bound tells a record that ends there from one that goes on.
        const size_t room = size_t(std::min<uint64_t>(m_read.size(), m_limit + 1 - produced));
        m_readLength = int32_t(InflateSome(m_read.data(), room));
    }
    if (m_streamFailure == ARC_OK && m_base + uint64_t(m_readLength) > m_limit)
        m_streamFailure = ARC_TOO_LARGE;
    return m_streamFailure;
}

bool CArchiveFile::AtRecordEnd() {
    return !Fits(1);
}

int CArchiveFile::DeclareEmbeddedFile(const AttachmentsRow& row, uint32_t* bytes) {
    if (!Fits(4)) return ARC_PAST_RECORD;
    const uint32_t size = GetU32(&m_read[m_cursor]);
    // The count is the file's own word about itself; the row's size is what the restore writes
    // into the database, and a crafted record must not make one attachment of a few bytes fill
    // the attachment folder.
    if (size > std::min<uint64_t>(kArcMaxFileBytes, uint64_t(std::max(row.FileSize, 0))))
        return ARC_TOO_LARGE;
    // A record carries one file: its own size is all it adds to the record's bound.
    if (!m_fileDeclared) m_limit += size;
    m_fileDeclared = true;
    if (bytes) *bytes = size;
    return ARC_OK;
}

int CArchiveFile::StreamEmbeddedFile(
    const AttachmentsRow& row, const std::function<bool(const unsigned char*, size_t)>& sink) {
    int rc = DeclareEmbeddedFile(row);
    if (rc != ARC_OK) return rc;
    int count = 0;
    ReadLong(&count);
    uint64_t left = uint32_t(count);
    bool taken = true;
    while (left > 0) {
        if (m_cursor >= m_readLength) {
            // Everything before the cursor is spent: the next piece goes to the buffer's start.
            m_base += uint64_t(m_readLength);
            m_readLength = 0;
            m_cursor = 0;
            Pull(size_t(std::min<uint64_t>(left, kFilePiece)));
            if (m_readLength == 0)
                return m_streamFailure != ARC_OK ? m_streamFailure : ARC_PAST_RECORD;
        }
        const size_t n = size_t(std::min<uint64_t>(left, uint64_t(m_readLength - m_cursor)));
        if (taken) taken = sink(m_read.data() + m_cursor, n);
        m_cursor += int32_t(n);
        left -= n;
    }
    return taken ? ARC_OK : ARC_WRITE_FAILED;
}

int CArchiveFile::ReadByte(char* out) {
    if (!Fits(1)) return ARC_PAST_RECORD;
    *out = char(m_read[m_cursor]);
    m_cursor += 1;
    return ARC_OK;
}

int CArchiveFile::ReadLong(int* out) {
    if (!Fits(4)) return ARC_PAST_RECORD;
    *out = int(GetU32(&m_read[m_cursor]));
    m_cursor += 4;
    return ARC_OK;
}

int CArchiveFile::ReadTimeStamp(std::optional<TIMESTAMP_STRUCT>* out) {
    if (!Fits(16)) return ARC_PAST_RECORD;
    const unsigned char* p = &m_read[m_cursor];
    TIMESTAMP_STRUCT value{};
    value.year = SQLSMALLINT(GetU16(p));
    value.month = GetU16(p + 2);
    value.day = GetU16(p + 4);
    value.hour = GetU16(p + 6);
    value.minute = GetU16(p + 8);
    value.second = GetU16(p + 10);
    value.fraction = GetU32(p + 12);
    if (value.year == 0 && value.month == 0 && value.day == 0)
        out->reset();
    else
        *out = value;
    m_cursor += 16;
    return ARC_OK;
}

int CArchiveFile::ReadString(std::string* out, uint64_t maxBytes) {
    if (!Fits(4)) return ARC_PAST_RECORD;
    uint32_t n = GetU32(&m_read[m_cursor]);
    if (n > maxBytes) return ARC_TOO_LARGE;
    if (!Fits(4 + int64_t(n))) return ARC_PAST_RECORD;
    Utf16LEToUtf8(&m_read[m_cursor + 4], n / 2, *out);
    // A text ends at its first NUL, as the database keeps it.
    out->resize(std::strlen(out->c_str()));
    m_cursor += int32_t(4 + n);
    return ARC_OK;
}

void CArchiveFile::TranslateID(int tableNumber, int* id) const {
    if (*id == 0 || tableNumber < 0 || tableNumber >= ARC_TABLE_COUNT) return;
    const auto& map = m_idMaps[tableNumber];
    auto it = map.find(*id);
    if (it != map.end()) *id = it->second;
}

void CArchiveFile::TranslateObjectID(int* objectID) const {
    if (*objectID == 0) return;
    auto it = m_objectIDMap.find(*objectID);
    if (it != m_objectIDMap.end()) *objectID = it->second;
}

void CArchiveFile::AddIDMapping(int tableNumber, int oldID, int newID) {
    if (tableNumber < 0 || tableNumber >= ARC_TABLE_COUNT) return;
    // An ID kept as it was needs no entry (TranslateID leaves unmapped IDs alone): a restore
    // into a cleared database keeps every ID, and its maps stay empty instead of holding a
    // million entries to look up.
    if (oldID == newID)
        m_idMaps[tableNumber].erase(oldID);
    else
        m_idMaps[tableNumber][oldID] = newID;
}

void CArchiveFile::AddObjectIDMapping(int oldObjectID, int newObjectID) {
    m_objectIDMap[oldObjectID] = newObjectID;
}

int CArchiveFile::Reserve(size_t length) {
    size_t need = size_t(m_recordUsed) + length;
    if (need > size_t(INT32_MAX)) return ARC_NO_MEMORY;
    try {
        if (m_record.size() < need) m_record.resize(std::max(need, 2 * m_record.size()));
    } catch (const std::bad_alloc&) {
        return ARC_NO_MEMORY;
    }
    return ARC_OK;
}

int CArchiveFile::Append(const void* data, size_t length) {
    const int rc = Reserve(length);
    if (rc != ARC_OK) return rc;
    if (length) std::memcpy(m_record.data() + m_recordUsed, data, length);
    m_recordUsed += int32_t(length);
    return ARC_OK;
}

int CArchiveFile::WriteByte(char value) {
    return Append(&value, 1);
}

int CArchiveFile::WriteLong(int value) {
    unsigned char b[4];
    PutU32(b, uint32_t(value));
    return Append(b, 4);
}

int CArchiveFile::WriteTimeStamp(const std::optional<TIMESTAMP_STRUCT>& value) {
    unsigned char b[16] = {};
    if (value) {
        PutU16(b, uint16_t(value->year));
        PutU16(b + 2, value->month);
        PutU16(b + 4, value->day);
        PutU16(b + 6, value->hour);
        PutU16(b + 8, value->minute);
        PutU16(b + 10, value->second);
        PutU32(b + 12, uint32_t(value->fraction));
    }
    return Append(b, 16);
}

int CArchiveFile::WriteString(const char* text) {
    // Converted straight into the record, behind its count: the most the text can take is
    // reserved first, the count filled in once the text is written.
    const size_t bytes = text ? std::strlen(text) : 0;
    const int rc = Reserve(4 + 2 * bytes);
    if (rc != ARC_OK) return rc;
    unsigned char* at = m_record.data() + m_recordUsed;
    const size_t written = Utf8ToUtf16LE(std::string_view(text ? text : "", bytes), at + 4);
    PutU32(at, uint32_t(written));
    m_recordUsed += int32_t(4 + written);
    return ARC_OK;
}

int CArchiveFile::WriteBlob(const void* data, uint32_t length) {
    unsigned char b[4];
    PutU32(b, length);
    int32_t start = m_recordUsed;
    int rc = Append(b, 4);
    if (rc == ARC_OK) rc = Append(data, length);
    if (rc != ARC_OK) m_recordUsed = start;
    return rc;
}

int CArchiveFile::WriteAttachmentFile(const AttachmentsRow& row) {
    std::string folder = GetAttachFolder(AttachKindOfRow(row));
    std::string path;
    CUniqueFd fd;
    if (JoinAttachLocation(folder, row.AttachmentLocation, &path))
        fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return WriteLong(0);
    uint64_t size = uint64_t(st.st_size);
    if (size >= (uint64_t(1) << 32)) {
        WriteLong(int(uint32_t(size)));
        return ARC_NO_ARCHIVE_ROW;
    }
    // What no restore would take back is not written either.
    if (size > std::min<uint64_t>(kArcMaxFileBytes, uint64_t(std::max(row.FileSize, 0))))
        return ARC_TOO_LARGE;
    int32_t countAt = m_recordUsed;
    int rc = WriteLong(int(uint32_t(size)));
    if (rc != ARC_OK) return rc;
    size_t need = size_t(m_recordUsed) + size_t(size);
    try {
        if (m_record.size() < need) m_record.resize(need);
    } catch (const std::bad_alloc&) {
        m_recordUsed = countAt;
        return ARC_NO_MEMORY;
    }
    bool none = false;
    if (size && !ReadAll(fd.Get(), m_record.data() + m_recordUsed, size_t(size), 0, &none)) {
        PutU32(m_record.data() + countAt, 0);
        return ARC_READ_FAILED;
    }
    m_recordUsed = int32_t(need);
    return ARC_OK;
}

int CArchiveFile::WriteOut(const void* data, size_t length) {
    try {
        const auto* p = static_cast<const unsigned char*>(data);
        m_out.insert(m_out.end(), p, p + length);
    } catch (const std::bad_alloc&) {
        return ARC_NO_MEMORY;
    }
    m_writeOffset += length;
    return m_out.size() >= kOutBuffer ? FlushOut() : ARC_OK;
}

int CArchiveFile::FlushOut() {
    if (m_out.empty()) return ARC_OK;
    m_bodyCrc = crc32(m_bodyCrc, m_out.data(), uInt(m_out.size()));
    if (!WriteAll(m_file.Get(), m_out.data(), m_out.size(), m_outAt)) return ARC_WRITE_FAILED;
    m_outAt += m_out.size();
    m_bodyLength += m_out.size();
    m_out.clear();
    return ARC_OK;
}

namespace {

struct DeflateDeleter {
    void operator()(z_stream_s* stream) const {
        deflateEnd(stream);
        delete stream;
    }
};

// One compressing thread's streams, set up once and reset per record. Resetting clears a
// stream's hash table, so small records (most rows) get a stream with a small one; the window
// stays zlib's usual one so that every reader inflates them.
class CDeflater {
public:
    // Appends the record's zlib stream to out; ARC_OK or the failure.
    int Pack(const unsigned char* data, int32_t length, std::vector<unsigned char>& out) {
        const bool small = length <= kSmallRecord;
        auto& stream = m_streams[small ? 0 : 1];
        if (!stream) {
            auto* made = new (std::nothrow) z_stream{};
            if (!made) return ARC_NO_MEMORY;
            if (deflateInit2(made, kDeflateLevel, Z_DEFLATED, 15, small ? 1 : 8,
                             Z_DEFAULT_STRATEGY) != Z_OK) {
                delete made;
                return ARC_NO_MEMORY;
            }
            stream.reset(made);
        } else if (deflateReset(stream.get()) != Z_OK) {
            return ARC_WRITE_FAILED;
        }
        z_stream& z = *stream;
        const size_t at = out.size();
        const uLong bound = deflateBound(&z, uLong(length));
        try {
            out.resize(at + bound);
        } catch (const std::bad_alloc&) {
            return ARC_NO_MEMORY;
        }
        z.next_in = const_cast<unsigned char*>(data);
        z.avail_in = uInt(length);
        z.next_out = out.data() + at;
        z.avail_out = uInt(bound);
        const int rc = deflate(&z, Z_FINISH);
        if (rc == Z_MEM_ERROR) return ARC_NO_MEMORY;
        if (rc != Z_STREAM_END) return ARC_WRITE_FAILED;
        out.resize(at + z.total_out);
        return ARC_OK;
    }

private:
    std::unique_ptr<z_stream_s, DeflateDeleter> m_streams[2];
};

}  // namespace

// Compresses the records on threads of their own while the caller builds the next ones:
// compressing is about half of a backup's work. Records travel in batches, so that the threads
// meet once per batch rather than once per row; batches are compressed side by side and written
// in the order they were handed over. A failure is kept and answered from then on.
class CArchiveFile::CPacker {
public:
    explicit CPacker(CArchiveFile& owner) : m_owner(owner) {
        // Compressing costs about twice the reading, so every core but the reader's takes a share.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = std::max(cores, 2u) - 1;
        for (unsigned i = 0; i < count; ++i) m_threads.emplace_back([this] { Run(); });
    }
    ~CPacker() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.clear();
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    // Appends a record to the batch being filled and hands the batch over once it is full.
    int Add(int table, int rowID, const unsigned char* data, int32_t length) {
        try {
            m_filling.entries.push_back({table, rowID, m_filling.bytes.size(), length, 0});
            m_filling.bytes.insert(m_filling.bytes.end(), data, data + length);
        } catch (const std::bad_alloc&) {
            return ARC_NO_MEMORY;
        }
        return m_filling.Full() ? HandOver() : Error();
    }

    // Waits until every record is written; the first failure, if any.
    int Finish() {
        const int rc = m_filling.entries.empty() ? ARC_OK : HandOver();
        std::unique_lock<std::mutex> lock(m_lock);
        m_space.wait(lock, [this] {
            return (m_queue.empty() && m_working == 0 && m_done.empty()) || m_error != ARC_OK;
        });
        return rc != ARC_OK ? rc : m_error;
    }

private:
    static constexpr size_t kQueued = 8;
    static constexpr size_t kBatchBytes = 1 << 20;
    static constexpr size_t kBatchRecords = 2048;

    struct Batch {
        struct Entry {
            int table;
            int rowID;
            size_t offset;
            int32_t length;
            uint32_t packedLength;
        };
        uint64_t sequence = 0;
        std::vector<unsigned char> bytes;
        std::vector<unsigned char> packed;
        std::vector<Entry> entries;
        bool Full() const { return bytes.size() >= kBatchBytes || entries.size() >= kBatchRecords; }
    };

    int Error() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_error;
    }

    int HandOver() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_space.wait(lock, [this] { return m_queue.size() < kQueued || m_error != ARC_OK; });
        if (m_error != ARC_OK) return m_error;
        m_filling.sequence = m_handedOver++;
        m_queue.push_back(std::move(m_filling));
        m_filling = Batch{};
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
            m_filling.bytes.clear();
            m_filling.packed.clear();
            m_filling.entries.clear();
        }
        m_ready.notify_one();
        return ARC_OK;
    }

    int Compress(Batch& batch, CDeflater& deflater) {
        for (Batch::Entry& e : batch.entries) {
            const size_t before = batch.packed.size();
            const int rc = deflater.Pack(batch.bytes.data() + e.offset, e.length, batch.packed);
            if (rc != ARC_OK) return rc;
            e.packedLength = uint32_t(batch.packed.size() - before);
        }
        return ARC_OK;
    }

    int Write(const Batch& batch) {
        size_t at = 0;
        for (const Batch::Entry& e : batch.entries) {
            const int rc =
                m_owner.WritePacked(e.table, e.rowID, batch.packed.data() + at, e.packedLength);
            if (rc != ARC_OK) return rc;
            at += e.packedLength;
        }
        return ARC_OK;
    }

    void Run() {
        CDeflater deflater;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_ready.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_stopping) return;
            Batch batch = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_working;
            lock.unlock();
            int rc = m_error == ARC_OK ? Compress(batch, deflater) : ARC_OK;
            lock.lock();
            if (rc != ARC_OK && m_error == ARC_OK) m_error = rc;
            const uint64_t sequence = batch.sequence;
            m_done.emplace(sequence, std::move(batch));
            // Batches leave in the order they came: whoever finds the next one done writes it.
            while (!m_writingOut && !m_done.empty() && m_done.begin()->first == m_written) {
                m_writingOut = true;
                Batch next = std::move(m_done.begin()->second);
                m_done.erase(m_done.begin());
                lock.unlock();
                rc = m_error == ARC_OK ? Write(next) : ARC_OK;
                lock.lock();
                if (rc != ARC_OK && m_error == ARC_OK) m_error = rc;
                ++m_written;
                m_writingOut = false;
                m_spare.push_back(std::move(next));
            }
            --m_working;
            m_space.notify_all();
        }
    }

    CArchiveFile& m_owner;
    Batch m_filling;  // the caller's side only
    std::mutex m_lock;
    std::condition_variable m_ready, m_space;
    std::deque<Batch> m_queue;
    std::map<uint64_t, Batch> m_done;
    std::vector<Batch> m_spare;
    uint64_t m_handedOver = 0;
    uint64_t m_written = 0;
    int m_working = 0;
    bool m_writingOut = false;
    bool m_stopping = false;
    int m_error = ARC_OK;
    std::vector<std::thread> m_threads;
};

int CArchiveFile::StoreRecord(int tableNumber, int rowID) {
    if (!m_writing || tableNumber < 0 || tableNumber >= ARC_TABLE_COUNT) return ARC_WRITE_FAILED;
    try {
        if (!m_packer) m_packer = std::make_unique<CPacker>(*this);
    } catch (const std::exception&) {
        return ARC_NO_MEMORY;
    }
    const int rc = m_packer->Add(tableNumber, rowID, m_record.data(), m_recordUsed);
    m_recordUsed = 0;
    return rc;
}

int CArchiveFile::WritePacked(int tableNumber, int rowID, const unsigned char* packed,
                              uint32_t length) {
    const uint64_t offset = m_writeOffset;
    const int rc = WriteOut(packed, length);
    if (rc != ARC_OK) return rc;
    try {
        m_stored[tableNumber].push_back({rowID, uint32_t(offset >> 32), uint32_t(offset), length});
    } catch (const std::bad_alloc&) {
        return ARC_NO_MEMORY;
    }
    m_fileSize = m_writeOffset;
    return ARC_OK;
}

int CArchiveFile::FinishWrite() {
    if (!m_writing) return ARC_WRITE_FAILED;
    if (m_packer) {
        const int rc = m_packer->Finish();
        m_packer.reset();
        if (rc != ARC_OK) return rc;
    }
    std::vector<unsigned char> bytes;
    for (int t = 0; t < ARC_TABLE_COUNT; ++t) {
        const auto& headers = m_stored[t];
        m_index[t] = {t, uint32_t(m_writeOffset >> 32), uint32_t(m_writeOffset),
                      uint32_t(headers.size())};
        bytes.assign(headers.size() * kArcEntryBytes, 0);
        for (size_t j = 0; j < headers.size(); ++j)
            PutEntry(bytes.data() + j * kArcEntryBytes, headers[j].rowID, headers[j].Offset(),
                     headers[j].compressedLength);
        if (WriteOut(bytes.data(), bytes.size()) != ARC_OK) return ARC_WRITE_FAILED;
    }
    if (FlushOut() != ARC_OK) return ARC_WRITE_FAILED;
    std::vector<unsigned char> head(kArcHeaderBytes + ARC_TABLE_COUNT * kArcEntryBytes);
    PutU32(head.data(), m_magic);
    PutU32(head.data() + 4, uint32_t(m_version));
    PutU32(head.data() + 8, m_tableCount);
    for (int t = 0; t < ARC_TABLE_COUNT; ++t)
        PutEntry(head.data() + kArcHeaderBytes + t * kArcEntryBytes, m_index[t].tableNumber,
                 m_index[t].Offset(), m_index[t].recordCount);
    if (!WriteAll(m_file.Get(), head.data() + kArcHeaderBytes, head.size() - kArcHeaderBytes,
                  kArcHeaderBytes))
        return ARC_WRITE_FAILED;
    const uLong crc = crc32_combine(crc32(crc32(0L, Z_NULL, 0), head.data(), uInt(head.size())),
                                    m_bodyCrc, z_off_t(m_bodyLength));
    unsigned char trailer[kArcTrailerBytes];
    PutU32(trailer, kArcTrailerMagic);
    PutU32(trailer + 4, uint32_t(crc));
    PutU32(trailer + 8, uint32_t(m_writeOffset));
    PutU32(trailer + 12, uint32_t(m_writeOffset >> 32));
    if (!WriteAll(m_file.Get(), trailer, sizeof(trailer), m_writeOffset)) return ARC_WRITE_FAILED;
    m_fileSize = m_writeOffset + kArcTrailerBytes;
    m_writing = false;
    return ARC_OK;
}

int CArchiveFile::VerifyChecksum() {
    if (!m_file.IsOpen() || m_fileSize < uint64_t(kArcHeaderBytes + kArcTrailerBytes))
        return ARC_NOT_FOUND;
    unsigned char trailer[kArcTrailerBytes];
    const uint64_t length = m_fileSize - kArcTrailerBytes;
    bool none = false;
    if (!ReadAll(m_file.Get(), trailer, sizeof(trailer), length, &none)) return ARC_READ_FAILED;
    const uint64_t stated = uint64_t(GetU32(trailer + 8)) | uint64_t(GetU32(trailer + 12)) << 32;
    if (GetU32(trailer) != kArcTrailerMagic || stated != length) return ARC_NOT_FOUND;
    std::vector<unsigned char> chunk(kOutBuffer);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (uint64_t at = 0; at < length;) {
        const size_t n = size_t(std::min<uint64_t>(chunk.size(), length - at));
        if (!ReadAll(m_file.Get(), chunk.data(), n, at, &none)) return ARC_CORRUPT;
        crc = crc32(crc, chunk.data(), uInt(n));
        at += n;
    }
    return uint32_t(crc) == GetU32(trailer + 4) ? ARC_OK : ARC_CORRUPT;
}

bool CArchiveFile::IsClaimed(int tableNumber, int id) const {
    if (tableNumber < 0 || tableNumber >= ARC_TABLE_COUNT) return false;
    return m_claimed[tableNumber].count(id) != 0;
}

void CArchiveFile::Claim(int tableNumber, int id) {
    if (tableNumber >= 0 && tableNumber < ARC_TABLE_COUNT) m_claimed[tableNumber].insert(id);
}

int CArchiveFile::CreateExtractTarget(AttachmentsRow& row, CUniqueFd& fd, std::string& full) {
    std::string& location = row.AttachmentLocation;
    std::string clean;
    for (char c : row.FileName)
        if (!std::strchr("\\/:*?\"<>|", c)) clean += c;
    const std::string folder = GetAttachFolder(AttachKindOfRow(row));
    for (int counter = 1;; ++counter) {
        if (!JoinAttachLocation(folder, location, &full)) return ARC_CANNOT_CREATE;
        std::string parent = full.substr(0, full.rfind('/'));
        if (!MakeDirectoryPathWide(parent)) return ARC_CANNOT_CREATE;
        fd.Reset(::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660));
        if (fd.IsOpen()) return ARC_OK;
        if (errno != EEXIST && errno != EISDIR) return ARC_CANNOT_CREATE;
        // The name is taken: the file goes to the folder's root under its clean name. The name
        // is cut on a whole character before the counter, to what a file name in the folder can
        // hold, so that a long name still yields a new name each round.
        const std::string suffix = "(" + std::to_string(counter) + ")";
        const size_t room = kFileNameBytes - suffix.size();
        location = clean.substr(0, Utf8PrefixLength(clean, room)) + suffix;
    }
}

int CArchiveFile::ExtractFile(AttachmentsRow& row) {
    if (!Fits(4)) return ARC_PAST_RECORD;
    if (GetU32(&m_read[m_cursor]) == 0) return SkipEmbeddedFile(row);
    const int declared = DeclareEmbeddedFile(row);
    if (declared != ARC_OK) return declared;
    CUniqueFd fd;
    std::string full;
    const int created = CreateExtractTarget(row, fd, full);
    if (created != ARC_OK) {
        SkipEmbeddedFile(row);
        return created;
    }
    bool written = true;
    int rc = StreamEmbeddedFile(row, [&](const unsigned char* data, size_t n) {
        return written = AppendAll(fd.Get(), data, n);
    });
    if (::close(fd.Get()) != 0) written = false;
    static_cast<void>(fd.Release());
    if (rc == ARC_OK && !written) rc = ARC_WRITE_FAILED;
    if (rc != ARC_OK) {
        // A half-written attachment would later be served as if it were whole.
        ::unlink(full.c_str());
        return rc;
    }
    if (m_trackExtracted) m_extracted.push_back(full);
    return ARC_OK;
}

int CArchiveFile::PlaceEmbeddedFile(AttachmentsRow& row) {
    uint32_t size = 0;
    const int declared = DeclareEmbeddedFile(row, &size);
    if (declared != ARC_OK) return declared;
    std::string path;
    CUniqueFd existing;
    if (size != 0 &&
        JoinAttachLocation(GetAttachFolder(AttachKindOfRow(row)), row.AttachmentLocation, &path))
        existing.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!existing.IsOpen() || ::fstat(existing.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t(st.st_size) != size)
        return ExtractFile(row);

    // Compared piece by piece as the file passes: the first difference opens a new file under a
    // free name, which takes the equal bytes before it from the existing file and the rest from
    // the record.
    CUniqueFd fd;
    std::string full;
    uint64_t at = 0;
    int rc = ARC_OK;
    std::vector<unsigned char> chunk;
    const int streamed = StreamEmbeddedFile(row, [&](const unsigned char* data, size_t n) {
        if (!fd.IsOpen()) {
            bool none = false;
            chunk.resize(n);
            if (ReadAll(existing.Get(), chunk.data(), n, at, &none) &&
                std::memcmp(chunk.data(), data, n) == 0) {
                at += n;
                return true;
            }
            rc = CreateExtractTarget(row, fd, full);
            if (rc != ARC_OK) return false;
            if (!CopyPrefix(existing.Get(), fd.Get(), at)) rc = ARC_WRITE_FAILED;
        }
        if (rc == ARC_OK && !AppendAll(fd.Get(), data, n)) rc = ARC_WRITE_FAILED;
        at += n;
        return rc == ARC_OK;
    });
    if (!fd.IsOpen()) return rc != ARC_OK ? rc : streamed;  // in place, or nowhere to write
    if (::close(fd.Get()) != 0 && rc == ARC_OK) rc = ARC_WRITE_FAILED;
    static_cast<void>(fd.Release());
    if (rc == ARC_OK) rc = streamed;
    if (rc != ARC_OK) {
        ::unlink(full.c_str());
        return rc;
    }
    if (m_trackExtracted) m_extracted.push_back(full);
    return ARC_OK;
}

int CArchiveFile::SkipEmbeddedFile(const AttachmentsRow& row) {
    return StreamEmbeddedFile(row, [](const unsigned char*, size_t) { return true; });
}

AttachKind AttachKindOfRow(const AttachmentsRow& row) {
    return AttachKindOf(row.IsInbound, row.ContentDisposition == "noteattach");
}

bool MakeDirectoryPathWide(std::string& path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return MakeDirectoryPath(path);
}
