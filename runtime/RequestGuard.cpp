/*
 * Decides from a request's method, its page row's rules and its URL parameters whether it may
 * change something, and supplies the checks that a changing request then has to meet: the host
 * named by its headers and the session's token. Doubt counts as change: a missing method, an
 * unknown one or an action value not listed here makes the request a changing one. Nothing is kept
 * between calls.
 */
#include "runtime/RequestGuard.h"

#include <strings.h>

#include <string_view>

#include "foundation/Cipher.h"
#include "runtime/PageMap.h"
#include "runtime/SessionManager.h"
#include "runtime/URLDecoder.h"

namespace {

// Values of a page's action switch that only show something; any other action changes. ("add"
// makes a contact's note at once, and a list's "sort" keeps its order with the view.)
constexpr const char* kShowingActions[] = {"",
                                           "list",
                                           "search",
                                           "show",
                                           "download",
                                           "edit",
                                           "alerts_list",
                                           "contact_search",
                                           "contact_details",
                                           "ticket_search"};

// "scheme://authority/..." -> "authority"; empty when the text is no such URL.
std::string_view Authority(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return {};
    url.remove_prefix(scheme + 3);
    return url.substr(0, url.find_first_of("/?#"));
}

// The sizes are compared first because strncasecmp looks at a.size() characters only: without
// that, "GET" would equal "GETX".
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

bool CRequestGuard::Changes(const char* method, const GetChanges& get, const CURLDecoder& params) {
    const std::string_view verb = method ? method : "";
    if (!SameText(verb, "GET") && !SameText(verb, "HEAD")) return true;
    if (get.EveryGet()) return true;
    // Switches() is a comma-separated list. "Action,Delete" is taken as "Action" with "Delete"
    // left over, then as "Delete" with nothing left, which ends the loop.
    for (std::string_view rest = get.Switches(); !rest.empty();) {
        const size_t comma = rest.find(',');
        const std::string name(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::string value;
        if (!params.GetURLString(name.c_str(), value, true)) continue;
        // Only Action has its value weighed; another switch found in the URL means a change
        // whatever its value.
        if (!SameText(name, "Action") || !IsShowingAction(value)) return true;
    }
    return false;
}

std::span<const char* const> CRequestGuard::ShowingActions() {
    return kShowingActions;
}

bool CRequestGuard::IsShowingAction(const std::string& value) {
    for (const char* showing : kShowingActions)
        if (strcasecmp(showing, value.c_str()) == 0) return true;
    return false;
}

bool CRequestGuard::FromHost(const std::string& host, const std::string& origin,
                             const std::string& referer) {
    // Origin wins whenever it is present, so a matching Referer cannot make up for an Origin of
    // "null".
    const std::string& named = !origin.empty() ? origin : referer;
    if (named.empty()) return true;
    const std::string_view authority = Authority(named);
    // Ports count: "host:81" does not match "host". The test for an empty host keeps an unreadable
    // header, whose authority is empty too, from matching it.
    return !host.empty() && SameText(authority, host);
}

bool CRequestGuard::TokenMatches(const std::string& expected, const std::string& given) {
    return !expected.empty() && SameSecretBytes(expected, given);
}

std::string CRequestGuard::NewToken() {
    // Each buffer has room for 16 characters and the terminating null.
    char first[17], second[17];
    CSessionManager::NewSessionID(first);
    CSessionManager::NewSessionID(second);
    return std::string(first) + second;
}

bool CRequestGuard::IsDesktopClient(const std::string& browserClass) {
    // Without a dot, find gives npos and the whole class is compared; case matters here.
    const std::string_view prefix =
        std::string_view(browserClass).substr(0, browserClass.find('.'));
    return prefix == "TidewellClient" || prefix == "3CXPlugIn";
}
