// CTestLogin: the mail-server login test. "testlogin" starts a test of the login entered for a
// message source or destination on a thread of its own and returns at once; "testloginresults"
// reports the test's state from the agent's session, which the test page polls.
#pragma once

#include <string>

#include "pages/framework/XMLDataClass.h"
#include "runtime/Thread.h"

class CSessionManager;

// The text the results page shows for a test state of the agent's session; nullptr for an unknown
// state.
const char* LoginTestStateText(int state);
// The state an engine result stands for (-1: the engine gave none).
int LoginTestStateOf(int engineResult);
// "sm" when "sl" is 1 and "sm" is 1 or 2; otherwise "sl".
int LoginTestSecureMode(int ssl, int sslMode);

class CTestLoginThread : public CThread {
public:
    explicit CTestLoginThread(CSessionManager* sessions);
    ~CTestLoginThread() override;

    unsigned Run() override;

    std::string m_host;
    std::string m_user;
    std::string m_password;
    int m_port = 0;
    int m_timeout = 0;
    int m_apop = 0;
    int m_secureMode = 0;
    bool m_smtp = false;  // false: a message source's login, true: a message destination's
    int m_agentId = 0;
    CSessionManager* m_sessions;  // not owned
};

class CTestLogin : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;

    int Run(PageEntry_t& entry) override;

private:
    void StartTest();
    void WriteResults();
};
