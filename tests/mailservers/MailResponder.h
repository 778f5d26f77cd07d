// A tiny POP3, SMTP or IMAP server on loopback for login tests: it greets, announces its
// capabilities and checks one account, and answers everything else with a plain success.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMailResponder {
public:
    enum class Protocol { POP3, SMTP, IMAP };
    struct Options {
        Protocol protocol = Protocol::POP3;
        std::string user = "mrose";
        std::string password = "tanstaaf";
        bool offerLogin = true;  // SMTP: announce AUTH PLAIN
        bool apopStamp = false;  // POP3: a greeting with a time stamp (APOP offered)
    };

    explicit CMailResponder(Options options);
    ~CMailResponder();
    CMailResponder(const CMailResponder&) = delete;
    CMailResponder& operator=(const CMailResponder&) = delete;

    int Port() const { return m_port; }
    // The command lines received so far, as sent.
    std::vector<std::string> Commands();

private:
    void Serve();
    void Converse(int fd);
    std::string Answer(const std::string& line, int fd, bool& done);

    Options m_options;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::string m_popUser;
    std::thread m_thread;
};
