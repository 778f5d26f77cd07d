// Every page key of the page table requested by GET without the request token, over loopback
// against a real installation on SQLite and PostgreSQL: with the URL parameters the page's
// handlers read, each with values that name rows of the installation, no table changes (a digest
// of every table before and after each page). The parameters are found by running each page in
// this process on a database of the same content and recording what it asks for; a GET the
// page's row says may change something is refused without the token, so only the others run.
#include <gtest/gtest.h>
#include <sql.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LiveSystem.h"
#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "extension/PageClasses.h"
#include "runtime/RequestGuard.h"
#include "setup/DemoData.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

constexpr int kDemoTickets = 6;

// Rows beside the demo content that pages open by id: the administrator's alerts (unviewed),
// notes, a standard response, a folder, a second agent.
const char* const kExtraRows[] = {
    "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject,Body) VALUES "
    "(14,1,1,0,'Ticket 1 has been assigned to you','A Ticket has been assigned.\n\nTicket #1 "
    "x\r\n')",
    "INSERT INTO AlertMsgs (AlertEventID,TicketID,AgentID,Viewed,Subject,Body) VALUES "
    "(10,2,1,0,'Ticket 2 escalated','Ticket Escalated\n\nTicket #2 :: y\r\n')",
    "INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (1,1,'a note')",
    "INSERT INTO TicketNotes (TicketID,AgentID,Note) VALUES (2,1,'another note')",
    "INSERT INTO ContactNotes (AgentID,ContactID,Note) VALUES (1,0,'my note')",
    "INSERT INTO ContactNotes (AgentID,ContactID,Note) VALUES (1,1,'contact note')",
    "INSERT INTO StdResponseCategories (CategoryName) VALUES ('Replies')",
    "INSERT INTO StandardResponses (Subject,StdResponseCatID,StandardResponse,IsApproved,AgentID) "
    "VALUES ('Thanks',1,'Thank you.',1,1)",
    "INSERT INTO Folders (Name,AgentID,ParentID) VALUES ('Later',1,1)",
    "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
    "(900,2,1,0,1)",
    "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID) VALUES (2,'vera','Vera',1,900)",
};

// The values each parameter is given in turn: ids of rows that exist and of none, a kind of
// message and a switch's word.
const char* const kValues[] = {"1", "2", "0", "-1", "inbound", "true"};

using Dump = std::map<std::string, std::multiset<std::string>>;

// What the front end writes by itself while it runs: its monitor's check-in, every round.
bool Ignored(std::string table, std::string column) {
    for (std::string* name : {&table, &column})
        for (char& c : *name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return table == "servers" && column == "webcheckin";
}

// Every row of every table of the connected database, as text.
Dump DumpTables(CODBCQuery& q, bool postgres) {
    std::vector<std::string> tables;
    char name[256];
    SQLLEN length = 0;
    q.Initialize(1, 0);
    q.BindCol(name, sizeof name, &length);
    q.Execute(postgres ? "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                         "current_schema() AND table_type = 'BASE TABLE'"
                       : "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (q.Fetch() == 0) tables.push_back(name);
    Dump dump;
    for (const std::string& table : tables) {
        q.Initialize(1, 0);
        q.Execute(("SELECT * FROM " + table).c_str());
        SQLSMALLINT columns = 0;
        SQLNumResultCols(q.GetHandle(), &columns);
        std::vector<bool> skipped(columns + 1, false);
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLCHAR column[256] = {};
            SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(q.GetHandle(), c, column, sizeof column, &length, &type, &size, &digits,
                           &nullable);
            skipped[c] = Ignored(table, reinterpret_cast<char*>(column));
        }
        auto& rows = dump[table];
        while (q.Fetch() == 0) {
            std::string row;
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                if (skipped[c]) continue;
                char value[4096];
                SQLLEN got = 0;
                SQLGetData(q.GetHandle(), c, SQL_C_CHAR, value, sizeof value, &got);
                row += got == SQL_NULL_DATA ? std::string("NULL") : std::string(value);
                row += '|';
            }
            rows.insert(row);
        }
    }
    q.Initialize(1, 0);
    return dump;
}

// The tables that differ, with a few of their rows that are only before or only after.
std::string Differences(const Dump& before, const Dump& after) {
    std::string text;
    for (const auto& [table, rows] : after) {
        const auto old = before.find(table);
        if (old != before.end() && old->second == rows) continue;
        text += table + ":";
        int shown = 0;
        const std::multiset<std::string> none;
        const auto& was = old == before.end() ? none : old->second;
        for (const std::string& row : was)
            if (!rows.count(row) && shown++ < 3) text += "\n  - " + row.substr(0, 200);
        for (const std::string& row : rows)
            if (!was.count(row) && shown++ < 6) text += "\n  + " + row.substr(0, 200);
        text += "\n";
    }
    return text;
}

std::string Query(const std::map<std::string, std::string>& params) {
    std::string query;
    for (const auto& [name, value] : params)
        query += (query.empty() ? "" : "&") + name + "=" + value;
    return query;
}

bool Declares(const PageEntry_t& row, const std::string& upperName) {
    if (row.get.EveryGet()) return true;
    std::string switches = row.get.Switches();
    for (char& c : switches) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ("," + switches + ",").find("," + upperName + ",") != std::string::npos;
}

// The requests a page is tried with: none; every parameter it reads at "1"; and each of them in
// turn at the other values. A switch its row declares would have the request refused: it is left
// out, but for an action switch at each of the values that only show.
std::vector<std::string> Variants(const std::set<std::string>& names, const PageEntry_t& row) {
    std::vector<std::string> out = {""};
    std::map<std::string, std::string> base;
    for (const std::string& name : names)
        if (!Declares(row, name)) base[name] = "1";
    if (!base.empty()) out.push_back(Query(base));
    for (const auto& [name, one] : base)
        for (const char* value : kValues) {
            if (one == value) continue;
            auto changed = base;
            changed[name] = value;
            out.push_back(Query(changed));
        }
    if (names.count("ACTION") && !row.get.EveryGet())
        for (const char* showing : CRequestGuard::ShowingActions())
            for (const char* value : kValues) {
                // Each showing action with the other parameters at each value.
                auto changed = base;
                for (auto& [name, v] : changed) v = value;
                changed["ACTION"] = showing;
                out.push_back(Query(changed));
            }
    return out;
}

// The URL parameters each page key reads, found by running the pages as the administrator on a
// database of the installation's content, a few rounds until no page asks for a new one.
std::map<std::string, std::set<std::string>> DiscoverParameters(const CPageMap& pages) {
    PageWorld w;
    AddDemoData(w.db.Query(), kDemoTickets);
    for (const char* sql : kExtraRows) w.db.Exec(sql);
    w.cache.MarkAllStale();
    w.cache.ReloadStale(w.db.Conn());
    w.As(1, true, "admin");
    std::map<std::string, std::set<std::string>> found;
    pages.ForEach([&](const std::string& key, const PageEntry_t& row) {
        std::set<std::string>& names = found[key];
        if (!row.factory) return;
        for (int round = 0; round < 4; ++round) {
            const size_t known = names.size();
            for (const std::string& query : Variants(names, row)) {
                w.Begin("/" + key + ".orv", query);
                if (CRequestGuard::Changes("GET", row.get, w.request)) continue;
                std::set<std::string> asked;
                w.request.RecordAskedURLNames(&asked);
                // A page that fails has still asked for what it read up to its failure.
                try {
                    const std::unique_ptr<CXMLDataClass> page = row.factory(&w.request);
                    PageEntry_t entry = row;
                    page->Serve(entry);
                } catch (...) {
                }
                w.request.RecordAskedURLNames(nullptr);
                names.insert(asked.begin(), asked.end());
            }
            if (names.size() == known) break;
        }
    });
    return found;
}

class GetChangesNothing : public ::testing::TestWithParam<bool> {};

TEST_P(GetChangesNothing, NoPageChangesATableByGetWithoutTheToken) {
    const char* postgres = std::getenv("ORV_TEST_PG");
    if (GetParam() && !(postgres && *postgres)) GTEST_SKIP() << "ORV_TEST_PG is not set";
    CPageMap pages;
    RegisterPages(pages);
    static const std::map<std::string, std::set<std::string>> parameters =
        DiscoverParameters(pages);

    // A page that reads an action switch from its URL declares it, so that every value but the
    // showing ones asks for the token.
    for (const auto& [key, names] : parameters) {
        PageEntry_t row;
        pages.Find(key, row);
        if (names.count("ACTION"))
            EXPECT_TRUE(Declares(row, "ACTION")) << key << " reads Action from its URL";
    }

    TemporaryPgDatabase database;
    LiveSystem::Options options;
    options.demoTickets = kDemoTickets;
    if (GetParam()) options.pgsql = database.Create("orvget_" + std::to_string(getpid()));
    LiveSystem sys(options);
    for (const char* sql : kExtraRows) sys.Exec(sql);
    std::string session = sys.Login("admin", LiveSystem::kAdminPassword);
    ASSERT_FALSE(session.empty());
    const auto ended = [&] {
        return sys.Send("GET", "/formdump.orv", session, "", "").body.find("id=\"loginForm\"") !=
               std::string::npos;
    };

    CODBCConn conn;
    conn.Connect();
    CODBCQuery q(&conn);
    int requests = 0;
    Dump before = DumpTables(q, GetParam());
    for (const auto& [key, names] : parameters) {
        PageEntry_t row;
        pages.Find(key, row);
        for (const std::string& query : Variants(names, row)) {
            const std::string target = "/" + key + ".orv" + (query.empty() ? "" : "?" + query);
            sys.Send("GET", target, session, "", "");
            ++requests;
        }
        const bool loggedOut = ended();
        Dump after = DumpTables(q, GetParam());
        const std::string changed = Differences(before, after);
        EXPECT_TRUE(changed.empty() && !loggedOut)
            << key << " changed by GET:\n"
            << changed << (loggedOut ? "and ended the session" : "");
        // The rest of the pages are asked in a session again.
        if (loggedOut) {
            session = sys.Login("admin", LiveSystem::kAdminPassword);
            ASSERT_FALSE(session.empty());
            after = DumpTables(q, GetParam());
        }
        before = after;
    }
    EXPECT_EQ(parameters.size(), pages.Size());
    std::printf("%d GET requests over %zu page keys\n", requests, parameters.size());
}

INSTANTIATE_TEST_SUITE_P(Backends, GetChangesNothing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
