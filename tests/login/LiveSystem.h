// A whole installation for the loopback tests: a run folder set up by the setup program (SQLite
// database, configuration, administrator password), the web-server host with the real extension
// as a child process, and a small HTTP client that keeps the session cookie.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "platform/WinTypes.h"

class CODBCConn;
class CODBCQuery;

struct HttpAnswer {
    int status = 0;
    std::string statusLine;
    std::string headers;  // the raw header block
    std::string body;

    // The value of the first header of that name (case-insensitive), or "".
    std::string Header(const char* name) const;
    // The value a Set-Cookie line of the answer gives the cookie, or "".
    std::string Cookie(const std::string& name) const;
    // The ORVSessionID value a Set-Cookie line of the answer carries, or "".
    std::string SessionCookie() const { return Cookie("ORVSessionID"); }
};

class LiveSystem {
public:
    static constexpr const char* kAdminPassword = "Tide-Test-1";
    static constexpr const char* kChrome =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36";

    // Where a front end's database lives: its own SQLite file, the SQLite file of another front
    // end (sqlite), or the PostgreSQL database of the ODBC connection string; keyFile, when
    // given, is copied into the run folder before setup, as for a further front end on a
    // database that already holds secrets.
    struct Options {
        std::string pgsql;
        std::string keyFile;
        int demoTickets = 0;  // setup's demo content: tickets with messages and contacts
        std::string sqlite;
    };

    // Sets up a fresh run folder and starts the host; ORV_CONFIG of this process points at the
    // installation's configuration so that the test can reach the same database.
    // A fresh PostgreSQL database of that name on the ORV_TEST_PG server; its ODBC connection
    // string ("" when ORV_TEST_PG is not set). Drop it once its front ends are gone.
    static std::string CreatePgDatabase(const std::string& name);
    static void DropPgDatabase(const std::string& name);

    LiveSystem() : LiveSystem(Options{}) {}
    explicit LiveSystem(const Options& options);
    ~LiveSystem();

    void StartHost();
    // SIGTERM (the extension saves its sessions) and wait.
    void StopHost();
    void RestartHost() {
        StopHost();
        StartHost();
    }
    unsigned short Port() const { return m_port; }
    pid_t HostPid() const { return m_pid; }
    const std::string& RunFolder() const { return m_run; }

    // One request on a fresh connection from the given loopback address; a session that Login
    // made sends its request token, as the system's pages do.
    HttpAnswer Request(const std::string& method, const std::string& target,
                       const std::string& cookie = "", const std::string& body = "",
                       const std::string& userAgent = kChrome,
                       const std::string& source = "127.0.0.1");
    // The same with exactly the given header lines ("Name: value\r\n" each) and no token of its
    // own: a request as another site's page would make it.
    HttpAnswer Send(const std::string& method, const std::string& target, const std::string& cookie,
                    const std::string& body, const std::string& headerLines,
                    const std::string& userAgent = kChrome,
                    const std::string& source = "127.0.0.1");
    // GET login.orv then POST the credentials; the session id of the logged-in browser, "" when
    // the login did not end in the redirect. The session's request token is kept for Request.
    // knownClient, when given, is the browser's known-client mark: sent along, and replaced by
    // the one a successful login gives.
    std::string Login(const std::string& user, const std::string& password,
                      const std::string& source = "127.0.0.1", std::string* knownClient = nullptr);
    // The request token of a session Login made ("" for another).
    std::string TokenOf(const std::string& session) const;
    // The keep-alive probe says the session is logged in.
    bool Alive(const std::string& session);
    // An administrator's maintenance form (the XML-posted fields, such as
    // "<Action>backup</Action>") posted to the page ("dbbackups.orv", ...).
    HttpAnswer PostMaintenance(const std::string& session, const std::string& page,
                               const std::string& form);
    // The status page's XML once the running operation has ended ("Code" 4 or 5), or its last
    // answer after two minutes. A restore may bring agents' rows that end the session: the
    // administrator then logs in again, and session becomes the new one.
    std::string AwaitMaintenance(std::string& session);
    // An enabled agent of group 1 with a stored password, written to the database directly.
    void AddAgent(int id, const std::string& login, const std::string& password);

    // Statements against the installation's database.
    int Exec(const std::string& sql);
    // First column of the first row as an integer, -1 when there is no row.
    int QueryInt(const std::string& sql);
    // First column of the first row as a time; false when there is no row or it is NULL.
    bool QueryTime(const std::string& sql, TIMESTAMP_STRUCT& out);
    void SetParameter(int id, const std::string& value);
    void SetConfigDWORD(const char* name, unsigned value);

private:
    CODBCQuery& Db();

    std::string m_run;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    std::unique_ptr<CODBCConn> m_conn;
    std::unique_ptr<CODBCQuery> m_query;
    std::map<std::string, std::string> m_tokens;  // session id -> request token
};

// A database of its own on the PostgreSQL server of ORV_TEST_PG for a test's front ends, dropped
// once they are gone: Create answers its connection string ("" when ORV_TEST_PG is not set).
struct TemporaryPgDatabase {
    std::string name;
    std::string Create(const std::string& wanted) {
        name = wanted;
        return LiveSystem::CreatePgDatabase(name);
    }
    ~TemporaryPgDatabase() {
        if (!name.empty()) LiveSystem::DropPgDatabase(name);
    }
};

// "a=1&b=2" with the values url-encoded.
std::string FormBody(const std::map<std::string, std::string>& fields);
// The agent edit page's XML form for an agent of group 1 and the given groups; a password of
// "********" keeps the stored one; userType 1 is a system account of the domain.
std::string AgentForm(int agentId, const std::string& login, const std::string& name,
                      const std::string& password, bool enabled, const std::string& groups,
                      int userType = 0, const std::string& domain = "");
