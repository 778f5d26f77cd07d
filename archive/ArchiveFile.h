// CArchiveFile: the ".ARC" container into which maintenance moves old tickets, messages and
// attachments: a header, an index of tables, per table an array of record headers, and one
// zlib-compressed record per row. Every operation answers with one of the ArcResult codes.
#pragma once

#include <sqltypes.h>  // TIMESTAMP_STRUCT, SQLLEN

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/ReadWindow.h"
#include "archive/UniqueFd.h"

class CODBCQuery;
enum class AttachKind;
struct AttachmentsRow;
struct InboundMessagesRow;
struct OutboundMessagesRow;
struct TicketsRow;
struct z_stream_s;
class CRestoreBatch;

enum ArcResult : int {
    ARC_OK = 0,
    ARC_WRITE_FAILED = 1,
    ARC_READ_FAILED = 2,
    ARC_NO_MEMORY = 3,
    ARC_INFLATE_FAILED = 5,
    ARC_NOT_FOUND = 6,
    ARC_BAD_MAGIC = 7,  // also a header that announces more tables than the index holds
    ARC_CANNOT_OPEN = 8,
    ARC_BEYOND_FILE = 9,
    ARC_PAST_RECORD = 10,
    ARC_NO_ARCHIVE_ROW = 11,  // also an attachment file of 4 GB or more
    ARC_CANNOT_CREATE = 12,
    ARC_NO_EMBEDDED_FILE = 13,  // the attachment's record carries no file
    ARC_CORRUPT = 14,           // the file's checksum does not match its content
    ARC_TOO_LARGE = 15,         // a record inflates past what its table's record can hold
    ARC_EMPTY_PATH = -1,
};

// Table numbers of the container's index that the front end reads or maps through.
enum ArcTable : int {
    ARC_TABLE_REGISTRY = 9,
    ARC_TABLE_AGENTS = 18,
    ARC_TABLE_SIGNATURES = 20,
    ARC_TABLE_CONTACTS = 21,
    ARC_TABLE_TICKETBOXFOOTERS = 24,
    ARC_TABLE_TICKETBOXHEADERS = 25,
    ARC_TABLE_TICKETBOXES = 26,
    ARC_TABLE_TICKETS = 27,
    ARC_TABLE_MESSAGESOURCES = 29,
    ARC_TABLE_ROUTINGRULES = 30,
    ARC_TABLE_OUTBOUNDMESSAGES = 31,
    ARC_TABLE_INBOUNDMESSAGES = 32,
    ARC_TABLE_INBOUNDMESSAGEATTACHMENTS = 44,
    ARC_TABLE_OUTBOUNDMESSAGEATTACHMENTS = 46,
    ARC_TABLE_ATTACHMENTS = 59,
    ARC_TABLE_COUNT = 111,
};

constexpr uint32_t kArcMagic = 0x0DFAC001;
constexpr int32_t kArcVersion = 0x05010000;
constexpr int kArcHeaderBytes = 12;
constexpr int kArcEntryBytes = 16;
// Containers written here end with a trailer: this mark, the CRC-32 of every byte before the
// trailer and their count (u32, u32, u64). Readers that do not know it never look past the index.
constexpr uint32_t kArcTrailerMagic = 0x4B435754;
constexpr int kArcTrailerBytes = 16;
// No record of any table inflates past this; readers that know the table pass a tighter bound.
constexpr uint64_t kArcMaxRecordBytes = uint64_t(INT32_MAX);
// The most a text of a record may take (counted UTF-16): a column's text far beyond any column's
// width in characters (another version's may be wider), and a long text far
// above any mail the system handles. A field that declares more is refused unread.
constexpr uint64_t kArcMaxTextBytes = uint64_t(1) << 20;
constexpr uint64_t kArcMaxLongTextBytes = uint64_t(64) << 20;
// The most an attachment's file embedded in a record may hold: no mail or upload the system
// takes comes near it. A record that declares more is refused, and a backup refuses to write one.
// Below that, a file may hold no more than its row's FileSize says.
constexpr uint64_t kArcMaxFileBytes = uint64_t(1) << 30;

// The folder an attachment row's file lies in: the note folder when the row's disposition is
// exactly "noteattach" (letter case included), else the inbound or the outbound folder.
AttachKind AttachKindOfRow(const AttachmentsRow& row);

struct ArcIndexEntry_t {
    int32_t tableNumber = 0;
    uint32_t offsetHigh = 0;
    uint32_t offsetLow = 0;
    uint32_t recordCount = 0;
    uint64_t Offset() const { return (uint64_t(offsetHigh) << 32) | offsetLow; }
};

struct ArcRecordHeader_t {
    int32_t rowID = 0;
    uint32_t offsetHigh = 0;
    uint32_t offsetLow = 0;
    uint32_t compressedLength = 0;
    uint64_t Offset() const { return (uint64_t(offsetHigh) << 32) | offsetLow; }
};

class CArchiveFile {
public:
    explicit CArchiveFile(CODBCQuery* query);
    ~CArchiveFile();
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // Readers share the file; a writer has it alone. Either waits for nobody: a conflicting
    // open answers ARC_CANNOT_OPEN at once.
    int Open(const std::string& path, bool readOnly);
    int OpenByArchiveID(int archiveID, std::string* path);

    // Loads one record: its first megabyte (nearly every record whole) is inflated at once, the
    // rest as the field readers ask for it, never past limit (the most the table's fields can
    // hold, ArchiveRows.h; an embedded file adds the size it declares). The compressed bytes too
    // are read in pieces, so a small crafted file cannot make the reader hold gigabytes, and a
    // large attachment passes through (ExtractFile) without being held whole.
    int ReadRecord(const ArcRecordHeader_t& header, uint64_t limit = kArcMaxRecordBytes);
    // Inflates and drops what the fields of the record left unread: ARC_OK when the record ends
    // within its bound, ARC_TOO_LARGE as soon as it goes past it, or the inflater's failure.
    int FinishRecord();
    // The j-th record header of a table's array: ARC_OK or ARC_BEYOND_FILE.
    int ReadRecordHeader(const ArcIndexEntry_t& table, uint32_t j, ArcRecordHeader_t* out);
    // The inflated record changes hands with bytes (length of them used): another reader of the
    // same file loads records ahead of this one (CRecordReadAhead). The cursor goes back to the
    // record's start. Only for a record that is whole in memory (RecordWhole).
    void SwapRecord(std::vector<unsigned char>& bytes, int32_t& length);
    bool RecordWhole() const { return m_ended && m_base == 0; }

    int ReadByte(char* out);
    int ReadLong(int* out);
    // A date of all zeros is none.
    int ReadTimeStamp(std::optional<TIMESTAMP_STRUCT>* out);
    // A counted UTF-16 text, whole, as UTF-8; ARC_TOO_LARGE, unread, when it declares more than
    // maxBytes (a long text passes kArcMaxLongTextBytes).
    int ReadString(std::string* out, uint64_t maxBytes = kArcMaxTextBytes);

    void TranslateID(int tableNumber, int* id) const;
    void TranslateObjectID(int* objectID) const;
    void AddIDMapping(int tableNumber, int oldID, int newID);
    void AddObjectIDMapping(int oldObjectID, int newObjectID);
    const std::map<int, int>& ObjectIDMap() const { return m_objectIDMap; }

    int WriteByte(char value);
    int WriteLong(int value);
    int WriteTimeStamp(const std::optional<TIMESTAMP_STRUCT>& value);  // none: all zeros
    int WriteString(const char* text);
    int WriteBlob(const void* data, uint32_t length);
    // The row's file, its count and bytes; a count of 0 when it cannot be read. A file larger
    // than the row declares (FileSize) or than kArcMaxFileBytes is refused (ARC_TOO_LARGE): no
    // restore would take it back.
    int WriteAttachmentFile(const AttachmentsRow& row);

    // Writing a container: the record collected by the Write primitives is compressed and
    // stored as the record of rowID in the table; FinishWrite lays down the record-header
    // arrays and the index. Until then the file is not a readable archive.
    int StoreRecord(int tableNumber, int rowID);
    int FinishWrite();
    // The trailer of an opened file: ARC_OK when it is there and the checksum matches,
    // ARC_NOT_FOUND when the file has no trailer (written elsewhere), ARC_CORRUPT otherwise.
    int VerifyChecksum();
    void ClearRecord() { m_recordUsed = 0; }
    const unsigned char* RecordData() const { return m_record.data(); }
    int RecordLength() const { return m_recordUsed; }

    int FindInboundMessage(InboundMessagesRow& message);
    int FindOutboundMessage(OutboundMessagesRow& message);
    int FindTicket(TicketsRow& ticket);
    int FindAttachment(AttachmentsRow& row, std::string* path, int mode, int unused,
                       const std::string* contentID, const std::string* fileName);
    int FindInboundAttachments(int messageID, std::list<AttachmentsRow>* attachments);
    int FindOutboundAttachments(int messageID, std::list<AttachmentsRow>* attachments);
    int LoadAttachments(std::list<AttachmentsRow>* attachments);
    // The embedded file at the cursor (its count and bytes) of the attachment row read before it
    // to the row's attachment folder at its location, in pieces; when that is taken, under the
    // row's clean file name with a counter in the folder's root, and the row's location then
    // names that file. The file counts against the record's bound with its count, which may pass
    // neither the row's FileSize nor kArcMaxFileBytes (ARC_TOO_LARGE, nothing written). A file
    // cut short leaves nothing behind.
    int ExtractFile(AttachmentsRow& row);
    // ExtractFile, unless the attachment folder holds exactly these bytes at the location
    // already (a restore over the installation it came from): then nothing is written.
    int PlaceEmbeddedFile(AttachmentsRow& row);
    int SkipEmbeddedFile(const AttachmentsRow& row);
    // The embedded file's count at the cursor joins the record's bound, the cursor staying, and
    // goes to bytes when given; ARC_TOO_LARGE past the row's FileSize or kArcMaxFileBytes. For a
    // check that reads no file.
    int DeclareEmbeddedFile(const AttachmentsRow& row, uint32_t* bytes = nullptr);
    // Files ExtractFile creates are remembered while tracking is on, so that a restore that
    // fails can take them away again.
    void TrackExtractedFiles(bool on) { m_trackExtracted = on; }
    std::vector<std::string> TakeExtractedFiles() { return std::move(m_extracted); }

    int32_t Version() const { return m_version; }
    uint32_t TableCount() const { return m_tableCount; }
    const ArcIndexEntry_t& IndexEntry(int i) const { return m_index[i]; }
    uint64_t FileSize() const { return m_fileSize; }
    const std::string& Path() const { return m_path; }
    int Cursor() const { return m_cursor; }
    void SetCursor(int cursor) { m_cursor = cursor; }
    int DecompressedLength() const { return m_readLength; }
    CODBCQuery* Query() const { return m_query; }
    bool KeepExisting() const { return m_keepExisting; }
    void SetKeepExisting(bool keep) { m_keepExisting = keep; }
    bool RestoreRegistry() const { return m_restoreRegistry; }
    void SetRestoreRegistry(bool restore) { m_restoreRegistry = restore; }
    // A restore into a database that was cleared down to its built-in rows: nothing there can
    // match a record by its natural key, so the look-ups are skipped, and a built-in row that
    // the database lacks is added.
    bool ClearedTarget() const { return m_clearedTarget; }
    void SetClearedTarget(bool cleared) { m_clearedTarget = cleared; }
    // Rows restored under their archived IDs leave the tables' identities alone; whoever sets
    // this moves them past the largest ID once the restore is done (far cheaper than per row).
    bool DeferIdentity() const { return m_deferIdentity; }
    void SetDeferIdentity(bool defer) { m_deferIdentity = defer; }
    // Where a restore's inserts may wait to run several to a statement (backup/RestoreBatch.h);
    // null while every row is written at once. Not owned.
    CRestoreBatch* RestoreBatch() const { return m_restoreBatch; }
    void SetRestoreBatch(CRestoreBatch* batch) { m_restoreBatch = batch; }
    // Rows this restore has written or matched, per table: a natural-key match on one of them is
    // another row of the same container, never the row already in the database.
    bool IsClaimed(int tableNumber, int id) const;
    void Claim(int tableNumber, int id);
    bool AtRecordEnd();

private:
    struct ZStreamDeleter {
        void operator()(z_stream_s* stream) const;
    };

    // Inflates until the record holds wanted bytes, it ends, its bound is reached or it fails;
    // whether it holds them.
    bool Pull(size_t wanted);
    // Inflates into out (at most room bytes); the bytes made.
    size_t InflateSome(unsigned char* out, size_t room);
    // The embedded file at the cursor to sink, piece by piece (sink answers false after a
    // failure: the rest then only passes); the cursor ends behind the file.
    int StreamEmbeddedFile(const AttachmentsRow& row,
                           const std::function<bool(const unsigned char*, size_t)>& sink);
    // A new file for an extracted attachment at the row's location, or under a free name made of
    // its clean file name when that is taken.
    int CreateExtractTarget(AttachmentsRow& row, CUniqueFd& fd, std::string& full);
    int FindRow(int tableNumber, int rowID);
    int FindLinkedAttachments(int linkTable, int messageID, std::list<AttachmentsRow>* attachments);
    class CPacker;
    int WritePacked(int tableNumber, int rowID, const unsigned char* packed, uint32_t length);
    // Room for length more bytes of the record being written, its length unchanged.
    int Reserve(size_t length);
    int Append(const void* data, size_t length);
    int WriteOut(const void* data, size_t length);
    int FlushOut();
    bool Fits(int64_t bytes) {
        const int64_t end = int64_t(m_cursor) + bytes;
        if (end <= m_readLength) return true;
        // More than the record may hold is never inflated to find out.
        if (bytes < 0 || m_base + uint64_t(end) > m_limit) return false;
        return Pull(size_t(end));
    }

    std::unique_ptr<z_stream_s, ZStreamDeleter> m_zstream;
    uint32_t m_magic = 0;
    int32_t m_version = 0;
    uint32_t m_tableCount = 0;
    std::array<ArcIndexEntry_t, ARC_TABLE_COUNT> m_index{};
    std::vector<unsigned char> m_record;  // compressed bytes when reading, payload when writing
    int32_t m_recordUsed = 0;
    std::vector<unsigned char> m_read;  // the inflated current record, from payload byte m_base
    int32_t m_readLength = 0;
    int32_t m_cursor = 0;
    // The record being read: where its compressed bytes not yet inflated lie, how far its
    // payload may go, whether its stream has ended, and what stopped it.
    uint64_t m_base = 0;
    uint64_t m_inNext = 0;
    uint64_t m_inLeft = 0;
    uint64_t m_limit = 0;
    bool m_ended = true;
    bool m_fileDeclared = false;
    int m_streamFailure = 0;
    std::string m_path;
    CUniqueFd m_file;
    // Read ahead separately: the record headers stand together, apart from the records.
    CReadWindow m_headerWindow, m_recordWindow;
    CODBCQuery* m_query;
    std::array<std::map<int, int>, ARC_TABLE_COUNT> m_idMaps;
    std::map<int, int> m_objectIDMap;
    bool m_keepExisting = true;
    bool m_restoreRegistry = false;
    uint64_t m_fileSize = 0;
    std::string m_scratch;  // converted text, reused across fields
    bool m_writing = false;
    uint64_t m_writeOffset = 0;  // where the next byte goes, buffered bytes included
    std::array<std::vector<ArcRecordHeader_t>, ARC_TABLE_COUNT> m_stored;
    bool m_clearedTarget = false;
    bool m_deferIdentity = false;
    CRestoreBatch* m_restoreBatch = nullptr;
    bool m_trackExtracted = false;
    std::vector<std::string> m_extracted;
    std::array<std::unordered_set<int>, ARC_TABLE_COUNT> m_claimed;
    // Writing: the bytes not yet written, and the CRC-32 of what follows the index (the index
    // itself is only final at the end).
    std::vector<unsigned char> m_out;
    uint64_t m_outAt = 0;  // file offset of m_out's first byte
    unsigned long m_bodyCrc = 0;
    uint64_t m_bodyLength = 0;
    std::unique_ptr<CPacker> m_packer;  // last: it uses the members above until it stops
};
