// Running typed statements: the catalogue, binding of parameter values, and reading columns
// with SQLGetData so that a row's fields need no buffers of their own.
#include "db/Statement.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "db/ColumnValue.h"
#include "db/ODBCQuery.h"

namespace {

// Runs declared statements over ODBC: the Add overloads turn parameter values into BoundParam
// entries, CExecution binds them, executes the text and checks its column count, then Next and
// Read walk the rows in select-list order. Entries point at the caller's values, so both must
// outlive the execution. Executions on one connection share its statement query, so the rows of
// one must be read before the next begins. The list of statements is a function-local static, so
// that statements in other source files can register before main in any order.
std::vector<const StatementInfo*>& Catalogue() {
    static std::vector<const StatementInfo*> statements;
    return statements;
}

// The reference points into out and holds only until the next entry is added, so callers set bit
// or indicator at once. An indicator left at 0 suits the fixed-size types, whose length ODBC takes
// from the C type.
stmt::BoundParam& Next(std::vector<stmt::BoundParam>& out, SQLSMALLINT cType, SQLSMALLINT sqlType,
                       SQLULEN columnSize, const void* value) {
    stmt::BoundParam& param = out.emplace_back();
    param.cType = cType;
    param.sqlType = sqlType;
    param.columnSize = columnSize;
    param.value = value;
    return param;
}

}  // namespace

const std::vector<const StatementInfo*>& StatementCatalogue() {
    return Catalogue();
}

int LastInsertId(CODBCConn& db) {
    return db.StatementQuery().GetLastInsertID();
}

namespace stmt {

void Register(const StatementInfo& info) {
    Catalogue().push_back(&info);
}

void Unregister(const StatementInfo& info) {
    std::vector<const StatementInfo*>& statements = Catalogue();
    // Statements of a foreign database were never registered; for them this finds nothing and
    // changes nothing.
    std::erase(statements, &info);
}

std::string SampleOf(const char* sql, const CSqlBuilder& sample) {
    // An empty sample is also how CExecution knows that a statement takes no slots.
    if (sample.Empty()) return "";
    try {
        return sample.Complete(sql);
    } catch (...) {
        // Statements are declared before main: a sample that misses a slot is left for the
        // statement test to report, with the slots unfilled.
        return sql;
    }
}

void Add(std::vector<BoundParam>& out, const int32_t& value) {
    Next(out, SQL_C_LONG, SQL_INTEGER, 10, &value);
}

void Add(std::vector<BoundParam>& out, const int64_t& value) {
    Next(out, SQL_C_SBIGINT, SQL_BIGINT, 19, &value);
}

void Add(std::vector<BoundParam>& out, const bool& value) {
    // The null value pointer makes CExecution bind the entry's own bit, once the vector has
    // stopped growing.
    Next(out, SQL_C_BIT, SQL_BIT, 1, nullptr).bit = value ? 1 : 0;
}

void Add(std::vector<BoundParam>& out, const unsigned char& value) {
    Next(out, SQL_C_UTINYINT, SQL_TINYINT, 3, &value);
}

void Add(std::vector<BoundParam>& out, const std::string& value) {
    // ODBC drivers may refuse a column size of 0, so an empty string is declared with size 1;
    // "abc" gets 3.
    BoundParam& param =
        Next(out, SQL_C_CHAR, SQL_VARCHAR, value.empty() ? 1 : value.size(), value.c_str());
    param.indicator = SQL_NTS;
}

void Add(std::vector<BoundParam>& out, const TIMESTAMP_STRUCT& value) {
    // 19 is the length of "yyyy-mm-dd hh:mm:ss", without fractions of a second.
    BoundParam& param = Next(out, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, &value);
    param.indicator = sizeof(TIMESTAMP_STRUCT);
}

void Add(std::vector<BoundParam>& out, const IdSpan& ids) {
    // An empty list adds no entry, so the text must then have no placeholder for it.
    for (const int32_t& id : ids) Add(out, id);
}

void Add(std::vector<BoundParam>& out, const SqlValues& values) {
    for (const SqlValue& value : values) std::visit([&out](const auto& v) { Add(out, v); }, value);
}

void MarkNull(BoundParam& param) {
    // Replaces any length set by Add: the driver sends NULL and ignores the zero value, which
    // served only to choose the types.
    param.indicator = SQL_NULL_DATA;
}

CExecution::CExecution(CODBCConn& db, const StatementInfo& info, const CSqlBuilder* slots,
                       std::vector<BoundParam>& params)
    : m_query(db.StatementQuery()), m_info(info) {
    // Declared outside the branch because sql may point into it until Execute.
    std::string completed;
    const char* sql = info.sql;
    if (slots) {
        completed = slots->Complete(info.sql);
        sql = completed.c_str();
    } else if (!info.sample.empty()) {
        const std::string message = std::string("The statement ") + info.name + " needs its slots.";
        throw MakeODBCError(kErrDbStatement, message.c_str());
    }
    m_query.Initialize(1, 0);
    if (slots && slots->Timeout() > 0) m_query.SetQueryTimeout(slots->Timeout());
    for (BoundParam& param : params) {
        // The driver keeps these addresses and reads them at Execute, so params must not grow or
        // move in between.
        void* value = const_cast<void*>(param.value ? param.value : &param.bit);
        const SQLLEN length = param.cType == SQL_C_TYPE_TIMESTAMP ? sizeof(TIMESTAMP_STRUCT) : 0;
        m_query.BindParameter(param.cType, param.sqlType, param.columnSize, 0, value, length,
                              &param.indicator);
    }
    m_query.Execute(sql);
    m_handle = m_query.GetHandle();
    if (info.columnCount > 0) {
        SQLSMALLINT columns = 0;
        // A failed call becomes -1, which matches no row type and so ends in the error below. The
        // check comes after Execute: the statement has already run when it throws.
        if (!SQL_SUCCEEDED(SQLNumResultCols(m_handle, &columns))) columns = -1;
        if (columns != info.columnCount) {
            const std::string message = std::string("The statement ") + info.name + " returns " +
                                        std::to_string(columns) + " columns; its row reads " +
                                        std::to_string(info.columnCount) + ".";
            throw MakeODBCError(kErrDbStatement, message.c_str());
        }
    }
}

bool CExecution::Next() {
    // ODBC counts columns from 1.
    m_column = 1;
    return m_query.Fetch() == 0;
}

long CExecution::Affected() {
    return static_cast<long>(m_query.GetRowCount());
}

bool CExecution::Read(int32_t& out) {
    // The column advances for NULL as well, which keeps the later fields in step with the select
    // list.
    return ReadColumn(m_handle, m_column++, out);
}

bool CExecution::Read(int64_t& out) {
    return ReadColumn(m_handle, m_column++, out);
}

bool CExecution::Read(bool& out) {
    return ReadColumn(m_handle, m_column++, out);
}

bool CExecution::Read(unsigned char& out) {
    return ReadColumn(m_handle, m_column++, out);
}

bool CExecution::Read(TIMESTAMP_STRUCT& out) {
    return ReadColumn(m_handle, m_column++, out);
}

bool CExecution::Read(std::string& out) {
    return ReadColumn(m_handle, m_column++, out);
}

}  // namespace stmt
