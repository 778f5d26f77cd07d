// Surroundings of the mail-server page tests: a page world on each available database, an
// engine that records the notices and login tests pages send, and runners for the three page
// classes with XML-form or ordinary-form posts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "pages/routing/MessageDestinations.h"
#include "pages/routing/MessageSources.h"
#include "pages/routing/TestLogin.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

// Records configuration notices and collect/send requests, and answers login tests with a
// scripted result after an optional hold.
class CMailEngine : public CScriptedEngine {
public:
    // Guards the recorded calls and the hold, which a test may touch from one thread while a page
    // runs in another.
    std::mutex lock;
    std::vector<std::string> calls;  // "config 1", "checkmail", "sendmail", "pop3 ...", "smtp ..."
    // Reaches the page through the result pointer; the engine call itself still returns kEngineOk.
    int loginResult = 0;
    // Set it before the page runs: login tests then block until Release is called.
    bool hold = false;
    std::condition_variable released;

    EngineResult NotifyConfigChange(int kind) override {
        Record("config " + std::to_string(kind));
        return kEngineOk;
    }
    EngineResult CheckMail() override {
        Record("checkmail");
        return kEngineOk;
    }
    EngineResult SendMail() override {
        Record("sendmail");
        return kEngineOk;
    }
    // Each argument goes into the record, so a test can check what the page passed on. Host
    // "mail", port 110, APOP on, user "u", password "p", timeout 5 and mode 0 give "pop3 mail:110
    // apop=1 u/p t=5 ssl=0".
    EngineResult TestPOP3Auth(const std::string& host, int port, bool apop, const std::string& user,
                              const std::string& password, int timeout, int secureMode,
                              int* result) override {
        // Recorded before Answer may block, so a test can see that the call has arrived while it
        // is still held.
        Record("pop3 " + host + ":" + std::to_string(port) + " apop=" + std::to_string(apop) + " " +
               user + "/" + password + " t=" + std::to_string(timeout) +
               " ssl=" + std::to_string(secureMode));
        return Answer(result);
    }
    EngineResult TestSMTPAuth(const std::string& host, int port, const std::string& user,
                              const std::string& password, int timeout, int secureMode,
                              int* result) override {
        // Has the layout of the pop3 entry without the apop part.
        Record("smtp " + host + ":" + std::to_string(port) + " " + user + "/" + password +
               " t=" + std::to_string(timeout) + " ssl=" + std::to_string(secureMode));
        return Answer(result);
    }
    void Release() {
        std::lock_guard<std::mutex> guard(lock);
        hold = false;
        // Wakes every held login test, not just one; they go on once the guard is released here.
        released.notify_all();
    }
    // Returns a copy, so the caller can walk through it while further calls are being recorded.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> guard(lock);
        calls.clear();
    }

private:
    // Takes the lock itself, and the mutex is not recursive, so no caller may hold it already.
    void Record(std::string call) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
    }
    EngineResult Answer(int* result) {
        std::unique_lock<std::mutex> guard(lock);
        // Returns at once when nothing is held. While waiting it gives up the mutex, so Record,
        // Calls and Release keep working; the condition guards against spurious wakeups.
        released.wait(guard, [this] { return !hold; });
        *result = loginResult;
        return kEngineOk;
    }
};

class MailPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    MailPages() : w(GetParam()), engine(std::make_shared<CMailEngine>()) {
        // The provider shares this same engine object, so what the pages call can be read back
        // through the engine member.
        SetEngineProvider(std::make_shared<CScriptedProvider>(engine));
        w.As(1, true, "Administrator");
    }
    void SetUp() override {
        try {
            // Two servers with one task each, type 4 for the collector and type 6 for the sender.
            // The ids are looked up by description, so the rows do not depend on the numbers the
            // database hands out.
            w.Exec(
                {"INSERT INTO Servers (Description,Status,ReloadConfig,WebStatus) VALUES "
                 "('Collector',0,0,0)",
                 "INSERT INTO Servers (Description,Status,ReloadConfig,WebStatus) VALUES "
                 "('Sender',0,0,0)",
                 "INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) SELECT 4,ServerID FROM "
                 "Servers WHERE Description='Collector'",
                 "INSERT INTO ServerTasks (ServerTaskTypeID,ServerID) SELECT 6,ServerID FROM "
                 "Servers WHERE Description='Sender'"});
        } catch (...) {
            // A fatal failure in SetUp keeps the test body from running on half-filled tables, and
            // the message says what went wrong.
            FAIL() << DescribeCurrentException();
        }
    }

    // Runs the page of the path's key; "" or the failure as "ORV <code>: <text> [<extra>]".
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        w.Begin(path, query, xmlForm);
        return Call<Page>();
    }
    // The same with an ordinary url-encoded form body.
    template <class Page>
    std::string Post(const std::string& path, const std::string& query, const std::string& body) {
        // Builds the request by hand, because the body must arrive url-encoded and with its
        // content type instead of as an XML form.
        w.http = std::make_unique<FakeRequest>();
        w.http->path = path;
        w.http->query = query;
        w.http->method = "POST";
        w.http->body = body;
        w.http->vars["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
        // Brings the cache up to date before the request is set up, so a page sees what an earlier
        // page of the same test changed.
        if (w.cache.IsDirty()) w.cache.ReloadStale(w.db.Conn());
        w.request.Init(w.http->Prepare());
        w.request.m_agentSession = &w.agent;
        return Call<Page>();
    }

    // First column of the first row, as text. The buffer holds 255 bytes and a terminator, so it
    // suits short values.
    std::string Text(const std::string& sql) {
        char buffer[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindCol(buffer, sizeof buffer, &len);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "<none>";
        return buffer;
    }

    static std::string Field(const char* name, const std::string& value) {
        return std::string("<") + name + ">" + value + "</" + name + ">";
    }

    // Stays filled after a run, so a test can look at it once Run or Post has returned.
    PageEntry_t entry;
    PageWorld w;
    std::shared_ptr<CMailEngine> engine;

private:
    template <class Page>
    std::string Call() {
        // Starts from an empty entry, so nothing set by the previous page is mistaken for this
        // one's.
        entry = PageEntry_t{};
        return ServePage<Page>(w.request, entry, DescribeWithExtra);
    }
};
