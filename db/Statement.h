// Typed statements: each SQL text is declared once, with a name, its parameter types and its row
// type, and runs through one function that binds the parameters, executes and reads every row
// into a value. Nothing is bound by hand. A page declares its statements in its statement file
// (Page.sql, made into Page.sql.h by scripts/gen-statements.py); the declarations come out as:
//
//   struct OwnerRow {
//       int32_t id = 0;
//       std::string description;
//       auto Columns() { return std::tie(id, description); }  // the select list, in order
//   };
//   const CStatement<OwnerRow()> kListOwners{"TicketBoxOwners.List",
//       "SELECT TicketBoxOwnerID,Description FROM TicketBoxOwners ORDER BY Description"};
//   const CStatement<void(std::string, int32_t)> kRename{"TicketBoxOwners.Rename",
//       "UPDATE TicketBoxOwners SET Description=? WHERE TicketBoxOwnerID=?"};
//
//   for (const OwnerRow& row : kListOwners.All(db)) ...       // every row
//   std::optional<OwnerRow> row = kOwnerById.One(db, id);     // the first row, if any
//   if (kRename.Execute(db, name, id) != 1) ...               // rows changed
//
// Parameter and column types: int32_t, int64_t, bool (bit), unsigned char (tinyint), std::string,
// TIMESTAMP_STRUCT, and std::optional of each for NULL. A column that is NULL reads as the zero
// value into a field that is not optional. An IdSpan parameter binds a list of ids, one
// placeholder each; its placeholders come from a slot (db/SqlBuilder.h): "IN ({ids})".
//
// Rows are read whole before the call returns, on the connection's own statement for typed
// statements (CODBCConn::StatementQuery): nothing a caller runs while it walks the rows can end
// them. Every statement is entered in one catalogue, from which a test prepares each on every
// database, so a broken text fails the tests, not a user.
#pragma once

#include <sqltypes.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/SqlBuilder.h"

class CODBCConn;
class CODBCQuery;

using IdSpan = std::span<const int32_t>;

// Statements over many ids take them in batches of this many, which keeps every statement's
// placeholders within what both databases prepare quickly.
constexpr size_t kIdBatchSize = 25;

// Calls run(batch) for the ids in batches of kIdBatchSize, in order.
template <class Run>
void ForEachIdBatch(IdSpan ids, Run run) {
    for (size_t first = 0; first < ids.size(); first += kIdBatchSize)
        run(ids.subspan(first, std::min(kIdBatchSize, ids.size() - first)));
}
// The values of the placeholders a run-time fragment put into the text (db/SqlFragment.h), in
// order; like IdSpan, a parameter of this type binds one placeholder per value.
using SqlValue = std::variant<int32_t, std::string, TIMESTAMP_STRUCT>;
using SqlValues = std::span<const SqlValue>;

// One catalogue entry: what the statement test needs to prepare and check a statement.
struct StatementInfo {
    const char* name;
    const char* sql;
    std::string sample;  // sql with its slots filled, for checking; empty when it has none
    int paramCount;      // placeholders; -1 when a list parameter makes the count vary
    int columnCount;     // columns of the row; 0 for statements that return none
};

// Every declared statement, in the order of declaration.
const std::vector<const StatementInfo*>& StatementCatalogue();

namespace stmt {

// A parameter as it is bound: a pointer to the caller's value (alive during the call) or to the
// copy kept here.
struct BoundParam {
    SQLSMALLINT cType = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    const void* value = nullptr;  // null: the bit below
    SQLLEN indicator = 0;
    unsigned char bit = 0;
};

void Add(std::vector<BoundParam>& out, const int32_t& value);
void Add(std::vector<BoundParam>& out, const int64_t& value);
void Add(std::vector<BoundParam>& out, const bool& value);
void Add(std::vector<BoundParam>& out, const unsigned char& value);
void Add(std::vector<BoundParam>& out, const std::string& value);
void Add(std::vector<BoundParam>& out, const TIMESTAMP_STRUCT& value);
void Add(std::vector<BoundParam>& out, const IdSpan& ids);
void Add(std::vector<BoundParam>& out, const SqlValues& values);
void MarkNull(BoundParam& param);
template <class T>
void Add(std::vector<BoundParam>& out, const std::optional<T>& value) {
    if (value) {
        Add(out, *value);
    } else {
        static const T zero{};
        Add(out, zero);
        MarkNull(out.back());
    }
}

template <class T>
constexpr int ParamWidth() {
    return std::is_same_v<T, IdSpan> || std::is_same_v<T, SqlValues> ? -1 : 1;
}

// One execution: binds, runs and hands out the rows column by column. Its constructor runs the
// statement; each Read takes the next column of the current row and reports false for NULL.
class CExecution {
public:
    CExecution(CODBCConn& db, const StatementInfo& info, const CSqlBuilder* slots,
               std::vector<BoundParam>& params);
    CExecution(const CExecution&) = delete;
    CExecution& operator=(const CExecution&) = delete;

    bool Next();
    long Affected();

    bool Read(int32_t& out);
    bool Read(int64_t& out);
    bool Read(bool& out);
    bool Read(unsigned char& out);
    bool Read(std::string& out);
    bool Read(TIMESTAMP_STRUCT& out);

private:
    CODBCQuery& m_query;
    const StatementInfo& m_info;
    SQLHSTMT m_handle = nullptr;
    unsigned short m_column = 1;
};

template <class T>
void ReadField(CExecution& run, T& out) {
    if (!run.Read(out)) out = T{};
}
template <class T>
void ReadField(CExecution& run, std::optional<T>& out) {
    T value{};
    if (run.Read(value))
        out = std::move(value);
    else
        out.reset();
}

template <class Row>
concept HasColumns = requires(Row& row) {
    row.Columns();
};

template <class Row>
constexpr int ColumnCount() {
    if constexpr (std::is_void_v<Row>)
        return 0;
    else if constexpr (HasColumns<Row>)
        return static_cast<int>(std::tuple_size_v<decltype(std::declval<Row&>().Columns())>);
    else
        return 1;
}

template <class Row>
void ReadRow(CExecution& run, Row& row) {
    if constexpr (HasColumns<Row>)
        std::apply([&run](auto&... field) { (ReadField(run, field), ...); }, row.Columns());
    else
        ReadField(run, row);
}

void Register(const StatementInfo& info);
void Unregister(const StatementInfo& info);
std::string SampleOf(const char* sql, const CSqlBuilder& sample);

}  // namespace stmt

// The mark of a statement that runs on a database of another schema (an integration's own
// database): it is kept out of the catalogue, since the statement test has no such database.
struct ForeignDatabase {};
inline constexpr ForeignDatabase kForeignDatabase{};

template <class Signature>
class CStatement;

template <class Row, class... Params>
class CStatement<Row(Params...)> {
public:
    // sample fills the text's slots for the statement test; a text without slots needs none.
    CStatement(const char* name, SqlText sql, const CSqlBuilder& sample = {})
        : m_info{name, sql.c_str(), stmt::SampleOf(sql.c_str(), sample), ParamCount(),
                 stmt::ColumnCount<Row>()} {
        stmt::Register(m_info);
    }
    CStatement(const char* name, SqlText sql, ForeignDatabase)
        : m_info{name, sql.c_str(), "", ParamCount(), stmt::ColumnCount<Row>()} {}
    ~CStatement() { stmt::Unregister(m_info); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    // Every row.
    std::vector<Row> All(CODBCConn& db, const Params&... params) const
        requires(!std::is_void_v<Row>) {
        return Rows(db, nullptr, params...);
    }
    std::vector<Row> All(CODBCConn& db, const CSqlBuilder& slots, const Params&... params) const
        requires(!std::is_void_v<Row>) {
        return Rows(db, &slots, params...);
    }

    // Hands each row to visit as it is read, for a reader that keeps what came before a failure
    // part-way (a foreign database). visit must not use db: the rows are still being read.
    template <class Visit>
    void Each(CODBCConn& db, Visit&& visit, const Params&... params) const
        requires(!std::is_void_v<Row>) {
        std::vector<stmt::BoundParam> bound = Bind(params...);
        stmt::CExecution run(db, m_info, nullptr, bound);
        while (run.Next()) {
            Row row{};
            stmt::ReadRow(run, row);
            visit(row);
        }
    }

    // The first row; the rest are not read.
    std::optional<Row> One(CODBCConn& db, const Params&... params) const
        requires(!std::is_void_v<Row>) {
        return First(db, nullptr, params...);
    }
    std::optional<Row> One(CODBCConn& db, const CSqlBuilder& slots, const Params&... params) const
        requires(!std::is_void_v<Row>) {
        return First(db, &slots, params...);
    }

    // The number of rows the statement changed.
    long Execute(CODBCConn& db, const Params&... params) const requires(std::is_void_v<Row>) {
        return Change(db, nullptr, params...);
    }
    long Execute(CODBCConn& db, const CSqlBuilder& slots, const Params&... params) const
        requires(std::is_void_v<Row>) {
        return Change(db, &slots, params...);
    }

    const StatementInfo& Info() const { return m_info; }

private:
    static constexpr int ParamCount() {
        int count = 0;
        for (int width : {0, stmt::ParamWidth<Params>()...}) {
            if (width < 0) return -1;
            count += width;
        }
        return count;
    }

    static std::vector<stmt::BoundParam> Bind(const Params&... params) {
        std::vector<stmt::BoundParam> bound;
        bound.reserve(sizeof...(Params));
        (stmt::Add(bound, params), ...);
        return bound;
    }

    std::vector<Row> Rows(CODBCConn& db, const CSqlBuilder* slots, const Params&... params) const {
        std::vector<stmt::BoundParam> bound = Bind(params...);
        stmt::CExecution run(db, m_info, slots, bound);
        std::vector<Row> rows;
        while (run.Next()) stmt::ReadRow(run, rows.emplace_back());
        return rows;
    }

    std::optional<Row> First(CODBCConn& db, const CSqlBuilder* slots,
                             const Params&... params) const {
        std::vector<stmt::BoundParam> bound = Bind(params...);
        stmt::CExecution run(db, m_info, slots, bound);
        if (!run.Next()) return std::nullopt;
        Row row{};
        stmt::ReadRow(run, row);
        return row;
    }

    long Change(CODBCConn& db, const CSqlBuilder* slots, const Params&... params) const {
        std::vector<stmt::BoundParam> bound = Bind(params...);
        stmt::CExecution run(db, m_info, slots, bound);
        return run.Affected();
    }

    StatementInfo m_info;
};

// A statement that writes the fields of a row by their column names (a statement file's "by name"
// or "by column" write): code that serves several tables takes each table's statement as this.
template <class Row>
class CRowWriter {
public:
    // The number of rows the statement changed.
    virtual long Execute(CODBCConn& db, const Row& row) const = 0;

protected:
    ~CRowWriter() = default;
};

// The identity of the last row inserted on the connection.
int LastInsertId(CODBCConn& db);
