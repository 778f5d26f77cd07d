// Query plans of the statements the ticket list, the ticket search and the message list run:
// at a million tickets, a full scan of the tickets (or messages) or a sort of a whole box on
// every page is what makes a list slow, so every such plan fails here, on each database.
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "pages/messages/MessageList.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketSearch.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

// The big tables: a statement may reach their rows only through an index range.
const char* const kBigTables[] = {"Tickets", "OutboundMessages", "InboundMessages", "TicketNotes",
                                  "TicketHistory"};

class QueryPlans : public TicketListPages {
protected:
    // Runs one statement on the driver unchanged and answers its rows, one text per row (the
    // columns joined by spaces).
    std::vector<std::string> Rows(const std::string& sql) {
        COdbcStmt stmt;
        EXPECT_TRUE(SQL_SUCCEEDED(stmt.Allocate(w.db.Conn().GetHandle())));
        std::vector<std::string> rows;
        if (!SQL_SUCCEEDED(SQLExecDirect(
                stmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS))) {
            ADD_FAILURE() << "cannot run: " << sql;
            return rows;
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt.Get(), &columns);
        while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
            std::string row;
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                // Statement texts run longer than one buffer: read on until the value ends.
                std::string value;
                char part[1024];
                SQLLEN len = 0;
                SQLRETURN rc;
                while ((rc = SQLGetData(stmt.Get(), c, SQL_C_CHAR, part, sizeof part, &len)) ==
                           SQL_SUCCESS_WITH_INFO ||
                       rc == SQL_SUCCESS) {
                    if (len == SQL_NULL_DATA) break;
                    value += part;
                    if (rc == SQL_SUCCESS) break;
                }
                if (len != SQL_NULL_DATA) row += std::string(c > 1 ? " " : "") + value;
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The statements this connection keeps prepared (every list statement is), each with the
    // statement that shows its plan: placeholders become 1 (the plans of these lists do not
    // depend on their integers).
    std::map<std::string, std::string> Prepared() {
        std::map<std::string, std::string> out;
        if (w.db.GetKind() == CTestDb::Kind::SQLite) {
            for (const std::string& sql : Rows("SELECT sql FROM sqlite_stmt"))
                out[sql] = "EXPLAIN QUERY PLAN " + std::regex_replace(sql, std::regex("\\?"), "1");
            return out;
        }
        for (const std::string& row :
             Rows("SELECT name, cardinality(parameter_types), statement FROM "
                  "pg_prepared_statements")) {
            std::istringstream in(row);
            std::string name, sql;
            int params = 0;
            in >> name >> params;
            std::getline(in >> std::ws, sql);
            std::string values;
            for (int i = 0; i < params; ++i) values += i ? ",1" : "1";
            out[sql] = "EXPLAIN EXECUTE \"" + name + "\"" + (params ? "(" + values + ")" : "");
        }
        return out;
    }

    // The first fault of a plan: a scan of a whole big table (or of an index of it from end to
    // end) or a sort of its rows.
    std::string Fault(const std::string& plan) {
        if (w.db.GetKind() == CTestDb::Kind::SQLite) {
            // "SCAN" reads a whole table or index; "SEARCH" reads a range of an index.
            for (const char* table : kBigTables)
                if (std::regex_search(plan, std::regex(std::string("SCAN (") + table + "|T)\\b")))
                    return std::string("full scan of ") + table;
            if (plan.find("USE TEMP B-TREE FOR ORDER BY") != std::string::npos) return "sort";
            return "";
        }
        // PostgreSQL, with sequential scans and sorts priced out: what is left of them has no
        // index to use, and an index scan without a condition reads the whole index.
        std::istringstream lines(plan);
        std::string line, scanned;
        for (;;) {
            const bool more = static_cast<bool>(std::getline(lines, line));
            const bool node = !more || line.find("->") != std::string::npos ||
                              line.find(':') == std::string::npos;
            if (node && !scanned.empty()) return "full index scan of " + scanned;
            if (!more) return "";
            if (line.find("Index Cond:") != std::string::npos) scanned.clear();
            if (!node) continue;
            if (std::regex_search(line, std::regex("(^|-> +)Sort "))) return "sort";
            for (const char* table : kBigTables) {
                const std::string t = ToLower(table);
                if (std::regex_search(line, std::regex("Seq Scan on " + t + "\\b")))
                    return "full scan of " + t;
                if (std::regex_search(
                        line,
                        std::regex("Index (Only )?Scan (Backward )?using \\S+ on " + t + "\\b")))
                    scanned = t;
            }
        }
    }

    static std::string ToLower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Runs the pages and checks the plan of every statement they prepared that reads a big
    // table.
    void ExpectIndexedPlans(const std::function<void()>& pages) {
        const std::map<std::string, std::string> before = Prepared();
        pages();
        if (w.db.GetKind() == CTestDb::Kind::PostgreSQL) {
            // A few rows make any plan cheap: price out what only an index can avoid.
            Rows("SET enable_seqscan = off");
            Rows("SET enable_sort = off");
        }
        int checked = 0;
        for (const auto& [sql, explain] : Prepared()) {
            if (before.count(sql) || sql.rfind("SELECT", 0) != 0) continue;
            bool big = false;
            for (const char* table : kBigTables)
                big = big || std::regex_search(sql, std::regex(std::string("FROM ") + table + "\\b",
                                                               std::regex::icase));
            if (!big) continue;
            ++checked;
            // A statement that reads one page by its ids, listed or picked by a sub-select, may
            // sort that page: its top-level sort is not judged, and everything below it still is.
            static const std::regex kReadsPage(
                "WHERE TicketID IN \\((\\?|\\$1|SELECT ViewPage\\.TicketID)");
            static const std::regex kSqliteTopSort("\\d+ 0 0 USE TEMP B-TREE FOR ORDER BY");
            const bool readsPage = std::regex_search(sql, kReadsPage);
            std::string plan;
            for (const std::string& row : Rows(explain)) {
                const bool pageSort = readsPage && (std::regex_match(row, kSqliteTopSort) ||
                                                    (plan.empty() && row.rfind("Sort ", 0) == 0));
                if (!pageSort) plan += row + "\n";
            }
            std::string fault = Fault(plan);
            // A page of open tickets deep in a box skips open tickets only, not every closed
            // ticket before them as well (one ticket read by its id is not a page).
            if (fault.empty() && w.db.GetKind() == CTestDb::Kind::SQLite &&
                sql.find("TicketStateID > 1") != std::string::npos &&
                plan.find("INTEGER PRIMARY KEY") == std::string::npos &&
                !std::regex_search(plan, std::regex("INDEX IX_Tickets_\\w+Open\\b")))
                fault = "open tickets read from an index of every ticket";
            EXPECT_EQ(fault, "") << sql << "\n" << plan;
        }
        EXPECT_GT(checked, 0);
        if (w.db.GetKind() == CTestDb::Kind::PostgreSQL) {
            Rows("RESET enable_seqscan");
            Rows("RESET enable_sort");
        }
    }
};

TICKETLIST_TEST_SUITE(QueryPlans);

TEST_P(QueryPlans, TicketListsReadOnePageFromAnIndex) {
    // Date order (the default) on every shape of view: a box's unowned open tickets, a whole
    // box, an agent's box and folder; opening at a ticket too, for agents who see only their
    // categories, then also only some boxes, and for the administrator.
    w.Exec({"UPDATE TicketBoxViews SET SortField=2 WHERE TicketBoxViewID=21"});
    ExpectIndexedPlans([&] {
        for (int reader = 0; reader < 3; ++reader) {
            if (reader == 1) {
                w.Exec({"DELETE FROM AccessControl WHERE ObjectID=107"});
                CAccessCache::Instance().Clear();
            }
            if (reader == 2) w.As(1, true, "Administrator");
            for (const char* query :
                 {"TicketBoxView=21&ShowOwnedItems=0&ShowClosedItems=0&TicketID=60",
                  "TicketBoxView=21&ShowOwnedItems=1&ShowClosedItems=1&TicketID=62",
                  "TicketBoxView=20&TicketID=63", "TicketBoxView=20&FolderID=30"})
                ASSERT_EQ(Run<CTicketList>("/ticketlist.orv", query), "") << query;
            AsDana();
        }
    });
}

TEST_P(QueryPlans, SearchesByStateAndBoxReadTheNewestFromAnIndex) {
    ExpectIndexedPlans([&] {
        for (bool admin : {false, true}) {
            if (admin) w.As(1, true, "Administrator");
            for (const char* criteria : {"STATEID=2", "STATEID=0", "TICKETBOXID=8&STATEID=2"})
                ASSERT_EQ(Run<CTicketSearch>(
                              "/ticketsearchresults.orv",
                              std::string("ACTION=search&SORTBY=1&SORTASCENDING=0&") + criteria),
                          "")
                    << criteria;
        }
    });
}

TEST_P(QueryPlans, MessageListsReadOnePageFromAnIndex) {
    ExpectIndexedPlans(
        [&] { ASSERT_EQ(Run<CMessageList>("/outbox.orv", "TicketBoxView=22"), ""); });
}

}  // namespace
