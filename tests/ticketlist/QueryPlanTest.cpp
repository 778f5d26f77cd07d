// Query plans of the statements the ticket list, the ticket search and the message list run:
// at a million tickets, a full scan of the tickets (or messages) or a sort of a whole box on
// every page is what makes a list slow, so every such plan fails here, on each database.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "domain/AccessLevels.h"
#include "pages/messages/MessageList.h"
#include "pages/tickets/TicketList.h"
#include "pages/tickets/TicketSearch.h"
#include "tests/ticketlist/TicketListFixture.h"

namespace {

// The big tables: a statement may reach their rows only through an index range.
const char* const kBigTables[] = {"Tickets",     "OutboundMessages", "InboundMessages",
                                  "TicketNotes", "TicketHistory",    "TicketContacts"};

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
    std::map<std::string, std::string> Prepared(bool runOnce = false) {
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
        if (!runOnce) return out;
        // Statements run once (a search's text changes with its criteria) are not kept
        // prepared: the server's log of the test cluster (scripts/pg-temp.sh) shows them, with
        // the values they ran with, which is what lets the planner weigh a word's trigrams.
        const char* folder = std::getenv("ORV_PG_DIR");
        std::ifstream log(std::string(folder ? folder : "") + "/server.log");
        static const std::regex kExecuted("(execute <unnamed>|statement): (SELECT .*)$");
        static const std::regex kValue("\\$\\d+ = ('(?:[^']|'')*'|NULL)");
        std::string sql;
        for (std::string line; std::getline(log, line);) {
            std::smatch found;
            if (std::regex_search(line, found, kExecuted)) {
                sql = found[2];
                out.emplace(sql, "PREPARE\n" + sql + "\nEXECUTE");
            } else if (!sql.empty() && line.find("DETAIL:  parameters: ") != std::string::npos) {
                std::string values;
                for (std::sregex_iterator at(line.begin(), line.end(), kValue), end; at != end;
                     ++at)
                    values += (values.empty() ? "" : ",") + (*at)[1].str();
                out[sql] += "(" + values + ")";
                sql.clear();
            } else {
                sql.clear();
            }
        }
        return out;
    }

    // The plan of a statement, one text per row.
    std::vector<std::string> Plan(const std::string& explain) {
        if (explain.rfind("PREPARE\n", 0) != 0) return Rows(explain);
        const size_t end = explain.rfind("\nEXECUTE");
        Rows("PREPARE orv_plan AS " + explain.substr(8, end - 8));
        std::vector<std::string> rows = Rows("EXPLAIN EXECUTE orv_plan" + explain.substr(end + 8));
        Rows("DEALLOCATE orv_plan");
        return rows;
    }

    // The first fault of a plan: a scan of a whole big table (or of an index of it from end to
    // end) or a sort of its rows. A search of tickets of every state walks the date index made
    // for it, newest first, until its page is full: every ticket but the few unsaved ones
    // passes, so the walk reads about as many as it lists.
    std::string Fault(std::string plan) {
        static const std::regex kNewestOfAnyState(
            "SCAN T USING INDEX IX_Tickets_SearchAny\\b|Index Scan Backward using "
            "ix_tickets_searchany on tickets t\\b");
        plan = std::regex_replace(plan, kNewestOfAnyState, "walk of the newest");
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
    // table. A search that finds few tickets (by words, numbers or contacts) may sort what it
    // found; then the plan is also handed to check.
    // Statements run once are read from the server's log on PostgreSQL (runOnce, as
    // sortsFound is).
    void ExpectIndexedPlans(
        const std::function<void()>& pages, bool sortsFound = false,
        const std::function<void(const std::string&, const std::string&)>& check = {},
        bool runOnce = false) {
        const bool logged = (sortsFound || runOnce) && w.db.GetKind() == CTestDb::Kind::PostgreSQL;
        if (logged) Rows("SET log_min_duration_statement = 0");
        const std::map<std::string, std::string> before = Prepared(logged);
        pages();
        if (logged) Rows("RESET log_min_duration_statement");
        if (w.db.GetKind() == CTestDb::Kind::PostgreSQL) {
            // A few rows make any plan cheap: price out what only an index can avoid. A search
            // that may sort keeps its sort, and plain index walks are priced out in its stead,
            // so that the plan shows which index answers each condition.
            Rows("SET enable_seqscan = off");
            Rows(sortsFound ? "SET enable_indexscan = off" : "SET enable_sort = off");
        }
        int checked = 0;
        for (const auto& [sql, explain] : Prepared(logged)) {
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
            const bool readsPage = sortsFound || std::regex_search(sql, kReadsPage);
            static const std::regex kPostgreSqlTop("(->  )?(Limit|Result|Sort) .*");
            std::string plan;
            bool top = true;      // PostgreSQL: the plan's first nodes, up to its first sort
            bool unique = false;  // the node above drops doubles
            // PostgreSQL: the indentation of the InitPlan being read (a list found once before
            // the rest, such as the tickets of few words), -1 outside one; its nodes do not end
            // the plan's first nodes.
            int initPlan = -1;
            for (const std::string& row : Plan(explain)) {
                const int indent = static_cast<int>(row.find_first_not_of(' '));
                const std::string node = row.substr(indent);
                if (initPlan >= 0 && indent <= initPlan) initPlan = -1;
                if (initPlan < 0 && node.rfind("InitPlan ", 0) == 0) initPlan = indent;
                top = top && (initPlan >= 0 || std::regex_match(node, kPostgreSqlTop));
                // What a search found may also be sorted to drop doubles.
                const bool foundSort =
                    sortsFound && unique && node.find("Sort ") != std::string::npos;
                unique = node.find("Unique ") != std::string::npos;
                const bool pageSort =
                    readsPage && (std::regex_match(row, kSqliteTopSort) ||
                                  (top && node.find("Sort ") != std::string::npos));
                if (pageSort) top = false;
                if (!pageSort && !foundSort) plan += row + "\n";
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
            if (check) check(sql, plan);
        }
        EXPECT_GT(checked, 0);
        if (w.db.GetKind() == CTestDb::Kind::PostgreSQL) {
            Rows("RESET enable_seqscan");
            Rows("RESET enable_sort");
            Rows("RESET enable_indexscan");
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
                domain::CAccessLevels::Instance().Clear();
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

// Each search on its own: a connection keeps the last of them prepared only, and the
// administrator's are told apart by their line limit (PostgreSQL's log holds every text run).
TEST_P(QueryPlans, SearchesByStateAndBoxReadTheNewestFromAnIndex) {
    if (w.db.GetKind() == CTestDb::Kind::PostgreSQL && !std::getenv("ORV_PG_DIR"))
        GTEST_SKIP() << "the search statements are read from the log of scripts/pg-temp.sh";
    for (bool admin : {false, true}) {
        if (admin) w.As(1, true, "Administrator");
        for (const char* criteria :
             {"STATEID=2", "STATEID=0", "TICKETBOXID=8&STATEID=2", "TICKETBOXID=8&STATEID=0"}) {
            SCOPED_TRACE(criteria);
            int statements = 0;
            ExpectIndexedPlans(
                [&] {
                    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv",
                                                 std::string("ACTION=search&SORTBY=1&"
                                                             "SORTASCENDING=0&MAXLINES=") +
                                                     (admin ? "30&" : "25&") + criteria),
                              "");
                },
                false,
                [&](const std::string& sql, const std::string&) {
                    statements += sql.find("FROM Tickets as T") != std::string::npos;
                },
                true);
            EXPECT_EQ(statements, 1);
        }
    }
}

// Every way the search finds tickets reaches them through an index, at a million tickets as
// here: words of subjects and message texts through each database's trigram index (one use of
// it for each word looked up, at least), contacts through their ticket links, numbers by the key
// (the search box's number also finds its own ticket by the key, to list it first). A word of
// fewer than three characters has no trigram and is left out.
TEST_P(QueryPlans, SearchesByTextContactOrNumberFindTicketsThroughIndexes) {
    const bool sqlite = w.db.GetKind() == CTestDb::Kind::SQLite;
    if (!sqlite && !std::getenv("ORV_PG_DIR"))
        GTEST_SKIP() << "the search statements are read from the log of scripts/pg-temp.sh";
    const std::regex lookup(sqlite ? "MATCH \\?" : "LIKE orv_fold\\((\\?|\\$\\d+)\\)");
    const std::regex indexed(sqlite ? "VIRTUAL TABLE INDEX \\d+:M"
                                    : "Bitmap Index Scan on ix_\\w+_fold\\b");
    const std::regex unindexed("VIRTUAL TABLE INDEX \\d+:\\n");
    const auto count = [](const std::string& text, const std::regex& re) {
        return std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                             std::sregex_iterator());
    };
    w.As(1, true, "Administrator");
    if (!sqlite) {
        // PostgreSQL weighs an index by the rows it expects: a few thousand tickets and messages
        // of other words make a word's trigrams the cheaper road, as they are at scale.
        w.db.ExecRaw(
            "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,"
            "TicketCategoryID,FolderID,DateCreated) SELECT 2,8,0,'Order ' || g,0,1,0,"
            "now() - g * interval '1 minute' FROM generate_series(1,5000) g");
        for (const char* table : {"InboundMessages", "OutboundMessages"})
            w.db.ExecRaw(std::string("INSERT INTO ") + table +
                         " (TicketID,IsDeleted,Subject,Body) SELECT TicketID,0,'About ' || "
                         "TicketID,'Order number ' || TicketID FROM Tickets");
        w.db.ExecRaw("VACUUM ANALYZE");
    }
    struct Case {
        const char* criteria;
        int words;  // trigram lookups the statement makes
    } cases[] = {
        {"QUICK=printer", 5},
        {"QUICK=164", 5},
        {"SUBJECT=printer", 1},
        {"SUBJECT=printer&SUBJECT2=paper&ANDOR=1", 2},
        {"MESSAGE_BODY=printer", 2},
        {"MSGSUBJECT=printer&MESSAGETYPE=2", 1},
        {"CONTACT_NAME=quincy", 1},
        {"CONTACT_EMAIL=shop.example", 1},
        {"CONTACT_EMAIL=q.reed@shop.example&CONTACT_EMAIL_EXACT=1", 0},
        {"SUBJECT=Beta&SUBJECT_EXACT=1", 0},
        {"TICKETID=60,63", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        int statements = 0, keyed = 0;
        const bool number = std::string(c.criteria) == "QUICK=164";
        ExpectIndexedPlans(
            [&] {
                ASSERT_EQ(Run<CTicketSearch>(
                              "/ticketsearchresults.orv",
                              std::string("ACTION=search&SORTBY=1&SORTASCENDING=0&STATEID=2&") +
                                  c.criteria),
                          "");
            },
            true,
            [&](const std::string& sql, const std::string& plan) {
                if (sql.find("FROM Tickets as T") == std::string::npos) return;
                if (number && count(sql, lookup) == 0) {
                    ++keyed;
                    EXPECT_NE(plan.find(sqlite ? "SEARCH T USING INTEGER PRIMARY KEY" : "pkey"),
                              std::string::npos)
                        << sql << "\n"
                        << plan;
                    return;
                }
                ++statements;
                if (std::getenv("ORV_SHOW_PLANS")) std::cerr << sql << "\n" << plan;
                EXPECT_EQ(count(sql, lookup), c.words) << sql;
                // SQLite may run a lookup twice (to find the rows, then to test them), never
                // without the index.
                EXPECT_GE(count(plan, indexed), c.words) << sql << "\n" << plan;
                if (sqlite) {
                    EXPECT_EQ(count(plan, unindexed), 0) << sql << "\n" << plan;
                    // Nor a walk of every live ticket newest first, testing each.
                    EXPECT_TRUE(
                        plan.find("SEARCH T USING INTEGER PRIMARY KEY") != std::string::npos ||
                        plan.find("SEARCH T USING INDEX IX_Tickets_Subject ") != std::string::npos)
                        << sql << "\n"
                        << plan;
                }
            });
        // The search, and its count when it finds more than it lists, both on the indexes.
        EXPECT_GE(statements, 1);
        EXPECT_LE(statements, 2);
        // SQLite's connection keeps the last statement of a text prepared only: the search's,
        // run after the look-up of the number.
        EXPECT_EQ(keyed, number && !sqlite ? 1 : 0);
    }
}

// A word most subjects hold: the page walks the newest tickets, and whether the word is common
// is told from them too, on PostgreSQL from a range of the newest keys (the trigram index gathers
// every ticket of such a word before the first: 40 ms for a word a tenth of a million tickets
// hold, where the newest thousand cost 1 ms); the count stops at its bound. The plans are the
// planner's own, nothing priced out, with the values the statements ran with.
TEST_P(QueryPlans, ACommonWordIsToldFromTheNewestTicketsAndWalkedNewestFirst) {
    const bool sqlite = w.db.GetKind() == CTestDb::Kind::SQLite;
    if (!sqlite && !std::getenv("ORV_PG_DIR"))
        GTEST_SKIP() << "the search statements are read from the log of scripts/pg-temp.sh";
    w.As(1, true, "Administrator");
    const std::string tickets =
        "INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,TicketCategoryID,"
        "FolderID,DateCreated) ";
    if (sqlite) {
        w.db.ExecRaw(
            "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < "
            "5000) " +
            tickets + "SELECT 2,8,0,'Refund ' || n,0,1,0,datetime('now', -n || ' minutes') FROM g");
        ExpectIndexedPlans([&] {
            ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv",
                                         "ACTION=search&SORTBY=1&SORTASCENDING=0&STATEID=2&"
                                         "SUBJECT=REFUND"),
                      "");
        });
        return;
    }
    w.db.ExecRaw(tickets +
                 "SELECT 2,8,0,CASE WHEN g % 10 = 0 THEN 'Refund ' ELSE 'Order ' END || g,0,1,0,"
                 "now() - g * interval '1 minute' FROM generate_series(1,50000) g");
    w.db.ExecRaw("VACUUM ANALYZE");
    const std::map<std::string, std::string> before = Prepared(true);
    Rows("SET log_min_duration_statement = 0");
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv",
                                 "ACTION=search&SORTBY=1&SORTASCENDING=0&STATEID=2&SUBJECT=REFUND"),
              "");
    Rows("RESET log_min_duration_statement");
    const std::string newest = Rows("SELECT MAX(TicketID) - 100 FROM Tickets").front();
    int searches = 0, samples = 0, counts = 0;
    for (auto [sql, explain] : Prepared(true)) {
        if (before.count(sql) || sql.find("Tickets") == std::string::npos ||
            sql.find("orv_fold") == std::string::npos)
            continue;
        // The sample is kept prepared: it is planned with the values it runs with.
        const bool sample = sql.find("TicketID > $1") != std::string::npos;
        if (sample)
            explain = "PREPARE\n" + sql + "\nEXECUTE(" + newest + ",'%refund%')";
        else if (explain.rfind("PREPARE\n", 0) != 0)
            continue;
        std::string plan;
        for (const std::string& row : Plan(explain)) plan += row + "\n";
        SCOPED_TRACE(sql + "\n" + plan);
        if (sample) {
            ++samples;
            EXPECT_NE(plan.find("Index Scan using tickets_pkey on tickets"), std::string::npos);
            EXPECT_EQ(plan.find("ix_tickets_subject_fold"), std::string::npos);
        } else if (sql.find("COUNT(DISTINCT TicketID)") != std::string::npos) {
            // Whichever road the planner takes to the tickets, it stops at the count's bound.
            ++counts;
            EXPECT_TRUE(std::regex_search(plan, std::regex("Aggregate .*\n +-> +Limit ")));
        } else {
            ++searches;
            EXPECT_TRUE(std::regex_search(
                plan,
                std::regex("Index Scan Backward using ix_tickets_search(all|any) on tickets t")));
            EXPECT_EQ(plan.find("ix_tickets_subject_fold"), std::string::npos);
        }
    }
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(counts, 1);
}

// A contact's name that few contacts hold: PostgreSQL finds them through the name's trigram index
// first and reads their tickets by key, however many tickets there are; at a hundred thousand it
// read every ticket, testing each (its statistics blind to the ticket criteria kept off their
// indexes). The plans are asked without pricing anything out.
TEST_P(QueryPlans, ContactNameSearchStartsFromTheNameIndexAtEverySize) {
    if (w.db.GetKind() == CTestDb::Kind::SQLite)
        GTEST_SKIP() << "SQLite's plans of contact searches are checked above";
    if (!std::getenv("ORV_PG_DIR"))
        GTEST_SKIP() << "the search statements are read from the log of scripts/pg-temp.sh";
    w.As(1, true, "Administrator");
    Rows("SET log_min_duration_statement = 0");
    ASSERT_EQ(Run<CTicketSearch>("/ticketsearchresults.orv",
                                 "ACTION=search&SORTBY=1&SORTASCENDING=0&STATEID=2&"
                                 "CONTACT_NAME=Dubois"),
              "");
    Rows("RESET log_min_duration_statement");
    std::string search;
    for (const auto& [sql, explain] : Prepared(true))
        if (sql.find("FROM Tickets as T") != std::string::npos &&
            sql.find("Contacts.Name") != std::string::npos)
            search = sql;
    ASSERT_FALSE(search.empty());
    ASSERT_EQ(std::count(search.begin(), search.end(), '$'), 1) << search;

    // Each size adds tickets, each with a contact of its own; one contact in forty is a Dubois.
    int total = 0;
    for (const int tickets : {10000, 40000}) {
        const std::string n = std::to_string(tickets);
        w.db.ExecRaw(
            "WITH T AS (INSERT INTO Tickets (TicketStateID,TicketBoxID,OwnerID,Subject,IsDeleted,"
            "TicketCategoryID,FolderID,DateCreated) SELECT 2,8,0,'Order ' || g,0,1,0,"
            "now() - g * interval '1 minute' FROM generate_series(1," +
            n +
            ") g RETURNING TicketID), C AS (INSERT INTO Contacts (Name,IsDeleted) SELECT CASE "
            "WHEN g % 40 = 0 THEN 'Anna Dubois' ELSE 'Anna Garcia ' || g END,0 FROM "
            "generate_series(1," +
            n +
            ") g RETURNING ContactID) INSERT INTO TicketContacts (TicketID,ContactID) SELECT "
            "T.TicketID, C.ContactID FROM (SELECT TicketID, ROW_NUMBER() OVER (ORDER BY TicketID) "
            "n FROM T) T INNER JOIN (SELECT ContactID, ROW_NUMBER() OVER (ORDER BY ContactID) n "
            "FROM C) C ON C.n = T.n");
        w.db.ExecRaw("VACUUM ANALYZE");
        total += tickets;
        std::string plan;
        for (const std::string& row : Plan("PREPARE\n" + search + "\nEXECUTE('%Dubois%')"))
            plan += row + "\n";
        SCOPED_TRACE(std::to_string(total) + " tickets\n" + plan);
        EXPECT_NE(plan.find("Bitmap Index Scan on ix_contacts_name_fold"), std::string::npos);
        EXPECT_NE(plan.find("using tickets_pkey on tickets"), std::string::npos);
        for (const char* table : {"tickets", "ticketcontacts", "contacts"})
            EXPECT_EQ(plan.find(std::string("Seq Scan on ") + table + " "), std::string::npos)
                << table;
    }
}

TEST_P(QueryPlans, MessageListsReadOnePageFromAnIndex) {
    ExpectIndexedPlans(
        [&] { ASSERT_EQ(Run<CMessageList>("/outbox.orv", "TicketBoxView=22"), ""); });
}

}  // namespace
