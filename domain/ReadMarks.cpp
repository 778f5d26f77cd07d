// Read marks of inbound messages and notes: one table of statements per kind of item.
#include "domain/ReadMarks.h"

#include <cstdio>
#include <tuple>

#include "db/Statement.h"
#include "domain/Actor.h"
#include "domain/ReadMarks.sql.h"
#include "domain/ServerParameterIds.h"

namespace domain {

namespace {

// Looks up and changes read marks through one code path for messages and notes, and works out the
// read cut-off. StatementsOf picks the statements for a kind, and HasReadMark and SetReadMark run
// them. ReadCutoff turns two parameter texts into an optional timestamp, which callers pass on to
// IsBeforeReadCutoff.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the array, so it must be 1 to 12; ReadCutoff tests it before calling.
    // February 1900 gives 28, February 2000 gives 29.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Tuples compare from left to right, so the fields must run from year down to fraction.
auto Ordered(const TIMESTAMP_STRUCT& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction);
}

struct MarkStatements {
    const CStatement<int32_t(int32_t, int32_t)>& mark;
    const CStatement<void(int32_t, int32_t)>& add;
    const CStatement<void(int32_t, int32_t)>& remove;
};

const MarkStatements& StatementsOf(ReadItem kind) {
    // add and remove have the same type, so the compiler would accept them swapped: keep the order
    // mark, add, remove.
    static const MarkStatements kMessages{kMessageMark, kAddMessageMark, kRemoveMessageMark};
    static const MarkStatements kNotes{kNoteMark, kAddNoteMark, kRemoveNoteMark};
    return kind == ReadItem::Message ? kMessages : kNotes;
}

}  // namespace

bool HasReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent) {
    return StatementsOf(kind).mark.One(db, item, agent).has_value();
}

bool SetReadMark(CODBCConn& db, ReadItem kind, int32_t item, int32_t agent, bool read) {
    const MarkStatements& marks = StatementsOf(kind);
    if (read == marks.mark.One(db, item, agent).has_value()) return false;
    (read ? marks.add : marks.remove).Execute(db, item, agent);
    return true;
}

std::optional<TIMESTAMP_STRUCT> ReadCutoff(const CActor& actor) {
    return ReadCutoff(actor.ServerParameter(SP_USE_CUTOFF_READ_DATE, "0"),
                      actor.ServerParameter(SP_CUTOFF_READ_DATE, ""));
}

std::optional<TIMESTAMP_STRUCT> ReadCutoff(const std::string& switchValue,
                                           const std::string& date) {
    if (switchValue != "1") return std::nullopt;
    int month = 0, day = 0, year = 0;
    char tail = 0;
    // The trailing %c detects leftover text: "12/31/2020x" converts four fields and is refused,
    // while "12/31/2020" converts exactly three.
    if (std::sscanf(date.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3)
        return std::nullopt;
    // The month is checked before DaysInMonth is reached, and || stops at the first failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return std::nullopt;
    TIMESTAMP_STRUCT cutoff{};
    cutoff.year = static_cast<SQLSMALLINT>(year);
    cutoff.month = static_cast<SQLUSMALLINT>(month);
    cutoff.day = static_cast<SQLUSMALLINT>(day);
    cutoff.hour = 23;
    cutoff.minute = 59;
    cutoff.second = 59;
    return cutoff;
}

bool IsBeforeReadCutoff(const std::optional<TIMESTAMP_STRUCT>& cutoff,
                        const std::optional<TIMESTAMP_STRUCT>& when) {
    // The comparison is inclusive: with a cut-off of 3/15/2021, an item at 23:59:59 that day
    // counts, one at 00:00:00 on the 16th does not.
    return cutoff && when && Ordered(*when) <= Ordered(*cutoff);
}

}  // namespace domain
