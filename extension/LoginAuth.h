// CAuthenticate: one login attempt, in two jobs. The first takes the user name and password from
// the request, finds the agent and hands the password check (stored hash, system account or
// mail-server account, as the agent's row says) to the login check queue; the request waits there
// without a worker. The job that takes it up again finds the outcome, checks the client address
// against the agent's IP ranges and, on success, fills the worker's session copies.
#pragma once

#include <cstdint>
#include <string>

#include "pages/framework/XMLDataClass.h"
#include "runtime/AgentUser.h"

class CLoginCheckQueue;

class CAuthenticate : public CXMLDataClass {
public:
    // Results of Run.
    enum Result : int {
        kLoggedIn = 0,
        kOutsideIPRanges = 1,
        kBadPassword = 2,
        kNoAgent = 3,
        kNoCredentials = 4,
        kThrottled = 5,  // too many failures lately: refused without a check
        kBusy = 6,  // no room, or no turn in time, among the waiting checks: refused without one
        kChecking = 7,  // the check waits in the queue, which holds the request until it is over
    };
    // Login types (Agents.IsNTUser).
    enum LoginType : int { kStoredPassword = 0, kSystemAccount = 1, kMailServerAccount = 2 };

    CAuthenticate(CISAPIData* request, CLoginCheckQueue& checks);
    ~CAuthenticate() override;

    // The argument is not used. Database errors propagate as ODBCError_t; a password or name
    // over 200 bytes (50 characters of four bytes) throws the getter's kErrTooLong.
    int Run(PageEntry_t& entry) override;

    // The agent's row had logged in before this attempt.
    bool HasLoggedIn() const { return m_hasLoggedIn != 0; }
    int AgentID() const { return m_row.AgentID; }
    const char* LoginName() const { return m_loginName; }
    // After kThrottled or kBusy: whole seconds before the next attempt is taken.
    int SecondsToWait() const { return m_secondsToWait; }
    // After kLoggedIn: the known-client mark for the browser (empty without a key file).
    const std::string& KnownClientMark() const { return m_knownClientMark; }
    // The id of the known-client mark the browser showed for the name (empty: none).
    const std::string& KnownClientShown() const { return m_knownClientShown; }

    // Address check alone: true when the agent may connect from the address.
    static bool AddressAllowed(CODBCConn& db, int agentId, const std::string& address);
    // A stored hash made by the setup program or the agent pages.
    static bool VerifyStoredPassword(const char* stored, const char* password);
    // Takes as long as checking a password against a stored hash, and checks nothing.
    static void SpendPasswordCheck(const char* password);

private:
    // What one attempt takes to its password check and back (LoginAuth.cpp).
    struct PendingLogin;

    bool ReadCredentials();
    // The id of the known-client mark the request shows for the login name, or empty.
    std::string KnownClientId();
    // The first job: kThrottled, kBusy or kChecking.
    int Submit();
    // The job that takes the request up again, with the outcome of its check.
    int Conclude(PendingLogin& login, bool ran, bool right);
    // The agent's row, as the check found it, into the session's row.
    void Adopt(const PendingLogin& login);
    void FillSessions();
    int Finish(int code);

    CLoginCheckQueue& m_checks;
    AgentUserRow_t m_row;
    int32_t m_styleSheetId = 0;
    unsigned char m_hasLoggedIn = 0;
    int m_secondsToWait = 0;
    std::string m_knownClientMark;
    std::string m_knownClientShown;
    // A name or password of 50 characters, each of up to four UTF-8 bytes.
    char m_loginName[4 * 50 + 1] = {};
    char m_givenPassword[4 * 50 + 1] = {};
};
