// The loaders of the reference-data cache: for each list its query, the row kept per id and the
// XML fragment written. Each loader gets an empty row map, fills it and returns the fragment.
// Most lists differ only in their statement and names: TextList and TableList load those, and
// the cache describes each such list where it builds it; the lists with rules of their own have
// a loader function below.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "db/ODBCConn.h"
#include "db/Statement.h"
#include "foundation/Utf8.h"
#include "foundation/XMLDocument.h"
#include "pages/framework/ListCache.h"

// A list fragment under construction: one root element with a child per row. A row may be put
// first instead of appended; later rows still go after the last one appended.
class CFragment {
public:
    explicit CFragment(const char* root);
    // Adds an empty child element and returns its index.
    int Add(const char* element, bool first = false);
    void Attr(int element, const char* name, const char* value) {
        m_doc.SetAttribute(element, name, value);
    }
    void Attr(int element, const char* name, const std::string& value) {
        m_doc.SetAttribute(element, name, value.c_str());
    }
    void Attr(int element, const char* name, int value) {
        m_doc.SetAttribute(element, name, value);
    }
    CXMLDocument& Doc() { return m_doc; }
    std::string Text() const { return m_doc.GetDocument(); }

private:
    CXMLDocument m_doc;
};

// An id and a text as a list's statement selects them.
struct IdTextColumns {
    std::optional<int32_t> id;
    std::optional<std::string> text;
    auto Columns() { return std::tie(id, text); }
};
using IdTextStatement = CStatement<IdTextColumns()>;

// The cached row keeps the text as stored; NULL reads as "".
inline IdTextRow_t ToIdTextRow(const IdTextColumns& read) {
    return {read.id.value_or(0), read.text.value_or("")};
}

// A list of ids and texts read by one statement, rows without an id skipped: each row an element
// with "ID" and the text as `attribute`; the element of firstID, if there is one, goes first.
struct TextList {
    static constexpr int kNoFirst = -1000000;

    const IdTextStatement& statement;
    const char* root;
    const char* element;
    const char* attribute;
    int firstID = kNoFirst;

    std::string operator()(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows) const {
        CFragment f(root);
        for (const IdTextColumns& read : statement.All(db)) {
            if (!read.id) continue;
            const IdTextRow_t row = ToIdTextRow(read);
            rows.insert_or_assign(row.ID, row);
            const int e = f.Add(element, row.ID == firstID);
            f.Attr(e, "ID", row.ID);
            f.Attr(e, attribute, row.Text);
        }
        return f.Text();
    }
};

// One attribute of a table list's elements and the row field it shows.
template <class Member>
struct RowColumn {
    const char* name;
    Member member;
};
// Older compilers deduce no template arguments for an aggregate by themselves.
template <class Member>
RowColumn(const char*, Member) -> RowColumn<Member>;

// A list of one table's rows (db/rows/Rows.h), read whole by its statement and kept one row per
// id: each row an element with "ID" and then the columns' attributes in order.
template <class Row, class... Members>
auto TableList(const CStatement<Row()>& statement, const char* root, const char* element,
               int32_t Row::*id, RowColumn<Members>... columns) {
    return
        [&statement, root, element, id, columns...](CODBCConn& db, std::map<int32_t, Row>& rows) {
            CFragment f(root);
            for (const Row& row : statement.All(db)) {
                rows.insert_or_assign(row.*id, row);
                const int e = f.Add(element);
                f.Attr(e, "ID", row.*id);
                (f.Attr(e, columns.name, row.*columns.member), ...);
            }
            return f.Text();
        };
}

std::string LoadAgentNames(CODBCConn& db, std::map<int32_t, AgentNameRow_t>& rows);
std::string LoadTicketBoxAddrs(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows);
std::string LoadStdResponseCategories(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows);
std::string LoadMessageDestinations(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows);
std::string LoadMessageSources(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows);
std::string LoadMessageSourceChoices(CODBCConn& db, std::map<int32_t, IdTextRow_t>& rows);
std::string LoadMatchLocations(CODBCConn& db, std::map<int32_t, FixedTextRow_t>& rows);
std::string LoadDeleteOptions(CODBCConn& db, std::map<int32_t, FixedTextRow_t>& rows);
std::string LoadSignatures(CODBCConn& db, std::map<int32_t, SignaturesRow>& rows);
std::string LoadServerParameters(CODBCConn& db, std::map<int32_t, ServerParametersRow>& rows);
