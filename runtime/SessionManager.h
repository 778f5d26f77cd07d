// Sessions: CBrowserSession (one per session cookie), CAgentSession (one per logged-in agent,
// shared by that agent's browsers) and CSessionManager, which keeps both maps, ends sessions,
// releases what ended sessions left behind and carries the sessions across a restart.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>

#include "foundation/CritSec.h"
#include "platform/WinTypes.h"

class CODBCConn;
class CODBCQuery;
class CISAPIData;
class CXMLDocument;
class CRoutingEngine;

class CBrowserSession {
public:
    int32_t AgentID = 0;
    SYSTEMTIME LastRequest{};
    std::string IP;
    std::string UserAgent;  // the browser class of the login request
    std::string LastPage;
    // Proves a lost-cookie recovery: only the client that logged in was given it.
    std::string RecoveryKey;
    // Proves that a changing request comes from this system's pages (they carry it).
    std::string RequestToken;
    // The ids of the known-client marks the browser showed at its login and was given by it
    // (empty: none), by which its next login ends this session.
    std::string MarkShown, MarkGiven;
};

class CAgentSession {
public:
    int32_t AgentID = 0;
    SYSTEMTIME CreateTime{};
    int32_t RefCount = 0;  // browser sessions beyond the first
    int32_t EscalateToAgentID = 0;
    bool RequireGetOldest = false;
    bool IsAdmin = false;
    bool UseAutoFill = false;
    std::string UserXML;
    std::string AgentUserName;
    int32_t LoginTestStatus = 0;
    int32_t MaxRowsPerPage = 25;
    bool RefreshPending = false;
    bool IsOutboundApprover = false;
    std::string IP;
    int32_t MaintenanceStatus = 0;
    bool Removed = false;
    int32_t JobID = 0;
    int32_t ContactEmailPending = 0;
    std::string ContactEmail;
    // A digest of how the agent logged in (login name, login type, domain, stored password):
    // when the agent's row says otherwise, his sessions end on every front end.
    std::string Credentials;

    // Reloads the agent's settings and rights; sets Removed when the agent no longer qualifies
    // (deleted, disabled, missing). Database errors propagate as ODBCError_t.
    void Load(CODBCConn& db);
};

// The user element's access children: element name and object type, in the order written.
struct UserAccessItem_t {
    const char* name;
    int objectType;
};
extern const UserAccessItem_t kUserAccessItems[20];
// "#90C0E8", "#FEC51D" or "#D4D0C8" for a style-sheet file.
const char* MenuBackColor(const std::string& styleSheetFile);

class CSessionManager {
public:
    // Session file version; a file with another text is not restored.
    static constexpr const char* kFileVersion = "5.0.1.0";
    // Default idle time-out when "SessionTimeoutMinutes" cannot be read.
    static constexpr DWORD kDefaultTimeoutMinutes = 20;
    // Agent ids per release statement.
    static constexpr int kReleaseBatch = 25;

    // loadFile: restore the sessions saved at the last shutdown (the extension's start does);
    // tests build managers without it.
    explicit CSessionManager(bool loadFile = true);
    virtual ~CSessionManager();
    CSessionManager(const CSessionManager&) = delete;
    CSessionManager& operator=(const CSessionManager&) = delete;

    // 16 letters 'A'-'Z' from the operating system's random source and a terminating zero.
    static void NewSessionID(char* buffer);
    // 0 found (both filled), -1 no such browser session, -2 browser session without agent
    // session (browser filled). Touches the browser session's LastRequest.
    int GetSession(const std::string& id, CAgentSession* agent, CBrowserSession* browser);
    void CreateSession(const std::string& id, CAgentSession* agent, CBrowserSession* browser);
    // 0 and the id of the first session of the agent from exactly that address whose recovery
    // key matches; -1 when there is none.
    int FindLostSession(const std::string& ip, int agentId, const std::string& recoveryKey,
                        std::string* id);
    void RefreshAgentSession(CAgentSession* copy, CODBCConn& db);
    void SetLastPage(const std::string& id, const std::string& url);
    void GetAgentSessionIP(int agentId, std::string* out);
    void SetLoginTestStatus(int agentId, int status);
    void SetMaintenanceStatus(int agentId, int status);
    void SetRefreshPending(int agentId);
    void SetRefreshPendingAll();
    void SetContactEmailPending(int agentId, int pending);
    void SetContactEmail(int agentId, const std::string& email);

    // Ending sessions and the release of what they left (SessionRelease.cpp).
    bool KillSession(const std::string& id);
    // The caller holds agentLock.
    bool ReleaseAgentSession(int agentId);
    // Ends at once every browser session of the agent but keepId (the session of the request
    // that made the change), as after a password change: a stolen session must not outlive
    // it. The agent's session ends with its last browser session; a kept one takes the agent's
    // new credentials from the database, so that it outlives the change. Returns the
    // number ended.
    int EndAgentSessions(int agentId, const std::string& keepId, CODBCConn* db = nullptr);
    // Ends the agent's sessions but keepId that earlier logins from the browser of the known-client
    // mark markId made: that browser's cookie names keepId now, so they serve nobody, and a
    // browser logging in again and again holds one session, not one per login. Returns the
    // number ended.
    int EndSessionsOfBrowser(int agentId, const std::string& markId, const std::string& keepId);
    // Ends every session of the agents whose credentials changed since they logged in, or who
    // may no longer log in, whichever front end changed them; the agents ended are appended.
    void EndSessionsOfChangedLogins(CODBCQuery* query, std::list<int>& endedAgents);
    // The credentials digest of the agent's row; empty when the agent may not log in.
    static std::string ReadCredentials(CODBCConn& db, int agentId);

    // The front ends sharing a database keep, each under its own server id, the agents they hold
    // sessions of (the FrontEndAgents table): a release leaves alone an agent another front end
    // still holds, for his locks and unsaved work may be there. The login notes its agent here;
    // Reconcile puts right what a crash or a failed write left: agents noted without a session
    // here are queued for release, and the agents with one are noted.
    static void NoteFrontEndAgent(CODBCQuery* query, int agentId);
    void ReconcileFrontEndAgents(CODBCQuery* query);
    void ExpireSessions(std::list<int>& endedAgents);
    // As above with a given "now" (local time as 100-ns units since 1601), for tests.
    void ExpireSessionsAt(int64_t nowFileTime, std::list<int>& endedAgents);
    void ProcessResetQueue(CODBCQuery* query, CISAPIData* request);
    void ProcessResetQueue(CODBCQuery* query, CRoutingEngine* engine);
    static void LogAgentActivity(CODBCQuery* query, int agentId, int activityId);

    // The session file (SessionFile.cpp).
    // withKeys: the session file's form, with each session's recovery key, request token and
    // credentials; the sessions page shows none of them.
    void AddSessionsXML(CXMLDocument* doc, bool withKeys = false);
    void SaveSessions();
    void LoadSessions();
    // "<run folder>/sessions.xml".
    static std::string SessionFilePath();

    bool IsResetPending();
    // Snapshot accessors for pages and tests.
    size_t BrowserSessionCount();
    size_t AgentSessionCount();
    bool FindAgentSession(int agentId, CAgentSession* out);
    bool FindBrowserSession(const std::string& id, CBrowserSession* out);
    std::list<int> ResetQueue();
    void SetResetPending(bool pending);

private:
    // Erases every browser session of the agent but keepId; the caller holds agentLock.
    void EraseBrowserSessions(int agentId, const std::string& keepId);
    // Ends the agent's browser sessions but keepId that `which` picks, releasing the agent's
    // session with the last; the caller holds agentLock.
    int EndBrowserSessions(int agentId, const std::string& keepId,
                           const std::function<bool(const CBrowserSession&)>& which);

    CCritSec browserLock;
    std::map<std::string, CBrowserSession> browserSessions;
    CCritSec agentLock;
    std::map<uint32_t, CAgentSession> agentSessions;
    CCritSec resetLock;
    std::list<int32_t> resetAgents;
    bool resetPending = false;
};

// Local-time helpers of the sessions: SYSTEMTIME and its FILETIME value (100-ns units since
// 1601-01-01, of the same local time).
void GetLocalSystemTime(SYSTEMTIME* out);
int64_t SystemTimeToFileTime64(const SYSTEMTIME& in);
void FileTime64ToSystemTime(int64_t in, SYSTEMTIME* out);
