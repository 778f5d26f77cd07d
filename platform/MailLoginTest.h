// The engine stand-in's mail-server login test: connects to a POP3, IMAP or SMTP server and
// logs in with the given account, so that an administrator learns whether an entered login works
// before the engine relies on it.
#pragma once

#include <string>

enum class MailProtocol { POP3, IMAP, SMTP };

struct MailLogin_t {
    MailProtocol protocol = MailProtocol::POP3;
    std::string host;
    int port = 0;
    bool apop = false;  // POP3 only: log in with APOP instead of a plain password
    std::string user;
    std::string password;
    int timeoutSecs = 0;
    // 0 plain, 2 upgrade to TLS after connecting (STARTTLS), any other value TLS from the start.
    int secureMode = 0;
};

// Results as the engine reports them.
constexpr int kMailLoginOk = 0;
constexpr int kMailLoginOther = 1;
constexpr int kMailLoginNoConnection = 4;
constexpr int kMailLoginDenied = 5;
constexpr int kMailLoginNotSupported = 6;

// Seconds a login test may take at most, whatever time-out is configured.
constexpr int kMailLoginMaxSecs = 120;

int TestMailLogin(const MailLogin_t& login);
