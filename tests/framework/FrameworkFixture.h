// A page's surroundings without a web server: a seeded database, the reference-data cache loaded
// from it, a request object with an agent session copy, and a scripted engine service that
// records what pages log and raise.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/records/Schema.h"
#include "domain/AccessLevels.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "pages/framework/AccessCache.h"
#include "pages/framework/ListCache.h"
#include "platform/EngineService.h"
#include "runtime/ISAPIData.h"
#include "runtime/SessionManager.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/PageRunner.h"
#include "tests/support/TestDb.h"

// Answers scans as scripted and keeps every log line and alert.
class CScriptedEngine : public IEngineService {
public:
    // Kept in call order. The code is stored unsigned so that LogWith can compare it with literals
    // such as 0x33070503.
    std::vector<std::pair<unsigned, std::string>> logs;
    std::vector<EngineNotice> alerts;
    int scanCalls = 0;
    // The verdict both scans hand back. A test sets it, and the strings below, before the page
    // scans; the engine itself changes only scanCalls.
    int scanResult = 0;
    std::string virus, quarantine, repaired;

    EngineResult NotifyConfigChange(int) override { return kEngineOk; }
    EngineResult CheckMail() override { return kEngineOk; }
    EngineResult SendMail() override { return kEngineOk; }
    EngineResult Log(int code, const std::string& text) override {
        logs.emplace_back(static_cast<unsigned>(code), text);
        return kEngineOk;
    }
    // Only the first four fields of the notice carry data; the two trailing strings stay empty.
    EngineResult RaiseAlert(int eventId, int objectId, const std::string& text) override {
        alerts.push_back({"alert", eventId, objectId, text, "", ""});
        return kEngineOk;
    }
    // The authentication tests and the maintenance calls below answer kEngineNotImplemented and
    // leave their int outputs untouched.
    EngineResult TestPOP3Auth(const std::string&, int, bool, const std::string&, const std::string&,
                              int, int, int*) override {
        return kEngineNotImplemented;
    }
    EngineResult TestSMTPAuth(const std::string&, int, const std::string&, const std::string&, int,
                              int, int*) override {
        return kEngineNotImplemented;
    }
    EngineResult RunDBMaintenance(int*) override { return kEngineNotImplemented; }
    EngineResult ImportArchive(int, int*) override { return kEngineNotImplemented; }
    EngineResult RestoreBackup(const std::string&, int*) override { return kEngineNotImplemented; }
    EngineResult BackupDatabase(int*) override { return kEngineNotImplemented; }
    // Writes through all three pointers without a check, so callers must pass real ones. The
    // return value only says that the scan ran; the verdict is in *result.
    EngineResult ScanFile(const std::string&, int, std::string* name, std::string* second,
                          int* result) override {
        ++scanCalls;
        *name = virus;
        *second = quarantine;
        *result = scanResult;
        return kEngineOk;
    }
    // Here name and cleaned may be null, but result may not. The second string is repaired, where
    // ScanFile gives quarantine.
    EngineResult ScanBody(const std::string&, std::string* name, std::string* cleaned,
                          int* result) override {
        ++scanCalls;
        if (name) *name = virus;
        if (cleaned) *cleaned = repaired;
        *result = scanResult;
        return kEngineOk;
    }
    EngineResult GetVirusScannerInfo(std::string*, std::string*, std::string*, int*) override {
        return kEngineOk;
    }

    // The log text written with code, or "" when none was.
    std::string LogWith(unsigned code) const {
        // The earliest match wins: after two denials with one code this gives the first. Use
        // logs.back() for the newest line.
        for (const auto& [c, text] : logs)
            if (c == code) return text;
        return "";
    }
};

// Hands out the same engine on each Create, so whatever a page logs through its own pointer shows
// up in PageWorld::engine.
class CScriptedProvider : public IEngineProvider {
public:
    explicit CScriptedProvider(std::shared_ptr<CScriptedEngine> engine) : m_engine(engine) {}
    EngineResult Create(std::shared_ptr<IEngineService>& out) override {
        out = m_engine;
        return kEngineOk;
    }

private:
    std::shared_ptr<CScriptedEngine> m_engine;
};

// One world per test. Begin starts a request, As chooses who is signed in, and Xml shows what the
// page wrote. The engine provider and the access levels are process-wide, so two worlds alive at
// once would disturb each other.
class PageWorld {
public:
    // The order counts: the schema must exist before Begin, which may load the cached lists from
    // its tables. Access levels are cleared because the singleton may still hold those of an
    // earlier test.
    explicit PageWorld(CTestDb::Kind kind = CTestDb::Kind::SQLite)
        : db(kind), engine(std::make_shared<CScriptedEngine>()) {
        SetEngineProvider(std::make_shared<CScriptedProvider>(engine));
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                       ORV_SOURCE_DIR "/platform/texts.txt");
        CreateSchema(db.Query());
        domain::CAccessLevels::Instance().Clear();
        Begin("/page.orv", "");
    }
    // Undoes the process-wide changes, so that later tests in the same process see neither this
    // engine nor these access levels.
    ~PageWorld() {
        domain::CAccessLevels::Instance().Clear();
        SetEngineProvider(std::make_shared<COfflineEngineProvider>());
    }

    // A new request for path with a query string (and an XML form body when given), as agent.
    void Begin(const std::string& path, const std::string& query, const std::string& xmlForm = "") {
        // A new object instead of a reset one, so no method, body or variable of the previous
        // request carries over.
        http = std::make_unique<FakeRequest>();
        http->path = path;
        http->query = query;
        // xmlForm goes between the tags unescaped, so callers pass finished elements such as
        // <ID>3</ID>. When it is empty the request keeps FakeRequest's default method.
        if (!xmlForm.empty()) {
            http->method = "POST";
            http->body = "<root><Form>" + xmlForm + "</Form></root>";
            http->vars["CONTENT_TYPE"] = "text/xml";
        }
        // Stale lists are reloaded only here, between requests. A page that changes a cached table
        // therefore goes on seeing the old list until the next Begin.
        if (cache.IsDirty()) cache.ReloadStale(db.Conn());
        request.Init(http->Prepare());
        // A pointer to the world's own agent: a later As, or a change to agent.MaxRowsPerPage,
        // reaches the running request without another Begin.
        request.m_agentSession = &agent;
    }

    // The same with an url-encoded form body, as a browser posts an ordinary form.
    void BeginForm(const std::string& path, const std::string& query, const std::string& body) {
        // Unlike Begin, this posts even when body is empty. The body must already be url-encoded.
        http = std::make_unique<FakeRequest>();
        http->path = path;
        http->query = query;
        http->method = "POST";
        http->body = body;
        http->vars["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
        if (cache.IsDirty()) cache.ReloadStale(db.Conn());
        request.Init(http->Prepare());
        request.m_agentSession = &agent;
    }

    // Sets these three fields only; other session values, such as MaxRowsPerPage, survive a change
    // of agent. Leaving out name empties the user name.
    void As(int agentId, bool admin, const char* name = "") {
        agent.AgentID = agentId;
        agent.IsAdmin = admin;
        agent.AgentUserName = name;
    }

    // Runs statements and marks every cached list stale, as a change by another process would
    // be picked up after a reload.
    void Exec(std::initializer_list<const char*> statements) {
        // Statements run one by one in the order given. The reload comes last, so the lists show
        // the state after all of them.
        for (const char* sql : statements) db.Exec(sql);
        cache.MarkAllStale();
        cache.ReloadStale(db.Conn());
    }

    // Expects a statement whose first column is an integer, such as SELECT COUNT(*), and reads one
    // row. It uses the world's shared query object.
    int Count(const std::string& sql) {
        int32_t n = 0;
        SQLLEN len = 0;
        CODBCQuery& q = db.Query();
        q.Initialize(1, 0);
        q.BindCol(n, &len);
        q.Execute(sql.c_str());
        q.Fetch();
        return n;
    }

    std::string Xml() const { return request.m_outputDoc.Text(); }

    CTestDb db;
    std::shared_ptr<CScriptedEngine> engine;
    CListCache cache;
    CSessionManager sessions;
    // Takes db's connection and the addresses of cache and sessions while the world is being
    // built, so it must stay declared after those three.
    CISAPIData request{&db.Conn(), &cache, &sessions};
    CAgentSession agent;
    std::unique_ptr<FakeRequest> http;
};

// Agents 2 (Dana, group 3 "Support") and 3 (Eli, no group), ticket boxes 7 "Sales" and 8
// "Billing" with objects of their own, group 3 with its object.
inline void SeedPeople(PageWorld& w) {
    // ActualID is the key in the object's own table, and ObjectTypeID tells the tables apart: 1
    // for agents, 2 for ticket boxes, 4 for groups. Number 3 is both an agent (object 103) and a
    // group (object 113), so mixing up the types shows. Only objects 102 and 108 have
    // UseDefaultRights set.
    w.Exec({
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
        "(102,2,1,0,1)",
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
        "(103,3,1,0,0)",
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
        "(107,7,2,0,0)",
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
        "(108,8,2,0,1)",
        "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
        "(113,3,4,0,0)",
        "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
        "(2,'dana','Dana',1,102,0)",
        "INSERT INTO Agents (AgentID,LoginName,Name,IsEnabled,ObjectID,IsDeleted) VALUES "
        "(3,'eli','Eli',1,103,0)",
        "INSERT INTO Groups (GroupID,GroupName,ObjectID,IsDeleted) VALUES (3,'Support',113,0)",
        "INSERT INTO AgentGroupings (AgentGroupingID,AgentID,GroupID) VALUES (10,2,3)",
        "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
        "(7,'Sales','',107,0)",
        "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
        "(8,'Billing','',108,0)",
    });
    // The rows above carry explicit keys, so the identities of the five tables are brought in line
    // once the rows exist.
    for (auto [table, key] : {std::pair{"Objects", "ObjectID"},
                              {"Agents", "AgentID"},
                              {"Groups", "GroupID"},
                              {"AgentGroupings", "AgentGroupingID"},
                              {"TicketBoxes", "TicketBoxID"}})
        SyncIdentity(w.db.Query(), table, key);
}
