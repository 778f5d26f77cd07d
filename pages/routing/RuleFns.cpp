// The pieces the two rule editors have in common: request parameters, sort order, ordering of
// the rule tables and the match texts a rule looks for.
#include "pages/routing/RuleFns.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "db/ODBCQuery.h"
#include "db/records/MatchText.h"
#include "db/records/MatchTextP.h"
#include "db/records/TicketCategories.h"
#include "foundation/Exceptions.h"
#include "foundation/ORVString.h"
#include "foundation/XMLDocument.h"
#include "runtime/ISAPIData.h"

namespace rules {

namespace {

constexpr int kGenericFailure = 771;
constexpr unsigned kGenericFailureText = 5;

struct MatchTableInfo {
    const char* table;
    const char* ruleKey;
};

MatchTableInfo Info(MatchTable table) {
    return table == MatchTable::Routing ? MatchTableInfo{"MatchText", "RoutingRuleID"}
                                        : MatchTableInfo{"MatchTextP", "ProcessingRuleID"};
}

// Writes one row through the table's record; id 0 inserts, any other id updates that row.
template <class Rec, int32_t Rec::*RuleField>
void WriteRow(CODBCQuery& query, int ruleId, const MatchTextRow& row, int id) {
    Rec record;
    record.m_MatchID = id;
    record.m_MatchText.Set(row.text);
    record.m_MatchLocation = row.location;
    record.m_IsRegEx = Bit(row.isRegEx);
    record.*RuleField = ruleId;
    if (id == 0)
        record.Insert(query);
    else
        record.Update(query);
}

void WriteRow(CODBCQuery& query, MatchTable table, int ruleId, const MatchTextRow& row, int id) {
    if (table == MatchTable::Routing)
        WriteRow<TMatchText, &TMatchText::m_RoutingRuleID>(query, ruleId, row, id);
    else
        WriteRow<TMatchTextP, &TMatchTextP::m_ProcessingRuleID>(query, ruleId, row, id);
}

}  // namespace

void FailGeneric(const char* file, int line) {
    throw CORVException(file, line, kGenericFailure, CORVString(kGenericFailureText), 1, "");
}

AdminTarget_t ReadRuleTarget(const CISAPIData& request) {
    AdminTarget_t target = ReadAdminTarget(request);
    std::string posted;
    if (!request.GetFormString("Action", posted, true) &&
        !request.GetXMLFormString("Action", posted, true))
        request.GetURLString("Action", target.action, true);
    return target;
}

std::string OrderByText(const char* const* columns, int count, int sortBy, int sortAscending) {
    if (sortBy < 0 || sortBy >= count) return std::string(columns[0]) + " ASC";
    return std::string(columns[sortBy]) + (sortAscending != 0 ? " ASC" : " DESC");
}

void ReadSortParams(const CISAPIData& request, int& sortBy, int& sortAscending) {
    request.GetURLInt("SortBy", sortBy, true);
    request.GetURLInt("SortAscending", sortAscending, true);
}

void Renumber(CODBCQuery& query, const RuleTable& table) {
    std::vector<int32_t> ids;
    int32_t id = 0;
    SQLLEN len = 0;
    query.Initialize(1, 0);
    query.BindCol(id, &len);
    const std::string select =
        std::string("SELECT ") + table.key + " FROM " + table.table + " ORDER BY OrderIndex";
    query.Execute(select.c_str());
    while (query.Fetch() == 0) ids.push_back(id);

    const std::string update =
        std::string("UPDATE ") + table.table + " SET OrderIndex=? WHERE " + table.key + "=? ";
    int32_t index = 0;
    for (int32_t rule : ids) {
        query.Initialize(1, 0);
        query.BindParam(index);
        query.BindParam(rule);
        query.Execute(update.c_str());
        ++index;
    }
}

void Reorder(const CISAPIData& request, CODBCQuery& query, const RuleTable& table) {
    const std::string update =
        std::string("UPDATE ") + table.table + " SET OrderIndex=? WHERE " + table.key + "=? ";
    char name[32];
    for (int32_t i = 0;; ++i) {
        std::snprintf(name, sizeof name, "ruleorder%d", i);
        int rule = 0;
        if (!request.GetXMLFormInt(name, rule, true)) break;
        const int32_t ruleParam = rule;
        query.Initialize(1, 0);
        query.BindParam(i);
        query.BindParam(ruleParam);
        query.Execute(update.c_str());
    }
}

std::vector<MatchTextRow> ReadMatchTexts(const CISAPIData& request, int& maxId) {
    std::string collection;
    request.GetXMLFormString("MatchTextCollection", collection, false);
    CORVString ids(collection);
    std::vector<MatchTextRow> rows;
    char name[48];
    int n = 0;
    while (ids.GetNextInt(n)) {
        MatchTextRow row;
        row.id = n;
        std::snprintf(name, sizeof name, "MatchText%d", n);
        request.GetXMLFormString(name, row.text, false);
        std::snprintf(name, sizeof name, "MatchLocation%d", n);
        request.GetXMLFormByte(name, row.location, false);
        std::snprintf(name, sizeof name, "IsRegEX%d", n);
        request.GetXMLFormByte(name, row.isRegEx, false);
        rows.push_back(std::move(row));
        maxId = std::max(maxId, n + 1);
    }
    return rows;
}

std::vector<MatchTextRow> LoadMatchTexts(CODBCQuery& query, MatchTable table, int ruleId,
                                         int& maxId) {
    const MatchTableInfo info = Info(table);
    const int32_t ruleParam = ruleId;
    int32_t id = 0;
    unsigned char location = 0, isRegEx = 0;
    SQLLEN idLen = 0, locationLen = 0, regExLen = 0;
    query.Initialize(1, 0);
    query.BindParam(ruleParam);
    query.BindCol(id, &idLen);
    query.BindColTinyInt(location, &locationLen);
    query.BindColBit(isRegEx, &regExLen);
    const std::string sql = std::string("SELECT MatchID,MatchLocation,IsRegEx,MatchText FROM ") +
                            info.table + " WHERE " + info.ruleKey + "=? ORDER BY MatchID";
    query.Execute(sql.c_str());

    std::vector<MatchTextRow> rows;
    LongText_t text;
    maxId = 0;
    while (query.Fetch() == 0) {
        query.GetData(SQL_C_CHAR, &text.m_pBuf, &text.m_nAlloc, &text.m_nLen);
        MatchTextRow row;
        row.id = id;
        row.text = text.m_nLen == SQL_NULL_DATA ? "" : text.c_str();
        row.location = locationLen == SQL_NULL_DATA ? 0 : location;
        row.isRegEx = regExLen == SQL_NULL_DATA ? 0 : isRegEx;
        rows.push_back(std::move(row));
        maxId = std::max(maxId, id + 1);
    }
    return rows;
}

void InsertMatchTexts(CODBCQuery& query, MatchTable table, int ruleId,
                      const std::vector<MatchTextRow>& rows) {
    for (const MatchTextRow& row : rows) WriteRow(query, table, ruleId, row, 0);
}

void SaveMatchTexts(CODBCQuery& query, MatchTable table, int ruleId,
                    const std::vector<MatchTextRow>& posted, int dbMaxId) {
    const MatchTableInfo info = Info(table);
    std::set<int32_t> stored;
    {
        const int32_t ruleParam = ruleId;
        int32_t id = 0;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindParam(ruleParam);
        query.BindCol(id, &len);
        const std::string sql =
            std::string("SELECT MatchID FROM ") + info.table + " WHERE " + info.ruleKey + "=?";
        query.Execute(sql.c_str());
        while (query.Fetch() == 0) stored.insert(id);
    }

    std::set<int32_t> postedIds;
    for (const MatchTextRow& row : posted) postedIds.insert(row.id);
    const std::string remove = std::string("DELETE FROM ") + info.table + " WHERE MatchID=?";
    for (int32_t id : stored) {
        if (postedIds.count(id)) continue;
        query.Initialize(1, 0);
        query.BindParam(id);
        query.Execute(remove.c_str());
    }

    for (const MatchTextRow& row : posted) {
        const bool keep = stored.count(row.id) != 0 && row.id < dbMaxId;
        WriteRow(query, table, ruleId, row, keep ? row.id : 0);
    }
}

void WriteMatchTexts(CXMLDocument& doc, const std::vector<MatchTextRow>& rows) {
    for (const MatchTextRow& row : rows) {
        doc.AddElement("MatchText", nullptr, false, true);
        const int element = doc.GetChild();
        doc.SetAttribute(element, "ID", row.id);
        doc.SetAttribute(element, "MatchLocation", row.location);
        doc.SetAttribute(element, "IsRegEx", row.isRegEx);
        doc.SetElementData(element, row.text, true);
    }
}

void ListTicketCategoryNames(CODBCQuery& query, CXMLDocument& doc) {
    doc.AddElement("TicketCategoryNames", nullptr, false, true);
    doc.EnterElement();
    TTicketCategories category;
    category.List(query);
    while (query.Fetch() == 0) {
        doc.AddElement("TicketCategory", nullptr, false, true);
        doc.SetAttribute(doc.GetChild(), "ID", category.m_TicketCategoryID);
        doc.SetAttribute(doc.GetChild(), "Description", category.m_Description);
    }
    doc.LeaveElement();
}

void CopyCut(const std::string& text, char* field, unsigned short width) {
    const size_t n = std::min(text.size(), static_cast<size_t>(width));
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    RecTrimCutText(field, static_cast<SQLLEN>(text.size()), width);
}

}  // namespace rules
