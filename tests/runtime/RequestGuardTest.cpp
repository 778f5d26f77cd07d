// Which requests count as changing something, and whether Origin and Referer name this host.
#include <gtest/gtest.h>

#include <string>

#include "FakeRequest.h"
#include "runtime/ISAPIData.h"
#include "runtime/RequestGuard.h"

namespace {

TEST(RequestGuard, ChangingRequests) {
    struct Case {
        const char* method;
        const char* page;
        const char* query;
        bool changes;
    } cases[] = {
        // Every method but GET and HEAD.
        {"POST", "TICKETLIST", "", true},
        {"PUT", "ABOUT", "", true},
        {"DELETE", "ABOUT", "", true},
        {"GET", "ABOUT", "", false},
        {"HEAD", "ABOUT", "", false},
        // The action switch of any page, in any letter case, unless it only shows.
        {"GET", "CONTACTNOTES", "CONTACTID=3&action=delete&selectId=4", true},
        {"GET", "CLIENT", "Action=alerts_delete_all", true},
        {"GET", "CLIENT", "Action=ALERTS_LIST", false},
        {"GET", "TICKETLIST", "TicketBoxView=1&Action=sort&SortBy=2", false},
        {"GET", "REPORTSYSCONFIG", "Action=download", false},
        {"GET", "CONTACTSEARCHRESULTS", "Action=search", false},
        {"GET", "ANYPAGE", "ACTION=something-new", true},
        {"GET", "ANYPAGE", "ACTION=", false},
        // Other switches that change.
        {"GET", "NEWMESSAGE", "ReleaseTicketLock=0&Note=5", true},
        {"GET", "UNLOCKMSG", "ReleaseTicketLock=12&Message=3", true},
        {"GET", "TICKETREAD", "", true},
        {"GET", "SESSIONINFO", "ClearSession=ABC", true},
        {"GET", "SESSIONINFO", "", false},
        {"GET", "UPLOADPROGRESS", "UploadID=3&docancel=1", true},
        {"GET", "OTHERPAGE", "ClearSession=ABC", false},
    };
    for (const Case& c : cases) {
        FakeRequest fake(c.method, "/x.orv", c.query);
        CISAPIData request(nullptr, nullptr, nullptr);
        request.Init(&fake.ecb);
        EXPECT_EQ(CRequestGuard::Changes(c.method, c.page, request), c.changes)
            << c.method << " " << c.page << "?" << c.query;
    }
}

TEST(RequestGuard, OriginAndRefererMustNameTheHost) {
    const std::string host = "desk.example:8080";
    struct Case {
        const char* origin;
        const char* referer;
        bool own;
    } cases[] = {
        {"", "", true},  // neither sent: the token decides
        {"http://desk.example:8080", "", true},
        {"https://DESK.example:8080", "", true},
        {"", "http://desk.example:8080/ticketlist.orv?TicketBoxView=1", true},
        {"http://evil.example", "", false},
        {"http://desk.example:8081", "", false},                      // same site, other port
        {"http://desk.example", "", false},                           // no port
        {"http://desk.example:8080.evil.example", "", false},         // a longer name
        {"null", "", false},                                          // sandboxed or local file
        {"http://evil.example", "http://desk.example:8080/", false},  // Origin decides
        {"", "http://evil.example/desk.example:8080/", false},
        {"", "desk.example:8080", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRequestGuard::FromHost(host, c.origin, c.referer), c.own)
            << c.origin << " | " << c.referer;
    EXPECT_FALSE(CRequestGuard::FromHost("", "http://desk.example:8080", ""));
}

TEST(RequestGuard, Tokens) {
    const std::string token = CRequestGuard::NewToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, CRequestGuard::NewToken());
    EXPECT_TRUE(CRequestGuard::TokenMatches(token, token));
    EXPECT_FALSE(CRequestGuard::TokenMatches(token, token.substr(1)));
    EXPECT_FALSE(CRequestGuard::TokenMatches(token, ""));
    EXPECT_FALSE(CRequestGuard::TokenMatches("", ""));  // a session without a token proves nothing
    std::string other = token;
    other.back() = other.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(CRequestGuard::TokenMatches(token, other));
}

}  // namespace
