// CAuthenticate: one login attempt. It takes the user name and password from the request, finds
// the agent, checks the password the way the agent's row asks for (stored hash, system account,
// mail-server account), checks the client address against the agent's IP ranges and, on success,
// fills the worker's session copies.
#pragma once

#include <cstdint>
#include <string>

#include "pages/framework/XMLDataClass.h"
#include "runtime/AgentUser.h"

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
        kBusy = 6,       // too many checks of unknown browsers at once: refused without one
    };
    // Login types (Agents.IsNTUser).
    enum LoginType : int { kStoredPassword = 0, kSystemAccount = 1, kMailServerAccount = 2 };

    explicit CAuthenticate(CISAPIData* request);
    ~CAuthenticate() override;

    // The argument is not used. Database errors propagate as ODBCError_t; a password or name
    // over 200 bytes (50 characters of four bytes) throws the getter's 1539.
    int Run(PageEntry_t& entry) override;

    // The agent's row had logged in before this attempt.
    bool HasLoggedIn() const { return m_hasLoggedIn != 0; }
    int AgentID() const { return m_row.AgentID; }
    const char* LoginName() const { return m_loginName; }
    // After kThrottled or kBusy: whole seconds before the next attempt is taken.
    int SecondsToWait() const { return m_secondsToWait; }
    // After kLoggedIn: the known-client mark for the browser (empty without a key file).
    const std::string& KnownClientMark() const { return m_knownClientMark; }

    // Address check alone: true when the agent may connect from the address.
    static bool AddressAllowed(CODBCConn& db, int agentId, const std::string& address);
    // A stored hash made by the setup program or the agent pages.
    static bool VerifyStoredPassword(const char* stored, const char* password);
    // Takes as long as checking a password against a stored hash, and checks nothing.
    static void SpendPasswordCheck(const char* password);

private:
    bool ReadCredentials();
    // The id of the known-client mark the request shows for the login name, or empty.
    std::string KnownClientId();
    bool FindAgent();
    bool VerifyPassword();
    bool CheckMailServerAccount();
    void FillSessions();
    int Finish(int code);

    AgentUserRow_t m_row;
    int32_t m_isNTUser = 0;
    std::string m_password;  // the row's stored hash
    std::string m_ntDomain;
    int32_t m_styleSheetId = 0;
    unsigned char m_hasLoggedIn = 0;
    int m_secondsToWait = 0;
    std::string m_knownClientMark;
    // A name or password of 50 characters, each of up to four UTF-8 bytes.
    char m_loginName[4 * 50 + 1] = {};
    char m_givenPassword[4 * 50 + 1] = {};
};
