// Which requests change something, and whether such a request comes from this system's own
// pages. The worker asks before it dispatches a request to its page: a changing request must
// name this host in its Origin or Referer (when it sends either) and carry its session's request
// token, which the pages' scripts send as a header and forms as a field.
#pragma once

#include <span>
#include <string>

class CURLDecoder;
class GetChanges;

class CRequestGuard {
public:
    // The token as a URL parameter or form field, and as the header X-ORV-Token.
    static constexpr const char* kTokenField = "ORVToken";
    static constexpr const char* kTokenVariable = "HTTP_X_ORV_TOKEN";

    // True for a request that may change something: every method but GET and HEAD, and a GET
    // that the page's row (get) says changes something with these URL parameters.
    static bool Changes(const char* method, const GetChanges& get, const CURLDecoder& params);
    // A value of a page's "Action" switch that only shows something (a list, a search, a form);
    // any other value changes.
    static bool IsShowingAction(const std::string& value);
    static std::span<const char* const> ShowingActions();
    // False when Origin, or without one Referer, names another place than host (the Host
    // header the request came with); "null" and unreadable values are another place. A request
    // without either header passes: the token decides.
    static bool FromHost(const std::string& host, const std::string& origin,
                         const std::string& referer);
    // Constant-time comparison; an empty expected token matches nothing.
    static bool TokenMatches(const std::string& expected, const std::string& given);
    // A fresh random token for a new session.
    static std::string NewToken();
    // The desktop clients, which log in with credentials in the URL and send no token (a browser
    // session never has their login class: it is fixed at login from the User-Agent).
    static bool IsDesktopClient(const std::string& browserClass);
};
