// Fuzz target of the archive reader: any bytes as an archive file, walked as the pages and the
// restore routines walk one. With ORV_FUZZ_WRITE_SEEDS=<dir> it writes valid seed archives
// there and exits.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <optional>
#include <string>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveRows.h"
#include "db/rows/Rows.h"
#include "tests/archive/ArchiveRowWriters.h"

namespace {
using namespace archive_test;

// Each archive is written inside its own block, so the first CArchiveFile is destroyed before the
// second opens. The record numbers match what the fuzz target looks up later: ticket 500, and
// inbound message 11, which the pair 11, 40 links to attachment 40.
void WriteSeeds(const std::string& dir) {
    {
        CArchiveFile f(nullptr);
        f.Open(dir + "/messages.arc", false);
        WriteInbound(f, {});
        f.StoreRecord(ARC_TABLE_INBOUNDMESSAGES, 11);
        WriteOutbound(f, {});
        f.StoreRecord(ARC_TABLE_OUTBOUNDMESSAGES, 8);
        WriteTicket(f, {});
        f.StoreRecord(ARC_TABLE_TICKETS, 500);
        WriteAttachment(f, {});
        f.WriteBlob("PDF", 3);
        f.StoreRecord(ARC_TABLE_ATTACHMENTS, 40);
        f.WriteLong(11);
        f.WriteLong(40);
        f.StoreRecord(ARC_TABLE_INBOUNDMESSAGEATTACHMENTS, 1);
        f.FinishWrite();
    }
    {
        CArchiveFile f(nullptr);
        f.Open(dir + "/fields.arc", false);
        // WalkFields takes this byte as its first selector: 1 % 4 = 1 asks for a time stamp.
        f.WriteByte(1);
        f.WriteLong(-2);
        f.WriteTimeStamp(Date(2014, 3, 7, 9));
        // The literal is split because a hex escape takes in every hex digit after it, so the "e"
        // would become part of \x9F.
        f.WriteString(
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9D\x84\x9E");
        f.WriteBlob("\x00\x01", 2);
        f.StoreRecord(ARC_TABLE_REGISTRY, 0);
        f.FinishWrite();
    }
}

// Reads fields in an order the record's own bytes choose, until one fails.
void WalkFields(CArchiveFile& f) {
    std::string text;
    // The cap bounds the work on a long record; a failed read ends the walk sooner.
    for (int step = 0; step < 64; ++step) {
        char which = 0;
        if (f.ReadByte(&which) != ARC_OK) break;
        int rc = ARC_OK;
        int n = 0;
        std::optional<TIMESTAMP_STRUCT> t;
        // Without the cast, a signed char holding 0xFE would give -2 % 4 = -2 and land in default;
        // as 254 it gives 2 and reads a string.
        switch (static_cast<unsigned char>(which) % 4) {
            case 0:
                rc = f.ReadLong(&n);
                break;
            case 1:
                rc = f.ReadTimeStamp(&t);
                break;
            case 2:
                rc = f.ReadString(&text);
                break;
            default:
                rc = f.ReadByte(&which);
                break;
        }
        if (rc != ARC_OK) break;
    }
}

// One descriptor serves the whole process: LLVMFuzzerInitialize creates it and every input
// overwrites its content.
int g_fd = -1;
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("ORV_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    g_fd = ::memfd_create("archive", 0);
    // Open takes a path, and this one names the in-memory file, so no input touches the disk.
    g_path = "/proc/self/fd/" + std::to_string(g_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Truncating first matters: a 100-byte input after a 300-byte one would otherwise keep 200
    // stale bytes at its end.
    if (::ftruncate(g_fd, 0) != 0 || ::pwrite(g_fd, data, size, 0) != ssize_t(size)) return 0;
    CArchiveFile f(nullptr);
    if (f.Open(g_path, true) != ARC_OK) return 0;
    f.AddIDMapping(ARC_TABLE_AGENTS, 7, 70);
    for (uint32_t i = 0; i < f.TableCount(); ++i) {
        const ArcIndexEntry_t& table = f.IndexEntry(int(i));
        // The count comes from the input, so at most 32 records per table are read. A bad header
        // ends the table, while an unreadable record is only skipped.
        for (uint32_t j = 0; j < std::min<uint32_t>(table.recordCount, 32); ++j) {
            ArcRecordHeader_t header;
            if (f.ReadRecordHeader(table, j, &header) != ARC_OK) break;
            if (f.ReadRecord(header) != ARC_OK) continue;
            f.SetCursor(0);
            switch (table.tableNumber) {
                case ARC_TABLE_TICKETS: {
                    TicketsRow row;
                    ReadTicketRow(&f, &row);
                    break;
                }
                case ARC_TABLE_OUTBOUNDMESSAGES: {
                    OutboundMessagesRow row;
                    ReadOutboundMessageRow(&f, &row);
                    break;
                }
                case ARC_TABLE_INBOUNDMESSAGES: {
                    InboundMessagesRow row;
                    ReadInboundMessageRow(&f, &row);
                    break;
                }
                case ARC_TABLE_ATTACHMENTS: {
                    AttachmentsRow row;
                    int count = 0;
                    if (ReadAttachmentRow(&f, &row) == ARC_OK) f.ReadLong(&count);
                    break;
                }
                // The seeds' registry and message-attachment link records come here.
                default:
                    WalkFields(f);
            }
        }
    }
    // The finders walk the same headers on their own.
    TicketsRow ticket;
    ticket.TicketID = 500;
    f.FindTicket(ticket);
    std::list<AttachmentsRow> attachments;
    f.FindInboundAttachments(11, &attachments);
    // Read results don't matter to the target, so rejected input also returns 0.
    return 0;
}
