// Small rules of the runtime as tables: host names the login page accepts, the right-pane URLs
// the frame pages accept, the worker count of the parameter, and the upload-progress table.
#include <gtest/gtest.h>

#include "extension/Main.h"
#include "extension/MonitorThread.h"
#include "extension/WorkerThread.h"
#include "runtime/UploadProgress.h"

namespace {

// A port after the name, an empty name and bytes beyond ASCII (the UTF-8 é) all pass, while an
// underscore, a space, a tab and the brackets of an IPv6 literal fail.
TEST(RuntimeRules, HostNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {{"helpdesk.example.com", true},
                 {"10.0.0.1:8080", true},
                 {"my-host", true},
                 {"", true},
                 {"bad_host", false},
                 {"a b", false},
                 {"[::1]", false},
                 {"h\xC3\xA9te", true},
                 {"x\ty", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CWorkerThread::IsValidHostName(c.name), c.valid) << c.name;
}

// Ending in .orv is not enough: "javascript:alert(1)//.orv" does and is refused, as is ".orv" with
// no name before it. Accepted are bare page names with an optional query, and quotes or angle
// brackets inside the query refuse the URL too.
TEST(RuntimeRules, RightPaneOnlyPagesOfThisSystem) {
    const struct {
        const char* url;
        bool own;
    } cases[] = {{"mytickets.orv?TicketBoxView=3", true},
                 {"sessioninfo.orv", true},
                 {"apreferences.orv?selectid=1&x=2", true},
                 {"http://evil.example/x.orv", false},
                 {"//evil.example/a.orv", false},
                 {"javascript:alert(1)//.orv", false},
                 {"/etc/passwd", false},
                 {"../x.orv", false},
                 {"a.orv?x=\"><script>", false},
                 {".orv", false},
                 {"page.html", false}};
    for (const auto& c : cases) EXPECT_EQ(CMain::IsOwnPageURL(c.url), c.own) << c.url;
}

// The result stays between 1 and 32: 40 is cut to 32, and text without a number gives 1 just as
// "0" does. A negative count goes to the upper end, so "-3" gives 32 and not 1.
TEST(RuntimeRules, WorkerCountOfTheParameter) {
    const struct {
        const char* text;
        int workers;
    } cases[] = {{"0", 1}, {"5", 5}, {"32", 32}, {"40", 32}, {"-3", 32}, {"", 1}, {"abc", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CMonitorThread::WantedWorkers(c.text), c.workers) << c.text;
}

TEST(RuntimeRules, UploadProgressIdsCancelAndPurge) {
    CUploadProgress& table = CUploadProgress::Instance();
    // The table is one instance for the process, so the test builds on whatever id it gets instead
    // of expecting a fixed one.
    const int first = table.NewUploadID();
    EXPECT_EQ(table.NewUploadID(), first + 1);
    // An id the table does not know reads as 0, so a caller cannot tell it from an upload at 0.
    EXPECT_EQ(table.GetProgress(987654), 0);
    table.SetProgress(first, CUploadProgress::kCancelled);
    EXPECT_EQ(table.GetProgress(first), 101);
    table.SetProgress(first + 1, 40);
    const time_t now = std::time(nullptr);
    // Stamps set by hand test the age limit without waiting: an entry exactly 300 seconds old
    // stays, one of 301 seconds goes and reads as 0 again.
    table.SetStamp(first, now - 300);
    table.SetStamp(first + 1, now - 301);
    table.Purge(now);
    EXPECT_EQ(table.GetProgress(first), 101);
    EXPECT_EQ(table.GetProgress(first + 1), 0);
}

}  // namespace
