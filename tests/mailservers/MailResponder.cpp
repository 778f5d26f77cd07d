// The loopback mail responder of the login tests.
#include "tests/mailservers/MailResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace {

// The RFC 1939 example: this stamp with the password "tanstaaf" gives this digest.
constexpr const char* kStamp = "<1896.697170952@dbc.mtview.ca.us>";
// Fits only that stamp and password. Changing either constant needs a newly computed digest, and
// the APOP branch of Answer checks for the same password.
constexpr const char* kStampDigest = "c4c9334bac560ecc979e58001b3e22fb";

// Collects six bits per character and emits a byte whenever eight are ready. For "TWFu" the
// indexes are 19, 22, 5 and 46: after the second, value is 1238 and bits is 4, and 1238 >> 4 = 77
// gives "M"; the next two give "a" and "n".
std::string Base64Decode(const std::string& in) {
    static const std::string chars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the number of unread bits less eight, so it reaches zero or more exactly when a
    // whole byte is there.
    int value = 0, bits = -8;
    for (char c : in) {
        const size_t index = chars.find(c);
        // Ends at the first character outside the alphabet, which covers the "=" padding and a
        // line end.
        if (index == std::string::npos) break;
        value = (value << 6) + static_cast<int>(index);
        bits += 6;
        if (bits >= 0) {
            // The mask drops the bits of bytes already emitted, which stay in value above the
            // current one.
            out += static_cast<char>((value >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void Send(int fd, const std::string& text) {
    // An empty text means no reply, so nothing is written.
    if (!text.empty()) (void)!write(fd, text.data(), text.size());
}

// Removes one surrounding pair of quotes, as IMAP clients may quote the login's arguments. A lone
// quote stays, and escapes inside are left as they are.
std::string Unquote(std::string word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    return word;
}

}  // namespace

// The port is left at zero, so the system picks a free one. The socket already listens when the
// constructor returns, so a client may connect at once, even before the thread first polls.
CMailResponder::CMailResponder(Options options) : m_options(std::move(options)) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 4);
    socklen_t length = sizeof address;
    // Reads back the port that was picked. This must come before the thread starts and before
    // anyone asks for the port.
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&CMailResponder::Serve, this);
}

// The order matters: the flag ends the loops, join waits for the thread to leave them, and only
// then is the socket it polls closed.
CMailResponder::~CMailResponder() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
}

std::vector<std::string> CMailResponder::Commands() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

// Handles one connection at a time; further clients wait in the listen queue until the current
// conversation ends.
void CMailResponder::Serve() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms limit lets the loop look at m_stop again even when nobody connects.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0) continue;
        Converse(fd);
        close(fd);
    }
}

// Sends the protocol's greeting first, since the client waits for it, then answers line by line
// until a quit command, a closed connection or a stop.
void CMailResponder::Converse(int fd) {
    switch (m_options.protocol) {
        case Protocol::POP3:
            Send(fd, std::string("+OK ready") +
                         (m_options.apopStamp ? std::string(" ") + kStamp : "") + "\r\n");
            break;
        case Protocol::SMTP:
            Send(fd, "220 localhost ready\r\n");
            break;
        case Protocol::IMAP:
            Send(fd, "* OK ready\r\n");
            break;
    }
    // Keeps what does not yet form a whole line. If a read brings "USER mrose\r\nPA", the first
    // command is answered and "PA" waits for the rest.
    std::string pending;
    bool done = false;
    while (!done && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return;
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while (!done && (end = pending.find("\r\n")) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                // Held only while storing the line, not during Answer, which may wait up to two
                // seconds for the client.
                std::lock_guard<std::mutex> guard(m_lock);
                m_commands.push_back(line);
            }
            Send(fd, Answer(line, fd, done));
        }
    }
}

// Commands are matched on the upper-case copy, arguments are taken from the line as sent: "pass"
// works as "PASS" does, but the password must match exactly. Sets done when the client takes its
// leave, so Converse stops after sending the reply.
std::string CMailResponder::Answer(const std::string& line, int fd, bool& done) {
    const Options& o = m_options;
    const std::string upper = Upper(line);
    // The n-th word counted from zero, split at single spaces, or "" if there are too few: in
    // "AUTH PLAIN abc" word(2) is "abc", and in "AUTH PLAIN" it is empty.
    auto word = [&](size_t n) {
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            start = line.find(' ', start);
            if (start == std::string::npos) return std::string();
            ++start;
        }
        const size_t stop = line.find(' ', start);
        return line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    };
    switch (o.protocol) {
        case Protocol::POP3: {
            // USER and PASS arrive as separate lines and so in separate calls, which is why the
            // name is kept in a member.
            std::string& user = m_popUser;
            if (upper.rfind("CAPA", 0) == 0) return "+OK\r\nUSER\r\n.\r\n";
            if (upper.rfind("USER ", 0) == 0) {
                user = word(1);
                return "+OK\r\n";
            }
            if (upper.rfind("PASS ", 0) == 0)
                return user == o.user && word(1) == o.password ? "+OK\r\n" : "-ERR denied\r\n";
            // The digest is compared with the constant, not computed, so APOP can succeed only
            // with the stamp offered and "tanstaaf" as the account's password.
            if (upper.rfind("APOP ", 0) == 0)
                return o.apopStamp && word(1) == o.user && word(2) == kStampDigest &&
                               o.password == "tanstaaf"
                           ? "+OK\r\n"
                           : "-ERR denied\r\n";
            if (upper.rfind("QUIT", 0) == 0) {
                done = true;
                return "+OK bye\r\n";
            }
            // An empty mailbox: the list ends at once with the line holding a single dot.
            if (upper.rfind("LIST", 0) == 0) return "+OK\r\n.\r\n";
            return "+OK\r\n";
        }
        case Protocol::SMTP: {
            if (upper.rfind("EHLO", 0) == 0)
                return o.offerLogin ? "250-localhost\r\n250 AUTH PLAIN\r\n" : "250 localhost\r\n";
            if (upper.rfind("AUTH PLAIN", 0) == 0) {
                std::string response = word(2);
                // The client may send its credentials along with the command or wait to be asked.
                // In the second case they are read right here, so they do not appear among the
                // recorded commands.
                if (response.empty()) {
                    Send(fd, "334 \r\n");
                    char buffer[512];
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, 2000) <= 0) return "";
                    const ssize_t got = read(fd, buffer, sizeof buffer);
                    if (got <= 0) return "";
                    response.assign(buffer, static_cast<size_t>(got));
                    while (!response.empty() &&
                           (response.back() == '\n' || response.back() == '\r'))
                        response.pop_back();
                }
                const std::string plain = Base64Decode(response);
                // PLAIN is an optional identity, the user and the password, parted by NUL bytes.
                // With the identity empty, mrose and "tanstaaf" make 1 + 5 + 1 + 8 = 15 bytes. The
                // leading NUL needs the counted constructor, as a "\0" literal would turn into an
                // empty string.
                return o.offerLogin && plain == std::string(1, '\0') + o.user + '\0' + o.password
                           ? "235 ok\r\n"
                           : "535 denied\r\n";
            }
            if (upper.rfind("QUIT", 0) == 0) {
                done = true;
                return "221 bye\r\n";
            }
            return "250 ok\r\n";
        }
        case Protocol::IMAP: {
            // Each command starts with a tag chosen by the client, and the final line of the reply
            // must repeat it so that the client can match the two.
            const std::string tag = word(0);
            const std::string command = Upper(word(1));
            if (command == "CAPABILITY") return "* CAPABILITY IMAP4rev1\r\n" + tag + " OK\r\n";
            if (command == "LOGIN")
                return Unquote(word(2)) == o.user && Unquote(word(3)) == o.password
                           ? tag + " OK\r\n"
                           : tag + " NO denied\r\n";
            if (command == "LOGOUT") {
                done = true;
                return "* BYE\r\n" + tag + " OK\r\n";
            }
            return tag + " OK\r\n";
        }
    }
    return "";
}
