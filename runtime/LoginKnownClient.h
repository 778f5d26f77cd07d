// The known-client mark: a cookie each successful login gives the browser, signed with a key
// derived from the key file, by which the login throttle knows a browser that logged in as that
// name before. The mark holds no name: its signature covers the name, so it counts only for the
// name it was given for, and nobody can make one without the key.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

class CKnownClient {
public:
    static constexpr const char* kCookieName = "ORVKnownClient";
    static constexpr long kLifetimeSeconds = 180L * 24 * 3600;

    // A new mark for the name; empty when the key file cannot be read (no browser is then known).
    static std::string Issue(std::string_view name, std::time_t now = std::time(nullptr));
    // The id of the first mark in the Cookie header that was made here for the name and has not
    // outlived its lifetime; empty when there is none.
    static std::string Verify(std::string_view cookieHeader, std::string_view name,
                              std::time_t now = std::time(nullptr));
    // The id of a mark Issue made.
    static std::string IdOf(std::string_view mark) {
        return std::string(mark.substr(0, mark.find('.')));
    }
    // The Set-Cookie header line that gives the browser a mark.
    static std::string CookieLine(const std::string& mark, bool secure);
};
