// The engine stand-in's login test against a loopback responder: each protocol's success,
// refusal and missing login, and servers that cannot be reached.
#include "platform/MailLoginTest.h"

#include <gtest/gtest.h>

#include "tests/mailservers/MailResponder.h"

namespace {

using Protocol = CMailResponder::Protocol;

// One row of the table: server, offerLogin and apopStamp set up the responder, while client, apop,
// user and password describe the attempt made against it. The two sides are separate so that a
// client can ask for something the server does not offer.
struct LoginCase {
    const char* name;
    Protocol server;
    bool offerLogin;
    bool apopStamp;
    MailProtocol client;
    bool apop;
    const char* user;
    const char* password;
    int expected;
};

// The responder's account is mrose with "tanstaaf" in each row, so a row is denied by changing the
// client's user or password. A method the server does not offer must give kMailLoginNotSupported,
// not a denial, even when the password is right.
const LoginCase kCases[] = {
    {"pop3 right password", Protocol::POP3, true, false, MailProtocol::POP3, false, "mrose",
     "tanstaaf", kMailLoginOk},
    {"pop3 wrong password", Protocol::POP3, true, false, MailProtocol::POP3, false, "mrose", "nope",
     kMailLoginDenied},
    {"pop3 unknown user", Protocol::POP3, true, false, MailProtocol::POP3, false, "eve", "tanstaaf",
     kMailLoginDenied},
    {"apop offered and right", Protocol::POP3, true, true, MailProtocol::POP3, true, "mrose",
     "tanstaaf", kMailLoginOk},
    {"apop offered, wrong password", Protocol::POP3, true, true, MailProtocol::POP3, true, "mrose",
     "nope", kMailLoginDenied},
    {"apop not offered", Protocol::POP3, true, false, MailProtocol::POP3, true, "mrose", "tanstaaf",
     kMailLoginNotSupported},
    {"smtp right password", Protocol::SMTP, true, false, MailProtocol::SMTP, false, "mrose",
     "tanstaaf", kMailLoginOk},
    {"smtp wrong password", Protocol::SMTP, true, false, MailProtocol::SMTP, false, "mrose", "nope",
     kMailLoginDenied},
    {"smtp without login offered", Protocol::SMTP, false, false, MailProtocol::SMTP, false, "mrose",
     "tanstaaf", kMailLoginNotSupported},
    {"smtp without a user connects only", Protocol::SMTP, false, false, MailProtocol::SMTP, false,
     "", "", kMailLoginOk},
    {"imap right password", Protocol::IMAP, true, false, MailProtocol::IMAP, false, "mrose",
     "tanstaaf", kMailLoginOk},
    {"imap wrong password", Protocol::IMAP, true, false, MailProtocol::IMAP, false, "mrose", "nope",
     kMailLoginDenied},
};

TEST(MailLogin, AgainstLoopbackServers) {
    for (const LoginCase& c : kCases) {
        // A new responder for each row, so no user name or recorded command carries over from the
        // row before.
        CMailResponder server({c.server, "mrose", "tanstaaf", c.offerLogin, c.apopStamp});
        MailLogin_t login{c.client, "127.0.0.1", server.Port(), c.apop, c.user, c.password, 5, 0};
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the row's name
        // tells which one failed.
        EXPECT_EQ(TestMailLogin(login), c.expected) << c.name;
    }
}

TEST(MailLogin, PasswordNeverTravelsInTheClearWithApop) {
    CMailResponder server({Protocol::POP3, "mrose", "tanstaaf", true, true});
    // The login has to succeed first: after a failed connection the command list would be empty
    // and the loop below would pass without checking a line.
    ASSERT_EQ(TestMailLogin({MailProtocol::POP3, "127.0.0.1", server.Port(), true, "mrose",
                             "tanstaaf", 5, 0}),
              kMailLoginOk);
    for (const std::string& line : server.Commands())
        EXPECT_EQ(line.find("tanstaaf"), std::string::npos) << line;
}

TEST(MailLogin, UnreachableOrMalformedServers) {
    int closedPort;
    {
        // Serves only to obtain a port number. The destructor at the end of the block closes the
        // listening socket, so connecting to that port is then refused.
        CMailResponder gone({});
        closedPort = gone.Port();
    }
    // A port nobody listens on, ports outside 1 to 65535, an empty host, a host with characters no
    // host name allows, and a name under .invalid, which is reserved never to resolve.
    const struct {
        const char* host;
        int port;
    } cases[] = {{"127.0.0.1", closedPort}, {"127.0.0.1", 0},
                 {"127.0.0.1", 70000},      {"", 110},
                 {"host/../x@evil", 110},   {"no-such-host.invalid", 110}};
    // Bad input and a dead server must give the same result, told apart from a refused login.
    for (const auto& c : cases)
        EXPECT_EQ(TestMailLogin({MailProtocol::POP3, c.host, c.port, false, "u", "p", 2, 0}),
                  kMailLoginNoConnection)
            << c.host << ":" << c.port;
}

}  // namespace
