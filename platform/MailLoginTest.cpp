// Mail-server login tests through libcurl. The server's own replies (greeting, capabilities) are
// read alongside, since libcurl by itself does not tell "the server offers no login" apart from
// "the server refused this login".
#include "platform/MailLoginTest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

#include "foundation/Utf8.h"

namespace {

// Tries a mail account against its server with one libcurl run that stops before mail is moved,
// then turns the curl result into one of the engine's codes. TestMailLogin checks the host and
// port before BuildUrl places them in a URL, and CollectReply gathers what the server says into a
// string while curl works. That string settles what the curl code leaves open: whether a server
// spoke before a time-out, and whether it offered a login.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Global set-up has to precede the first easy handle; call_once makes threads that arrive together
// wait until it is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server's replies as one upper-cased text.
size_t CollectReply(char* data, size_t size, size_t count, void* user) {
    std::string& replies = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    // The size is tested before the append, so the text can pass 64 KiB by one chunk but stops
    // growing after that.
    if (replies.size() < 64 * 1024) {
        replies += AsciiUpper(std::string_view(data, bytes));
    }
    // libcurl aborts the transfer when a callback returns fewer bytes than it was given, so text
    // that was not kept is still reported as taken.
    return bytes;
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Host names and addresses only: anything else could change the URL that is built from it.
bool PlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    // Characters such as '/', '@' and '?' fail here, so "mail/x" is refused. The cast matters
    // because isalnum is undefined for negative char values.
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
               c == ':';
    });
}

std::string BuildUrl(const MailLogin_t& login) {
    // Mode 2 starts on the plain scheme and is upgraded later by CURLOPT_USE_SSL: for IMAP, mode 1
    // gives "imaps" and mode 2 gives "imap".
    const bool implicitTls = login.secureMode != 0 && login.secureMode != 2;
    std::string scheme;
    switch (login.protocol) {
        case MailProtocol::POP3:
            scheme = implicitTls ? "pop3s" : "pop3";
            break;
        case MailProtocol::IMAP:
            scheme = implicitTls ? "imaps" : "imap";
            break;
        case MailProtocol::SMTP:
            scheme = implicitTls ? "smtps" : "smtp";
            break;
    }
    const bool v6 = login.host.find(':') != std::string::npos;
    return scheme + "://" + (v6 ? "[" + login.host + "]" : login.host) + ":" +
           std::to_string(login.port) + "/";
}

bool Offers(const std::string& replies, const char* word) {
    return replies.find(word) != std::string::npos;
}

}  // namespace

int TestMailLogin(const MailLogin_t& login) {
    if (!PlainHost(login.host) || login.port <= 0 || login.port > 65535)
        return kMailLoginNoConnection;
    GlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return kMailLoginOther;
    CURL* c = curl.get();

    // Zero would mean no overall limit to libcurl, so 0 and negative values become 1; 500 becomes
    // 120.
    const long seconds = std::clamp(login.timeoutSecs, 1, kMailLoginMaxSecs);
    const std::string url = BuildUrl(login);
    std::string replies;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, seconds);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, CollectReply);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &replies);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    // CURLUSESSL_ALL makes the transfer fail when the server refuses the upgrade, instead of
    // sending the password unencrypted.
    if (login.secureMode == 2)
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    const bool withLogin = !login.user.empty();
    if (withLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, login.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, login.password.c_str());
    }
    if (login.protocol == MailProtocol::POP3 && login.apop)
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=+APOP");
    // Greeting, capabilities and login, but no mail transfer.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);

    const CURLcode code = curl_easy_perform(c);

    switch (code) {
        case CURLE_OK:
            // A server that offers no login at all is "connected" without one.
            if (withLogin && login.protocol == MailProtocol::SMTP && !Offers(replies, "AUTH"))
                return kMailLoginNotSupported;
            return kMailLoginOk;
        case CURLE_LOGIN_DENIED:
            // APOP hashes a timestamp that the greeting carries in angle brackets; without a '<'
            // in the replies the server cannot do APOP, whatever the password.
            if (login.protocol == MailProtocol::POP3 && login.apop &&
                replies.find('<') == std::string::npos)
                return kMailLoginNotSupported;
            if (login.protocol == MailProtocol::SMTP && !Offers(replies, "AUTH"))
                return kMailLoginNotSupported;
            return kMailLoginDenied;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return kMailLoginNoConnection;
        case CURLE_OPERATION_TIMEDOUT:
            // A server that greeted and then fell silent was reached, so only a time-out without
            // replies counts as no connection.
            return replies.empty() ? kMailLoginNoConnection : kMailLoginOther;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
            return replies.empty() ? kMailLoginNoConnection : kMailLoginOther;
        default:
            return kMailLoginOther;
    }
}
