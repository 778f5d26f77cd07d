// The archive container: fields written with the write primitives read back unchanged, and
// damaged or hostile files are refused with their codes.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ArchiveFixture.h"
#include "archive/ReadWindow.h"
#include "archive/RecordReadAhead.h"

using namespace archive_test;

namespace {
// Checks that archives written field by field read back unchanged, and that broken input is
// answered with an exact code. Most tests build a file in a nested scope, because an open writer
// shuts readers out and the builder must be gone before the file is opened again. Reading then has
// a fixed order: Open takes in the index, HeaderOf finds a record, LoadRecord inflates it and sets
// the cursor to its start, and the field reads follow the order of writing. The damage tests patch
// the finished bytes and open the copy.
TIMESTAMP_STRUCT Stamp(int y, int mo, int d, int h, int mi, int s, unsigned fraction) {
    TIMESTAMP_STRUCT t{};
    t.year = SQLSMALLINT(y);
    t.month = SQLUSMALLINT(mo);
    t.day = SQLUSMALLINT(d);
    t.hour = SQLUSMALLINT(h);
    t.minute = SQLUSMALLINT(mi);
    t.second = SQLUSMALLINT(s);
    // ODBC counts the fraction in billionths of a second, so the 123000 used below is 123
    // microseconds.
    t.fraction = fraction;
    return t;
}

// Writes a text field by hand: a byte count and raw UTF-16LE units.
void WriteUnits(CArchiveFile& f, const std::u16string& units, uint32_t count) {
    // The count is in bytes, not units, and is written as given without a check against the units.
    // That lets a test announce more than it stores: u"abcd" takes 8 bytes but may be declared as
    // 10.
    f.WriteLong(int(count));
    for (char16_t u : units) {
        // The low byte goes first whatever the byte order of the host: 0xD800 is stored as 00 D8.
        f.WriteByte(char(u & 0xFF));
        f.WriteByte(char(u >> 8));
    }
}
}  // namespace

TEST(ArchiveFile, EveryFieldKindReadsBackAsWritten) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    const TIMESTAMP_STRUCT when = Stamp(2014, 3, 7, 14, 5, 9, 123000);
    // A time without a date. It is written like any other stamp but comes back as NULL, because
    // the date alone decides.
    const TIMESTAMP_STRUCT timeOnly = Stamp(0, 0, 0, 10, 11, 12, 0);
    const std::string unicode = "Grüße € \xF0\x9D\x84\x9E";  // also a pair of surrogates
    const std::string longText(20000, 'q');
    const unsigned char blob[] = {0, 1, 2, 255};
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_TICKETS, 42, [&](CArchiveFile& f) {
            f.WriteByte(char(0x7F));
            f.WriteByte(char(-1));
            f.WriteLong(-123456);
            f.WriteLong(INT_MAX);
            f.WriteTimeStamp(when);
            f.WriteTimeStamp(std::nullopt);
            f.WriteTimeStamp(timeOnly);
            f.WriteString("plain");
            f.WriteString(unicode.c_str());
            f.WriteString("");
            f.WriteString(longText.c_str());
            f.WriteBlob(blob, sizeof(blob));
        });
        b.Finish();
    }

    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    EXPECT_EQ(f.Version(), kArcVersion);
    // The index has 111 entries although just one table received a record; tables without records
    // keep their place in it.
    EXPECT_EQ(f.TableCount(), 111u);
    EXPECT_EQ(f.IndexEntry(ARC_TABLE_TICKETS).recordCount, 1u);
    EXPECT_EQ(HeaderOf(f, ARC_TABLE_TICKETS).rowID, 42);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_TICKETS), ARC_OK);

    char c = 0;
    int n = 0;
    std::optional<TIMESTAMP_STRUCT> t;
    std::string text;
    ASSERT_EQ(f.ReadByte(&c), ARC_OK);
    EXPECT_EQ(c, 0x7F);
    ASSERT_EQ(f.ReadByte(&c), ARC_OK);
    EXPECT_EQ(c, char(-1));
    ASSERT_EQ(f.ReadLong(&n), ARC_OK);
    EXPECT_EQ(n, -123456);
    ASSERT_EQ(f.ReadLong(&n), ARC_OK);
    EXPECT_EQ(n, INT_MAX);
    ASSERT_EQ(f.ReadTimeStamp(&t), ARC_OK);
    ASSERT_TRUE(t);
    // A bytewise comparison works here because six 16-bit fields and a 32-bit fraction leave no
    // padding in the struct.
    EXPECT_EQ(std::memcmp(&*t, &when, sizeof(when)), 0);
    ASSERT_EQ(f.ReadTimeStamp(&t), ARC_OK);
    EXPECT_FALSE(t);
    // The previous read left t empty. Filling it again makes the next check prove that the read
    // clears the value, not merely that it leaves it alone.
    t = when;
    ASSERT_EQ(f.ReadTimeStamp(&t), ARC_OK);
    EXPECT_FALSE(t) << "a date of all zeroes is NULL whatever the time says";
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, "plain");
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, unicode);
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, "");
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, longText);

    // A blob has no read call of its own here: it is stored as a long with the byte count,
    // followed by the raw bytes, and is taken apart with the plain field reads.
    int count = 0;
    ASSERT_EQ(f.ReadLong(&count), ARC_OK);
    ASSERT_EQ(count, 4);
    for (unsigned char expected : blob) {
        ASSERT_EQ(f.ReadByte(&c), ARC_OK);
        EXPECT_EQ(static_cast<unsigned char>(c), expected);
    }
    // All fields together use up the record exactly, so one more byte must be refused.
    EXPECT_EQ(f.Cursor(), f.DecompressedLength());
    EXPECT_EQ(f.ReadByte(&c), ARC_PAST_RECORD);
}

// A record larger than the starting buffers grows them; the next, smaller record must not
// let reads run on into the bytes the larger one left behind.
TEST(ArchiveFile, FieldReadsStopAtTheEndOfTheCurrentRecord) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    // Each text takes 4 bytes of count and 300000 bytes of UTF-16, so the record with two of them
    // inflates to 600008 bytes.
    const std::string big(150000, 'z');
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 1, [&](CArchiveFile& f) {
            f.WriteString(big.c_str());
            f.WriteString(big.c_str());
        });
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 2, [](CArchiveFile& f) { f.WriteLong(7); });
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 3, [](CArchiveFile& f) { WriteUnits(f, u"abcd", 10); });
        b.Add(ARC_TABLE_INBOUNDMESSAGES, 4, [](CArchiveFile& f) {
            // One byte less than the 16 that a TIMESTAMP_STRUCT occupies, so that a read which
            // checks for too little room shows up.
            for (int i = 0; i < 15; ++i) f.WriteByte('x');
        });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES, 0), ARC_OK);
    EXPECT_GT(f.DecompressedLength(), 16384);
    std::string text;
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, big);

    int n = 0;
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES, 1), ARC_OK);
    // The length must drop from 600008 to 4 here. If it stayed, the second ReadLong below would
    // return leftovers of the first record instead of failing.
    EXPECT_EQ(f.DecompressedLength(), 4);
    ASSERT_EQ(f.ReadLong(&n), ARC_OK);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(f.ReadLong(&n), ARC_PAST_RECORD);
    EXPECT_EQ(f.Cursor(), 4) << "a failed read leaves the cursor";

    // The count announces 10 bytes, the record holds 8 of them.
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES, 2), ARC_OK);
    // The marker shows that a failed read leaves the output alone. The count itself was readable,
    // yet the cursor also returns to the start of the field, so the failure takes nothing.
    text = "kept";
    EXPECT_EQ(f.ReadString(&text), ARC_PAST_RECORD);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(f.Cursor(), 0);

    ASSERT_EQ(LoadRecord(f, ARC_TABLE_INBOUNDMESSAGES, 3), ARC_OK);
    std::optional<TIMESTAMP_STRUCT> t;
    EXPECT_EQ(f.ReadTimeStamp(&t), ARC_PAST_RECORD);
}

// However wide the column a text was written from, it reads whole: a char(N) column holds N
// characters, which may take up to four times N bytes.
TEST(ArchiveFile, TextsReadWholeWithBadUnitsReplaced) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    std::u16string accents(200, u'\u00E9');  // two UTF-8 bytes each
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_ATTACHMENTS, 1, [&](CArchiveFile& f) {
            // 300 units make 600 bytes, which become 300 bytes of UTF-8; the 200 accents below
            // take 400 bytes in both forms.
            WriteUnits(f, std::u16string(300, u'a'), 600);
            WriteUnits(f, accents, 400);
            f.WriteLong(5);  // an odd count holds two whole units and one stray byte
            for (char b : {'x', '\0', 'y', '\0', 'z'}) f.WriteByte(b);
            WriteUnits(f, u"\xD800z", 4);  // a lone surrogate
            // An intact field after the damaged ones shows that replacing a bad unit does not
            // shift the reads that follow.
            WriteUnits(f, u"keep", 8);
        });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_ATTACHMENTS), ARC_OK);
    std::string field;
    ASSERT_EQ(f.ReadString(&field), ARC_OK);
    EXPECT_EQ(field, std::string(300, 'a'));
    ASSERT_EQ(f.ReadString(&field), ARC_OK);
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(field, accented);
    ASSERT_EQ(f.ReadString(&field), ARC_OK);
    EXPECT_EQ(field, "xy");
    EXPECT_EQ(f.Cursor(), 4 + 600 + 4 + 400 + 4 + 5) << "the cursor passes the stray byte too";
    ASSERT_EQ(f.ReadString(&field), ARC_OK);
    EXPECT_EQ(field, "\xEF\xBF\xBDz");
    ASSERT_EQ(f.ReadString(&field), ARC_OK);
    EXPECT_EQ(field, "keep");
}

// The units a text field is written as, bad UTF-8 included: each byte that starts no whole,
// valid sequence stands for one U+FFFD and the next byte is read afresh.
TEST(ArchiveFile, TextsAreWrittenAsTheirUtf16Units) {
    // Some literals are split after a hex escape because such an escape swallows all hex digits
    // that follow: "\x80b" would be read as a single escape with the value 0x80B, not as a byte
    // and a letter.
    const struct {
        const char* text;
        std::u16string units;
    } cases[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9"
         "t\xC3\xA9",
         u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9D\x84\x9E!", u"\xD834\xDD1E!"},  // a pair of surrogates
        {"a\x80"
         "b",
         u"a\uFFFDb"},                                      // a stray continuation byte
        {"\xC3", u"\uFFFD"},                                // cut at the end of the text
        {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut: each byte on its own
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate spelt in UTF-8
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF8"
         "z",
         u"\uFFFDz"},
    };
    CArchiveFile f(nullptr);
    for (const auto& c : cases) {
        // The same file object serves all cases. Without clearing, the next text would be appended
        // and the count would no longer stand at byte 0.
        f.ClearRecord();
        ASSERT_EQ(f.WriteString(c.text), ARC_OK);
        std::u16string units;
        const unsigned char* p = f.RecordData();
        // The count is put together from its low byte upwards. The top byte is widened to unsigned
        // first, since shifting an int into its sign bit would be unsound for values from 0x80.
        const uint32_t count = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        // Steps over whole units. Writing the bound as i + 1 < count keeps an empty text out of
        // the loop, where count - 1 would wrap round to a huge number.
        for (uint32_t i = 0; i + 1 < count; i += 2) units += char16_t(p[4 + i] | p[5 + i] << 8);
        EXPECT_EQ(f.RecordLength(), int(4 + count)) << c.text;
        EXPECT_EQ(units, c.units) << c.text;
    }
}

TEST(ArchiveFile, EmptyAndWideTextsReadWhole) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    // 6 bytes in UTF-8 against 4 in UTF-16, so the stored count is no upper bound for the size of
    // the text that is read.
    const std::string cjk = "\xE6\xBC\xA2\xE5\xAD\x97";  // two characters, 4 bytes in UTF-16
    {
        ArchiveBuilder b(path);
        b.Add(ARC_TABLE_OUTBOUNDMESSAGES, 1, [&](CArchiveFile& f) {
            f.WriteString("");
            f.WriteString(cjk.c_str());
        });
        b.Finish();
    }
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(path, true), ARC_OK);
    ASSERT_EQ(LoadRecord(f, ARC_TABLE_OUTBOUNDMESSAGES), ARC_OK);
    // A non-empty start value shows that reading an empty text really overwrites the output.
    std::string text = "before";
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, "");
    // The UTF-8 form is longer than the UTF-16 bytes.
    ASSERT_EQ(f.ReadString(&text), ARC_OK);
    EXPECT_EQ(text, cjk);
}

TEST(ArchiveFile, OpenRefusesWhatIsNoArchive) {
    TempDir dir;
    const std::string good = dir / "good.arc";
    {
        ArchiveBuilder b(good);
        b.Add(ARC_TABLE_TICKETS, 1, [](CArchiveFile& f) { f.WriteLong(1); });
        b.Finish();
    }
    const auto bytes = ReadBytes(good);
    // The damages rest on the file layout: a 12-byte header with the table count at offset 8, then
    // index entries of 16 bytes. "index cut short" keeps 12 + 48 + 5 = 65 bytes, which is three
    // entries and a part of the fourth. A count above 111 is refused before the index is read,
    // while a count of 0 is accepted. A file too short for the header gives the read error, not
    // the magic one.
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        int code;
    } cases[] = {
        {"wrong magic", [](auto& b) { b[0] ^= 0xFF; }, ARC_BAD_MAGIC},
        {"112 tables", [](auto& b) { PutU32(b, 8, 112); }, ARC_BAD_MAGIC},
        {"huge table count", [](auto& b) { PutU32(b, 8, 0xFFFFFFFF); }, ARC_BAD_MAGIC},
        {"five bytes", [](auto& b) { b.resize(5); }, ARC_READ_FAILED},
        {"empty file", [](auto& b) { b.clear(); }, ARC_READ_FAILED},
        {"index cut short", [](auto& b) { b.resize(12 + 16 * 3 + 5); }, ARC_READ_FAILED},
        {"no tables", [](auto& b) { PutU32(b, 8, 0); }, ARC_OK},
    };
    for (const auto& c : cases) {
        // Each case starts from the good bytes, so that damages do not add up.
        auto damaged = bytes;
        c.damage(damaged);
        const std::string path = dir / "bad.arc";
        WriteBytes(path, damaged);
        CArchiveFile f(nullptr);
        EXPECT_EQ(f.Open(path, true), c.code) << c.name;
    }
    CArchiveFile f(nullptr);
    EXPECT_EQ(f.Open("", true), ARC_EMPTY_PATH);
    EXPECT_EQ(f.Open(dir / "missing.arc", true), ARC_CANNOT_OPEN);
}

TEST(ArchiveFile, DamagedRecordsAreRefused) {
    TempDir dir;
    const std::string good = dir / "good.arc";
    {
        ArchiveBuilder b(good);
        b.Add(ARC_TABLE_TICKETS, 5, [](CArchiveFile& f) {
            for (int i = 0; i < 200; ++i) f.WriteLong(i * 7919);
        });
        b.Finish();
    }
    // Offsets are stored as two 32-bit words, the high one first, though each word is
    // little-endian. Entry 27 of the index starts at 12 + 16 * 27 = 444, so the array's offset is
    // taken from 448 (high) and 452 (low).
    const auto bytes = ReadBytes(good);
    // The ticket table's record-header array and its single entry.
    const size_t headerAt =
        (size_t(GetU32(bytes, 12 + 16 * 27 + 4)) << 32) | GetU32(bytes, 12 + 16 * 27 + 8);
    // Within a record header the data offset has its high word at +4 and its low word at +8, and
    // the compressed length follows at +12.
    const uint32_t dataAt = GetU32(bytes, headerAt + 8);
    const uint32_t length = GetU32(bytes, headerAt + 12);

    // The length 0xFFFFFFF0 tests the width of the range check: added to dataAt in 32 bits it
    // would wrap to dataAt - 16 and seem to lie inside the file. Zero offset and zero length do
    // lie inside the file, so these two must fail in the inflating step instead.
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        int code;
    } cases[] = {
        {"length past the end", [&](auto& b) { PutU32(b, headerAt + 12, uint32_t(b.size())); },
         ARC_BEYOND_FILE},
        {"offset past 4 GB", [&](auto& b) { PutU32(b, headerAt + 4, 1); }, ARC_BEYOND_FILE},
        {"length near 4 GB", [&](auto& b) { PutU32(b, headerAt + 12, 0xFFFFFFF0); },
         ARC_BEYOND_FILE},
        {"bytes flipped",
         [&](auto& b) {
             // The first two bytes stay as they are, so the damage lies in the body of the stream,
             // not at its very start.
             for (uint32_t i = 2; i < length; i += 3) b[dataAt + i] ^= 0x5A;
         },
         ARC_INFLATE_FAILED},
        {"stream cut short", [&](auto& b) { PutU32(b, headerAt + 12, length - 6); },
         ARC_INFLATE_FAILED},
        {"checksum wrong", [&](auto& b) { b[dataAt + length - 1] ^= 1; }, ARC_INFLATE_FAILED},
        {"points at the header", [&](auto& b) { PutU32(b, headerAt + 8, 0); }, ARC_INFLATE_FAILED},
        {"empty record", [&](auto& b) { PutU32(b, headerAt + 12, 0); }, ARC_INFLATE_FAILED},
    };
    for (const auto& c : cases) {
        auto damaged = bytes;
        c.damage(damaged);
        const std::string path = dir / "bad.arc";
        WriteBytes(path, damaged);
        CArchiveFile f(nullptr);
        // Opening succeeds for all these files, since damage to records is first noticed when a
        // record is read.
        ASSERT_EQ(f.Open(path, true), ARC_OK) << c.name;
        EXPECT_EQ(f.ReadRecord(HeaderOf(f, ARC_TABLE_TICKETS)), c.code) << c.name;
        int n = 0;
        EXPECT_EQ(f.ReadLong(&n), ARC_PAST_RECORD)
            << c.name << ": nothing readable after a failure";
    }

    // A record-header array that runs past the end of the file.
    auto damaged = bytes;
    // Leaves 8 bytes between the start of the array and the end of the file, half of a 16-byte
    // record header.
    PutU32(damaged, 12 + 16 * 27 + 8, uint32_t(damaged.size() - 8));
    WriteBytes(dir / "bad.arc", damaged);
    CArchiveFile f(nullptr);
    ASSERT_EQ(f.Open(dir / "bad.arc", true), ARC_OK);
    ArcRecordHeader_t header;
    EXPECT_EQ(f.ReadRecordHeader(f.IndexEntry(ARC_TABLE_TICKETS), 0, &header), ARC_BEYOND_FILE);
    // The position has to be computed in 64 bits. In 32 bits, 0xFFFFFFFF * 16 wraps to 0xFFFFFFF0,
    // and adding it to size - 8 gives size - 24, a place where a whole header would fit.
    EXPECT_EQ(f.ReadRecordHeader(f.IndexEntry(ARC_TABLE_TICKETS), 0xFFFFFFFF, &header),
              ARC_BEYOND_FILE);
}

TEST(ArchiveFile, TranslateIDReplacesOnlyMappedIDsOfItsTable) {
    CArchiveFile f(nullptr);
    f.AddIDMapping(ARC_TABLE_AGENTS, 7, 70);
    f.AddIDMapping(ARC_TABLE_AGENTS, 8, 80);
    f.AddIDMapping(ARC_TABLE_AGENTS, 8, 81);  // a later mapping replaces the earlier one
    // Zero stays zero even when a mapping for it has been added.
    f.AddIDMapping(ARC_TABLE_AGENTS, 0, 99);
    f.AddIDMapping(ARC_TABLE_AGENTS, 10, 100);
    f.AddIDMapping(ARC_TABLE_AGENTS, 10, 10);  // kept after all: the earlier mapping goes
    f.AddObjectIDMapping(3, 30);
    // Table numbers run from 0 to 110, so -1 and 111 lie just outside on either side and must
    // leave the id alone. The routing rule case shows that agent 7's mapping does not leak into
    // another table.
    struct Case {
        int table, id, expected;
    } cases[] = {
        {ARC_TABLE_AGENTS, 7, 70},
        {ARC_TABLE_AGENTS, 8, 81},
        {ARC_TABLE_AGENTS, 9, 9},
        {ARC_TABLE_AGENTS, 10, 10},
        {ARC_TABLE_AGENTS, 0, 0},
        {ARC_TABLE_ROUTINGRULES, 7, 7},
        {-1, 7, 7},
        {111, 7, 7},
    };
    for (const auto& c : cases) {
        int id = c.id;
        f.TranslateID(c.table, &id);
        EXPECT_EQ(id, c.expected) << "table " << c.table << " id " << c.id;
    }
    // Object ids have a mapping of their own, with no table number.
    int object = 3;
    f.TranslateObjectID(&object);
    EXPECT_EQ(object, 30);
}

// Readers hold the file together; the writer must have it alone.
TEST(ArchiveFile, ReadersShareTheFileAndAWriterExcludesThem) {
    TempDir dir;
    const std::string path = dir / "a.arc";
    {
        ArchiveBuilder b(path);
        b.Finish();
    }
    {
        // All three files close at the end of this scope; the writer below could not open the path
        // while a reader still held it.
        CArchiveFile first(nullptr), second(nullptr), writer(nullptr);
        ASSERT_EQ(first.Open(path, true), ARC_OK);
        EXPECT_EQ(second.Open(path, true), ARC_OK);
        EXPECT_EQ(writer.Open(path, false), ARC_CANNOT_OPEN);
    }
    // More than the 12-byte header is left, so a writer may empty the file only after it has
    // gained sole hold of it.
    EXPECT_GT(ReadBytes(path).size(), 12u) << "a refused writer must not empty the file";
    CArchiveFile writer(nullptr), reader(nullptr);
    ASSERT_EQ(writer.Open(path, false), ARC_OK);
    EXPECT_EQ(reader.Open(path, true), ARC_CANNOT_OPEN);
}

// Reads through the window give the file's bytes wherever they fall: inside it, across its end,
// behind it, larger than it, up to the file's end and past it.
TEST(ArchiveFile, ReadWindowGivesTheFilesBytes) {
    char path[] = "/tmp/orv-window-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> bytes(3u << 20);
    // The i / 251 term breaks the period of 256 that i * 7 alone would have. Offsets 0 and 256
    // hold 0 and 1, so data taken from a place off by a multiple of 256 is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // The order of the cases matters, because one window serves them all and each read meets the
    // state left by the one before.
    struct Case {
        uint64_t offset;
        size_t length;
        bool read;
    } cases[] = {
        {0, 16, true},                   // fills the window
        {100, 500, true},                // inside it
        {(1u << 20) - 8, 16, true},      // across its end
        {50, 16, true},                  // behind it again
        {10, 2u << 20, true},            // larger than the window
        {bytes.size() - 16, 16, true},   // up to the end of the file
        {bytes.size() - 8, 16, false},   // past it
        {bytes.size() + 100, 4, false},  // wholly past it
        {5, 0, true},
    };
    CReadWindow window;
    for (const Case& c : cases) {
        // One spare byte behind the range holds a marker that must survive, also after a refused
        // read and for a length of 0.
        std::vector<unsigned char> got(c.length + 1, 0xEE);
        bool nothing = false;
        EXPECT_EQ(window.Read(fd, bytes.size(), got.data(), c.length, c.offset, &nothing), c.read)
            << "at " << c.offset << ", " << c.length << " bytes";
        if (c.read)
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + c.length, bytes.begin() + c.offset))
                << "at " << c.offset << ", " << c.length << " bytes";
        EXPECT_EQ(got[c.length], 0xEE) << "written past the range at " << c.offset;
    }
    ::close(fd);
    ::unlink(path);
}

// Records read ahead on a thread arrive in the order and with the bytes a reader in line gets; a
// damaged record ends the stream with its code, and a reader dropped half way stops its thread.
TEST(ArchiveFile, RecordsReadAheadArriveAsReadInLine) {
    TempDir dir;
    const std::string path = dir / "many.arc";
    {
        ArchiveBuilder b(path);
        for (int row = 1; row <= 3000; ++row)
            b.Add(ARC_TABLE_TICKETS, row, [row](CArchiveFile& f) {
                // Record sizes vary from row to row: row 50 holds just the text, row 51 one long
                // with the value 1581 before it, row 99 has 49 longs.
                for (int i = 0; i < row % 50; ++i) f.WriteLong(row * 31 + i);
                f.WriteString("Тема «€»");
            });
        b.Finish();
    }
    CArchiveFile inLine(nullptr), ahead(nullptr);
    ASSERT_EQ(inLine.Open(path, true), ARC_OK);
    ASSERT_EQ(ahead.Open(path, true), ARC_OK);
    std::vector<int> entries;
    // The reader takes positions in the index, not table numbers, so the position is looked up by
    // the number in the entry.
    for (uint32_t i = 0; i < inLine.TableCount(); ++i)
        if (inLine.IndexEntry(int(i)).tableNumber == ARC_TABLE_TICKETS) entries.push_back(int(i));
    CRecordReadAhead reader(ahead, entries, kArcMaxRecordBytes);
    uint32_t j = 0;
    int rowID = 0;
    // j outlives the loop so that the count of 3000 can be checked; an index with too few records
    // would otherwise pass unnoticed.
    for (; j < inLine.IndexEntry(ARC_TABLE_TICKETS).recordCount; ++j) {
        ASSERT_EQ(LoadRecord(inLine, ARC_TABLE_TICKETS, j), ARC_OK);
        ASSERT_EQ(reader.Next(ahead, &rowID), ARC_OK) << "record " << j;
        EXPECT_EQ(rowID, HeaderOf(inLine, ARC_TABLE_TICKETS, j).rowID);
        // The lengths have to agree before the loop, which is bounded by the in-line record and
        // ignores the results of its reads.
        ASSERT_EQ(ahead.DecompressedLength(), inLine.DecompressedLength());
        EXPECT_EQ(ahead.Cursor(), 0);
        for (int k = 0; k < inLine.DecompressedLength(); ++k) {
            char a = 0, b = 0;
            inLine.ReadByte(&a);
            ahead.ReadByte(&b);
            ASSERT_EQ(a, b) << "record " << j << " byte " << k;
        }
    }
    EXPECT_EQ(j, 3000u);
    // After the last record the stream reports ARC_NOT_FOUND, which is its normal end and not a
    // failure.
    EXPECT_EQ(reader.Next(ahead, &rowID), ARC_NOT_FOUND);

    // The 11th record's bytes flipped: ten arrive, then its code.
    auto bytes = ReadBytes(path);
    // Counting from 0, j = 10 is the eleventh record, with row id 11.
    ArcRecordHeader_t eleventh = HeaderOf(inLine, ARC_TABLE_TICKETS, 10);
    for (uint32_t i = 2; i < eleventh.compressedLength; i += 3)
        bytes[eleventh.Offset() + i] ^= 0x5A;
    const std::string damaged = dir / "damaged.arc";
    WriteBytes(damaged, bytes);
    CArchiveFile broken(nullptr);
    ASSERT_EQ(broken.Open(damaged, true), ARC_OK);
    CRecordReadAhead brokenReader(broken, entries, kArcMaxRecordBytes);
    // The thread may meet the damage while earlier records are still waiting. Its code must not
    // overtake them.
    for (int k = 0; k < 10; ++k) ASSERT_EQ(brokenReader.Next(broken, &rowID), ARC_OK);
    EXPECT_EQ(brokenReader.Next(broken, &rowID), ARC_INFLATE_FAILED);
    // The row id is delivered with the failure too, so a caller can tell which record was bad.
    EXPECT_EQ(rowID, 11);

    // Declared after ahead and so destroyed before it: the thread has to end, with nearly all
    // records untaken, while the file is still open.
    CRecordReadAhead dropped(ahead, entries, kArcMaxRecordBytes);
    EXPECT_EQ(dropped.Next(ahead, &rowID), ARC_OK);
}
