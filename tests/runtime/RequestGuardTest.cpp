// Which requests count as changing something, and whether Origin and Referer name this host.
#include <gtest/gtest.h>

#include <string>

#include "FakeRequest.h"
#include "extension/PageTable.h"
#include "runtime/ISAPIData.h"
#include "runtime/PageMap.h"
#include "runtime/RequestGuard.h"

namespace {

// Which requests ask for the token follows the page's row in the page table.
TEST(RequestGuard, ChangingRequestsFollowThePageRow) {
    CPageMap pages;
    RegisterPages(pages);
    struct Case {
        const char* method;
        const char* page;
        const char* query;
        bool changes;
    } cases[] = {
        // Every method but GET and HEAD.
        {"POST", "ticketlist", "", true},
        {"PUT", "about", "", true},
        {"DELETE", "about", "", true},
        {"GET", "about", "", false},
        {"HEAD", "about", "", false},
        // A page's action switch, in any letter case, unless it only shows.
        {"GET", "contactnotes", "CONTACTID=3&action=delete&selectId=4", true},
        {"GET", "client", "Action=alerts_delete_all", true},
        {"GET", "client", "Action=ALERTS_LIST", false},
        {"GET", "reportsysconfig", "Action=download", false},
        {"GET", "contactsearchresults", "Action=search", false},
        {"GET", "contactnotes", "ACTION=something-new", true},
        {"GET", "contactnotes", "ACTION=", false},
        {"GET", "contactnotes", "CONTACTID=3&action=edit&selectId=4", false},
        {"GET", "contactnotes", "CONTACTID=3&action=add", true},  // makes the note at once
        {"GET", "ticketlist", "TicketBoxView=1&Action=sort&SortBy=2", true},  // kept with the view
        // Other switches of their pages only.
        {"GET", "newmessage", "ReleaseTicketLock=0&Note=5", true},
        {"GET", "unlockmsg", "ReleaseTicketLock=12&Message=3", true},
        {"GET", "about", "ReleaseTicketLock=12", false},
        {"GET", "sessioninfo", "ClearSession=ABC", true},
        {"GET", "sessioninfo", "", false},
        {"GET", "uploadprogress", "UploadID=3&docancel=1", true},
        {"GET", "about", "ClearSession=ABC", false},
        {"GET", "ticketproperties", "TicketID=4&alertId=2", true},
        {"GET", "ticketproperties", "TicketID=4&Method=close", false},
        {"GET", "stdresponse", "InsertResponse=3&MESSAGE=4", true},
        // Pages whose every GET changes something.
        {"GET", "ticketread", "", true},
        {"GET", "updateinbound", "msgID=4&beenRead=0", true},
        {"GET", "viewalert", "ID=7", true},
        {"GET", "logout", "", true},
        {"GET", "newmessage", "", true},  // a composer keeps unsaved rows and the ticket's lock
        {"GET", "newticket", "MessageID=5", true},
        // A page not in the table changes nothing by GET.
        {"GET", "nosuchpage", "ACTION=delete", false},
    };
    for (const Case& c : cases) {
        FakeRequest fake(c.method, "/x.orv", c.query);
        CISAPIData request(nullptr, nullptr, nullptr);
        request.Init(&fake.ecb);
        PageEntry_t row;
        pages.Find(c.page, row);
        EXPECT_EQ(CRequestGuard::Changes(c.method, row.get, request), c.changes)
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
