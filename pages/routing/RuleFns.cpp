// The pieces the two rule editors have in common: request parameters, sort order, ordering of
// the rule tables and the match texts a rule looks for.
#include "pages/routing/RuleFns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "foundation/XMLScope.h"
#include "pages/framework/FormIdList.h"
#include "pages/routing/RuleFns.sql.h"
#include "runtime/ISAPIData.h"

namespace rules {

namespace {

constexpr unsigned kGenericFailureText = 5;

// The match-text statements of one rule table.
struct MatchStatements {
    // Each statement here takes the rule id except remove, which takes the id of a single match
    // text. The insert and update parameters share one order (text, location, rule id, regex
    // flag), and update adds the row id at the end.
    const CStatement<MatchRow(int32_t)>& load;
    const CStatement<int32_t(int32_t)>& ids;
    const CStatement<void(int32_t)>& remove;
    const CStatement<void(std::string, unsigned char, int32_t, bool)>& insert;
    const CStatement<void(std::string, unsigned char, int32_t, bool, int32_t)>& update;
};
const MatchStatements kRoutingStatements{kRoutingTexts, kRoutingTextIds, kRoutingTextDelete,
                                         kRoutingTextInsert, kRoutingTextUpdate};
const MatchStatements kProcessingStatements{kProcessingTexts, kProcessingTextIds,
                                            kProcessingTextDelete, kProcessingTextInsert,
                                            kProcessingTextUpdate};

// A table other than Routing gets the processing statements, so a new MatchTable value needs its
// own branch here.
const MatchStatements& Statements(MatchTable table) {
    return table == MatchTable::Routing ? kRoutingStatements : kProcessingStatements;
}

// id 0 inserts, any other id updates that row.
void WriteRow(CODBCConn& db, const MatchStatements& s, int ruleId, const MatchTextRow& row,
              int id) {
    // The id parameter decides, not row.id, so a caller can insert a row that still carries the
    // number the form gave it.
    if (id == 0)
        s.insert.Execute(db, row.text, row.location, ruleId, row.isRegEx != 0);
    else
        s.update.Execute(db, row.text, row.location, ruleId, row.isRegEx != 0, id);
}

}  // namespace

void FailGeneric() {
    ORV_THROW(kErrInvalid, CORVString(kGenericFailureText), 1, "");
}

// The rule id comes from ReadAdminTarget, while the action it found is replaced by the one
// kRuleActionForm reads.
AdminTarget_t ReadRuleTarget(const CISAPIData& request) {
    AdminTarget_t target = ReadAdminTarget(request);
    target.action = kRuleActionForm.Read(request).action;
    return target;
}

CSqlBuilder SortSlots(const CColumnList& columns, int sortBy, int sortAscending) {
    // With four columns, sortBy 7 or -1 is not listed. The slots then fall back to column 0, and
    // the direction becomes ascending even when sortAscending is 0.
    const bool listed = sortBy >= 0 && static_cast<size_t>(sortBy) < columns.Size();
    CSqlBuilder slots;
    slots.Column("sort", columns, listed ? sortBy : 0)
        .Text("dir", !listed || sortAscending != 0 ? kAscending : kDescending);
    return slots;
}

CSqlBuilder SortSample(const CColumnList& columns) {
    return SortSlots(columns, 0, 1);
}

void ReadSortParams(const CISAPIData& request, int& sortBy, int& sortAscending) {
    const SortForm sort = kSortForm.Read(request);
    sortBy = sort.sortBy.value_or(sortBy);
    sortAscending = sort.ascending.value_or(sortAscending);
}

// Closes the gap a deletion leaves: rules 7, 3 and 9 with indexes 0, 2 and 3 get 0, 1 and 2. The
// updates run one by one on db, so a caller that needs all or nothing opens the transaction, as
// CRulePage::Delete does.
void Renumber(CODBCConn& db, const RuleTable& table) {
    int32_t index = 0;
    for (const int32_t rule : table.ordered.All(db)) table.setOrder.Execute(db, index++, rule);
}

void Reorder(const CISAPIData& request, CODBCConn& db, const RuleTable& table) {
    for (int32_t i = 0;; ++i) {
        int rule = 0;
        // The field is read as optional, so the first missing number ends the loop instead of
        // failing the request. With ruleorder0, ruleorder1 and ruleorder3 posted, the last one is
        // not read.
        if (!request.GetXMLFormInt(("ruleorder" + std::to_string(i)).c_str(), rule, true)) break;
        table.setOrder.Execute(db, i, rule);
    }
}

std::vector<MatchTextRow> ReadMatchTexts(const CISAPIData& request, int& maxId) {
    const std::string collection = kMatchTextsField.Read(request).collection;
    std::vector<MatchTextRow> rows;
    for (const int n : ParseFormIdList(collection, "MatchTextCollection")) {
        MatchTextRow row;
        row.id = n;
        const std::string number = std::to_string(n);
        request.GetXMLFormString(("MatchText" + number).c_str(), row.text, false);
        request.GetXMLFormByte(("MatchLocation" + number).c_str(), row.location, false);
        request.GetXMLFormByte(("IsRegEX" + number).c_str(), row.isRegEx, false);
        rows.push_back(std::move(row));
        // The maximum is only raised, so the caller's starting value counts: ids 4 and 9 turn 0
        // into 10, but leave 12 as it is.
        maxId = std::max(maxId, n + 1);
    }
    return rows;
}

std::vector<MatchTextRow> LoadMatchTexts(CODBCConn& db, MatchTable table, int ruleId, int& maxId) {
    std::vector<MatchTextRow> rows;
    // Unlike ReadMatchTexts, this drops the caller's old value, so the result depends on the
    // stored rows alone.
    maxId = 0;
    for (const MatchRow& stored : Statements(table).load.All(db, ruleId)) {
        rows.push_back({stored.id, stored.text, stored.location,
                        static_cast<unsigned char>(stored.isRegEx ? 1 : 0)});
        maxId = std::max(maxId, stored.id + 1);
    }
    return rows;
}

void InsertMatchTexts(CODBCConn& db, MatchTable table, int ruleId,
                      const std::vector<MatchTextRow>& rows) {
    // The 0 makes WriteRow insert whatever id the row carries.
    for (const MatchTextRow& row : rows) WriteRow(db, Statements(table), ruleId, row, 0);
}

void SaveMatchTexts(CODBCConn& db, MatchTable table, int ruleId,
                    const std::vector<MatchTextRow>& posted, int dbMaxId) {
    const MatchStatements& s = Statements(table);
    // The stored ids are read before anything is deleted or inserted, so the rows added below
    // cannot be mistaken for old ones. With 4, 5 and 6 stored, 5, 6 and 9 posted and dbMaxId 7,
    // row 4 is deleted, 5 and 6 are updated and 9 is inserted.
    const std::vector<int32_t> storedIds = s.ids.All(db, ruleId);
    const std::set<int32_t> stored(storedIds.begin(), storedIds.end());

    std::set<int32_t> postedIds;
    for (const MatchTextRow& row : posted) postedIds.insert(row.id);
    for (int32_t id : stored)
        if (!postedIds.count(id)) s.remove.Execute(db, id);

    for (const MatchTextRow& row : posted) {
        // Both tests are needed. A posted id that matches a stored row at or above dbMaxId does
        // not overwrite that row: the text goes in as a new row and the stored one stays.
        const bool keep = stored.count(row.id) != 0 && row.id < dbMaxId;
        WriteRow(db, s, ruleId, row, keep ? row.id : 0);
    }
}

void WriteMatchTexts(CXMLDocument& doc, const std::vector<MatchTextRow>& rows) {
    for (const MatchTextRow& row : rows)
        CXMLChild(doc, "MatchText")
            .Attr("ID", row.id)
            .Attr("MatchLocation", row.location)
            .Attr("IsRegEx", row.isRegEx)
            .Text(row.text, true);
}

}  // namespace rules
