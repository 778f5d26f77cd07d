// Fixture rows in the archive's column order, as the maintenance backup writes them. A limit
// writes only the first fields, for records that end early.
#pragma once

#include <sql.h>

#include <optional>
#include <string>

#include "archive/ArchiveFile.h"

namespace archive_test {

// Writes sample rows for four kinds of archive records, with fixed values that tests can compare
// after reading. A spec or a subject argument supplies the few values that tests vary. The row
// functions chain their fields through a FieldWriter, which passes them to the archive file until
// the limit is used up and then silently drops the rest. Fields carry no names or tags in the
// record, so the order of the calls is the format and must match the reader's.
inline TIMESTAMP_STRUCT Date(int y, int mo, int d, int h = 0) {
    TIMESTAMP_STRUCT t{};
    t.year = SQLSMALLINT(y);
    t.month = SQLUSMALLINT(mo);
    t.day = SQLUSMALLINT(d);
    t.hour = SQLUSMALLINT(h);
    return t;
}

// Writes fields while the limit allows; the limit counts fields from 1.
class FieldWriter {
public:
    // Keeps a reference to the file, so the writer must not outlive it; the row functions use it
    // as a temporary within one statement.
    FieldWriter(CArchiveFile& f, int limit) : m_f(f), m_left(limit) {}
    FieldWriter& Byte(int v) {
        return Do([&] { m_f.WriteByte(char(v)); });
    }
    FieldWriter& Long(int v) {
        return Do([&] { m_f.WriteLong(v); });
    }
    FieldWriter& Text(const std::string& v) {
        return Do([&] { m_f.WriteString(v.c_str()); });
    }
    FieldWriter& Stamp(const std::optional<TIMESTAMP_STRUCT>& v) {
        return Do([&] { m_f.WriteTimeStamp(v); });
    }

private:
    // Counts down on each call, also after the limit is reached, so the chain needs no checks.
    // With a limit of 2 the counter is 2, 1 and then 0 at the test: two fields are written and the
    // third is skipped. The default of 99 exceeds the longest row here, which has 32 fields.
    template <class F>
    FieldWriter& Do(F write) {
        if (m_left-- > 0) write();
        return *this;
    }
    CArchiveFile& m_f;
    int m_left;
};

struct InboundSpec {
    int ticketID = 500;
    std::string subject = "Printer on fire";
};

inline void WriteInbound(CArchiveFile& f, const InboundSpec& s, int limit = 99) {
    // A limit of 6 ends the record right after the subject. The id 7 stands in several columns on
    // purpose of no single table: id mappings are kept per table, so equal numbers may translate
    // differently.
    FieldWriter(f, limit)
        .Long(s.ticketID)
        .Text("from@example.org")
        .Text("Zoë Sender")
        .Text("desk@example.org")
        .Stamp(Date(2013, 5, 9, 8))
        .Text(s.subject)
        .Text("text")
        .Text("html")
        .Byte(1)
        .Long(7)  // DeletedBy
        .Stamp(std::nullopt)
        .Long(7)  // RoutingRuleID
        .Long(4)
        .Long(2)
        .Long(99)
        .Byte(1)
        .Text("")
        .Text("<p>Body</p>")
        .Text("X-Header: 1")
        .Text("a@example.org, b@example.org")
        .Text("")
        .Text("reply@example.org")
        .Long(21)
        .Long(2)
        .Long(3)
        .Stamp(Date(2013, 5, 9, 9))
        .Long(26)
        .Long(7)  // OriginalOwnerID
        .Long(5)
        .Byte(1)
        .Text("receipt@example.org");
}

struct OutboundSpec {
    int ticketID = 500;
    std::string subject = "Re: Printer on fire";
};

inline void WriteOutbound(CArchiveFile& f, const OutboundSpec& s, int limit = 99) {
    // The row has 32 fields, so a limit of 31 drops just DeliveryConfirmation.
    FieldWriter(f, limit)
        .Long(s.ticketID)
        .Text("desk@example.org")
        .Text("customer@example.org")
        .Stamp(Date(2013, 5, 10))
        .Text(s.subject)
        .Text("text")
        .Text("plain")
        .Long(6)  // DeletedBy
        .Stamp(std::nullopt)
        .Byte(0)
        .Long(7)  // AgentID
        .Long(11)
        .Byte(1)
        .Long(2)
        .Long(3)
        .Text("Answer")
        .Text("customer@example.org")
        .Text("")
        .Text("bcc@example.org")
        .Text("")
        .Long(25)
        .Long(24)
        .Long(2)
        .Long(3)
        .Long(12)  // SignatureID
        .Long(26)
        .Byte(1)  // DraftCloseTicket
        .Byte(0)
        .Long(4)  // TicketCategoryID
        .Byte(1)
        .Byte(0)
        .Byte(1);  // DeliveryConfirmation
}

inline void WriteTicket(CArchiveFile& f, const std::string& subject, int limit = 99) {
    // An empty subject selects the default text, so this function cannot write a ticket whose
    // subject is empty.
    FieldWriter(f, limit)
        .Long(1)
        .Long(2)  // TicketBoxID
        .Long(3)  // OwnerID
        .Text(subject.empty() ? "Printer on fire" : subject)
        .Text("Zoë Sender")
        .Long(2)
        .Stamp(Date(2013, 5, 9))
        .Stamp(std::nullopt)
        .Long(45)
        .Byte(1)
        .Byte(0)
        .Byte(2)
        .Stamp(Date(2013, 6, 1))
        .Long(3)  // DeletedBy
        .Long(4)  // LockedBy
        .Long(1)  // UseTickler, kept as a long
        .Stamp(Date(2013, 12, 24))
        .Long(8)
        .Long(9)
        .Stamp(Date(2013, 6, 1, 23));
}

// The values are independent: changing fileName leaves the name inside location as it was, and
// fileSize is not derived from the embedded file, so a test that needs them to agree sets both.
struct AttachmentFixture {
    std::string location = "2013\\5\\9\\report.pdf";
    std::string fileName = "report.pdf";
    std::string contentID = "cid-40";
    std::string disposition = "attachment";
    int isInbound = 1;
    int fileSize = 4;
};

// The row only; the caller appends the embedded file (a blob, count 0 for none).
inline void WriteAttachment(CArchiveFile& f, const AttachmentFixture& s) {
    FieldWriter(f, 99)
        .Text(s.location)
        .Long(s.fileSize)
        .Long(2)
        .Text("")
        .Text("application")
        .Text("pdf")
        .Text(s.disposition)
        .Text(s.fileName)
        .Text(s.contentID)
        .Byte(s.isInbound);
}

}  // namespace archive_test
