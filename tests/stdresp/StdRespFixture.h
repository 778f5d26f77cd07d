// Surroundings of the standard-response, signature and system-address page tests: a seeded
// database of each available kind, agents with known rights on standard responses, an engine
// that records configuration notices, and runners that answer "" or the failure's code and text.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "domain/AccessLevels.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

// Gives each test a world of its own for the database kind it runs on. SetUp seeds people, rights
// and categories, then signs in agent 1 as administrator. A test adds rows with AddResponse, sends
// a request through Run or RunForm, and checks the page's XML with Has or the stored rows with
// Text. All of these share the one world, so a check speaks of the request begun last. The engine
// is made before SetUp hands it to the provider, so notices from the pages can be read back from
// it.
class CStdRespEngine : public CScriptedEngine {
public:
    // Kinds in the order of the calls; nothing here empties the list, so a test with two deletions
    // checks the running total.
    std::vector<int> notices;
    EngineResult NotifyConfigChange(int kind) override {
        notices.push_back(kind);
        return kEngineOk;
    }
};

// Agents of SeedPeople: 2 Dana (group 1: view rights on standard responses), 3 Eli (change
// rights of his own, 3). Ticket category 5 "Refunds", ticket box 7 "Sales"; response categories
// 10 "Refunds" and 11 "Sales".
class StdRespPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        // A skip leaves SetUp before the world exists. TearDown still runs after it and finds an
        // empty m_root.
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        SetEngineProvider(std::make_shared<CScriptedProvider>(engine));
        try {
            SeedPeople(*w);
            // Ticket category 5 and response category 10 share nothing but the name "Refunds".
            // Both agents join group 1; row 100 then gives agent 3 level 3 in his own name, with
            // group 0.
            w->Exec({
                "INSERT INTO AgentGroupings (AgentGroupingID,AgentID,GroupID) VALUES (20,2,1)",
                "INSERT INTO AgentGroupings (AgentGroupingID,AgentID,GroupID) VALUES (21,3,1)",
                "INSERT INTO AccessControl (AccessControlID,AgentID,GroupID,AccessLevel,ObjectID) "
                "VALUES (100,3,0,3,5)",
                "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) "
                "VALUES (5,'Refunds',0,0)",
                "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
                "(10,'Refunds')",
                "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES "
                "(11,'Sales')",
            });
            // Explicit ids do not advance a PostgreSQL sequence, so the counters are brought in
            // line before a page inserts rows of its own.
            SyncIdentity(w->db.Query(), "AgentGroupings", "AgentGroupingID");
            SyncIdentity(w->db.Query(), "AccessControl", "AccessControlID");
            SyncIdentity(w->db.Query(), "StdResponseCategories", "StdResponseCatID");
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        // The access levels live in a singleton that outlasts the test, so they are cleared once
        // the new rights are stored.
        domain::CAccessLevels::Instance().Clear();
        w->As(1, true, "Administrator");
        // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
        char root[] = "/tmp/orv-stdresp-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        m_root = root;
        std::filesystem::create_directories(m_root + "/out");
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                       (m_root + "/out").c_str());
    }
    void TearDown() override {
        if (!m_root.empty()) std::filesystem::remove_all(m_root);
    }

    // A response row; returns its id.
    int AddResponse(int id, int category, const char* subject, const char* body,
                    const char* note = "", int author = 1, int deleted = 0) {
        // The texts go into the statement as they are, so they must hold no single quote. The
        // author is also stored as the one who modified the row.
        const std::string sql =
            "INSERT INTO StandardResponses (StandardResponseID,Subject,StdResponseCatID,"
            "StandardResponse,IsApproved,AgentID,DateCreated,IsDeleted,DeletedBy,Note,"
            "DateModified,ModifiedBy,UseKeywords,Keywords) VALUES (" +
            std::to_string(id) + ",'" + subject + "'," + std::to_string(category) + ",'" + body +
            "',1," + std::to_string(author) + ",'2024-03-01 09:30:00'," + std::to_string(deleted) +
            ",0,'" + note + "','2024-03-02 10:15:00'," + std::to_string(author) + ",0,'')";
        w->db.Exec(sql.c_str());
        SyncIdentity(w->db.Query(), "StandardResponses", "StandardResponseID");
        return id;
    }

    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        // With a form, "ID=1" becomes "ID=1&POSTXML=1", and an empty query just "POSTXML=1".
        w->Begin(path, xmlForm.empty() ? query : (query.empty() ? "" : query + "&") + "POSTXML=1",
                 xmlForm);
        return RunPage<Page>();
    }

    template <class Page>
    std::string RunForm(const std::string& path, const std::string& query,
                        const std::string& body) {
        w->BeginForm(path, query, body);
        return RunPage<Page>();
    }

    template <class Page>
    std::string RunPage() {
        // Works on the request begun last, so Begin or BeginForm must come first.
        return RunPageAsWorker<Page>(w->request, entry);
    }

    std::string Text(const std::string& sql) {
        char value[512] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w->db.Query();
        q.Initialize(1, 0);
        q.BindCol(value, sizeof value, &len);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "<none>";
        return value;
    }

    bool Has(const std::string& part) const { return w->Xml().find(part) != std::string::npos; }

    std::shared_ptr<CStdRespEngine> engine = std::make_shared<CStdRespEngine>();
    std::unique_ptr<PageWorld> w;
    PageEntry_t entry;
    std::string m_root;
};

// Expands to two arguments, the kinds and the function that names them, so a test's name ends in
// its database kind instead of an index.
#define STDRESP_DB_KINDS                                                 \
    ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
        [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {        \
            return std::string(CTestDb::KindName(info.param));           \
        }
