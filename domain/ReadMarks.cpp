// Read marks of inbound messages and notes: one table of statements per kind of item.
#include "domain/ReadMarks.h"

#include "db/Statement.h"
#include "domain/ReadMarks.sql.h"

namespace {

struct MarkStatements {
    const CStatement<int32_t(int32_t, int32_t)>& mark;
    const CStatement<void(int32_t, int32_t)>& add;
    const CStatement<void(int32_t, int32_t)>& remove;
};

const MarkStatements& StatementsOf(ReadItem kind) {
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
    (read ? marks.add : marks.remove).Run(db, item, agent);
    return true;
}
