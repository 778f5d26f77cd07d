// The report base: chart palette, weekday and period labels, the CSV download (access, the private
// temporary file, its removal on failure, a failed write), the options-form writers and the print
// frame page.
#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include "pages/reports/ReportBusy.h"
#include "tests/reports/ReportsFixture.h"

namespace {

// A report whose steps a test supplies.
class CProbeReport : public CReport {
public:
    using CReport::CReport;
    // Calls the base's whole sequence directly, so an exception reaches the test with its type and
    // code intact.
    int Run(PageEntry_t& entry) override { return RunReport(entry); }
    // Optional steps, set before Run. An empty one is skipped, since calling an empty
    // std::function throws.
    std::function<void(CProbeReport&)> form, body;

protected:
    // Asks for the report body whatever the query holds, so a probe needs no picker or dates to
    // reach WriteReport.
    void ParseOptions() override { m_run = true; }
    void AddOptionsForm() override {
        if (form) form(*this);
    }
    void WriteReport() override {
        if (body) body(*this);
    }
};

// Plain TEST, because the palette needs no database. The index wraps around in both directions: 39
// is 2 * 19 + 1 and gives colour 1, and -1 gives the last colour, 18. The C++ remainder of -1 is
// -1, so a bare % would not be enough for negative rows.
TEST(ReportBase, ChartColorsRepeatEveryNineteenRows) {
    const std::pair<int, const char*> cases[] = {{0, "#FF9966"},  {1, "#C2A00E"},  {9, "#FFFF00"},
                                                 {18, "#CCCCCC"}, {19, "#FF9966"}, {39, "#C2A00E"},
                                                 {-1, "#CCCCCC"}};
    for (const auto& [index, color] : cases) EXPECT_STREQ(GetChartColor(index), color) << index;
}

// Adds nothing to the fixture; it gives these tests a suite of their own, which is instantiated
// separately at the end.
class ReportFramework : public ReportPages {};

TEST_P(ReportFramework, WeekdayNamesAndTheirRange) {
    // The failure text is a numbered message, which needs the configured text catalogue.
    const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};
    // Weekdays are numbered from 1 for Sunday, hence the day - 1 into the array.
    for (int day = 1; day <= 7; ++day) {
        CORVString out;
        CReport::GetWeekdayName(out, day);
        EXPECT_EQ(out.str(), names[day - 1]);
    }
    // The values next to both ends of the range and a negative one must throw code 771 instead of
    // yielding a name.
    for (int bad : {0, 8, -3}) {
        CORVString out;
        try {
            CReport::GetWeekdayName(out, bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 771);
        }
    }
}

// Fills the period by hand and asks for the label, without running the page. All parts are set at
// once, so each label shows which of them its period uses.
TEST_P(ReportFramework, PeriodLabelsOnThePage) {
    CProbeReport page(&w->request);
    page.m_period.year = 2013;
    page.m_period.month = 3;
    page.m_period.day = 5;
    page.m_period.hour = 9;
    page.m_period.week = 10;
    page.m_period.weekday = 3;
    const std::pair<int, const char*> cases[] = {{kPeriodHour, "3/5/2013  9:00"},
                                                 {kPeriodDay, "3/5/2013 - Tuesday"},
                                                 {kPeriodWeek, "Week 10 of 2013"},
                                                 {kPeriodMonth, "March 2013"},
                                                 {kPeriodYear, "2013"},
                                                 {7, "unchanged"}};
    for (const auto& [period, label] : cases) {
        page.m_summaryPeriod = period;
        // Starts with a known text so that the unknown period 7 can be seen to leave the string as
        // it was.
        CORVString out("unchanged");
        page.GetPeriodLabel(out);
        EXPECT_EQ(out.str(), label) << period;
    }
}

// An empty result still carries the title and column heads, followed by one line that says so.
TEST_P(ReportFramework, EmptyDownloadOfTheBusiestDay) {
    EXPECT_EQ(Download<CReportBusy>("TICKETBOX=-1&START_DATE=1,1,2000&END_DATE=1,2,2000"),
              "Busiest Day of the Week\r\n\"Day\",\"Messages Received\",\"Percentage\"\r\n"
              "No results returned\r\n");
    // Without the key option the download is empty; no form is written in CSV mode.
    EXPECT_EQ(Download<CReportBusy>("type=hour"), "");
    EXPECT_EQ(w->Xml().find("REPORT_OPTIONS"), std::string::npos);
    // Download() removes the file it has read, so anything left here would be a second file that
    // nobody owns.
    EXPECT_EQ(FilesLeft(), 0);

    // Only the whole word asks for a download.
    PageEntry_t entry;
    // "downloads" merely begins with the right word, so the page must answer as an ordinary styled
    // page.
    ASSERT_EQ(Run<CReportBusy>("Action=downloads", entry), "");
    EXPECT_EQ(entry.type, kOutputXSL);
    EXPECT_NE(w->Xml().find("<Title>Busiest Day of the Week</Title>"), std::string::npos);
}

// Viewing and downloading are separate rights: agent 4 may not even open the form, Dana may open
// it, and Eli may also download.
TEST_P(ReportFramework, AccessToViewAndToDownload) {
    w->As(4, false, "Nobody");
    EXPECT_NE(Run<CReportBusy>("").find("ORV 1283"), std::string::npos);
    // Dana may view but not download; nothing is created for her.
    Dana();
    EXPECT_EQ(Run<CReportBusy>(""), "");
    PageEntry_t entry;
    EXPECT_NE(Run<CReportBusy>("Action=download", entry).find("ORV 1283"), std::string::npos);
    // The entry still names the stylesheet output, so the refusal came before the page was
    // switched to a file.
    EXPECT_EQ(entry.type, kOutputXSL);
    EXPECT_EQ(FilesLeft(), 0);
    Eli();
    EXPECT_EQ(Download<CReportBusy>("TICKETBOX=7&START_DATE=1,1,2013&END_DATE=1,2,2013"),
              "Busiest Day of the Week\r\n\"Day\",\"Messages Received\",\"Percentage\"\r\n"
              "No results returned\r\n");
}

// The first part fails in the real page through its options, the second in a probe after part of
// the file has been written.
TEST_P(ReportFramework, FailureInCsvModeRemovesTheFile) {
    // A malformed date and a refused object each leave no file behind.
    for (const char* query : {"TICKETBOX=-1&START_DATE=13,1,2013&END_DATE=1,2,2013",
                              "TICKETBOX=8&START_DATE=1,1,2013&END_DATE=1,2,2013"}) {
        // Eli has the right to download, so the refusal has to come from the options and not from
        // the download itself.
        Eli();
        const std::string failure = Run<CReportBusy>(std::string(query) + "&Action=download");
        EXPECT_NE(failure, "") << query;
        EXPECT_EQ(FilesLeft(), 0) << query;
    }
    Admin();
    PageEntry_t entry;
    w->Begin("/report.orv", "Action=download");
    CProbeReport page(&w->request);
    page.body = [](CProbeReport& p) {
        // Puts content into the file before the failure, so a half-written download has to be
        // removed too.
        p.WriteFile("partial\r\n");
        throw CORVException("test", 1, 1234, "stop", 0, "");
    };
    EXPECT_THROW(page.Run(entry), CORVException);
    // Shows that the page had already switched to a file when it failed, which makes the path
    // checked below meaningful.
    EXPECT_EQ(entry.type, kOutputTempFile);
    EXPECT_FALSE(std::filesystem::exists(entry.path));
}

// Simulates a write error by swapping the descriptor under the open temporary file. The page must
// raise code 769 and remove the file; otherwise the user would receive a truncated report as if it
// were complete.
TEST_P(ReportFramework, FailedWriteIsAnErrorNotAShortDownload) {
    PageEntry_t entry;
    w->Begin("/report.orv", "Action=download");
    CProbeReport page(&w->request);
    page.body = [](CProbeReport& p) {
        // Put a read-only descriptor where the temporary file was open.
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            // Descriptors can vanish during the walk. With an error code, read_symlink returns an
            // empty path for those, which doesn't match, instead of throwing.
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path(), ec) != p.TempPath()) continue;
            // Entries in /proc/self/fd are named by their descriptor number.
            const int fd = std::stoi(e.path().filename().string());
            const int readOnly = open("/dev/null", O_RDONLY);
            // Closes the file's descriptor and puts the read-only one under the same number, so
            // the page goes on writing to a number that now refuses writes.
            dup2(readOnly, fd);
            // The duplicate under fd stays open; this closes just the spare.
            close(readOnly);
            break;
        }
        p.WriteFile("Header\r\n");
    };
    try {
        // The whole run is inside the try, so the error may surface at the write itself or when
        // the file is finished.
        page.Run(entry);
        ADD_FAILURE() << "the write failure went unnoticed";
    } catch (const CORVException& e) {
        EXPECT_EQ(e.m_code, 769);
    }
    EXPECT_FALSE(std::filesystem::exists(entry.path));
    EXPECT_EQ(FilesLeft(), 0);
}

// Report data may be confidential, so the file must be closed to group and others. The test also
// checks the folder, the name prefix and the exact bytes.
TEST_P(ReportFramework, DownloadFileIsPrivate) {
    PageEntry_t entry;
    w->Begin("/report.orv", "Action=download");
    CProbeReport page(&w->request);
    page.body = [](CProbeReport& p) { p.WriteFile("a,b\r\n"); };
    ASSERT_NO_THROW(page.Run(entry));
    namespace fs = std::filesystem;
    // SetUp points TMPDIR at this folder, so the page has to honour that variable.
    EXPECT_EQ(fs::path(entry.path).parent_path(), fs::path(m_tempDir));
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(fs::path(entry.path).filename().string().rfind("orv", 0), 0u) << entry.path;
    // Masks out the owner's bits; whatever remains is access for someone else and must be none.
    EXPECT_EQ(fs::status(entry.path).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    std::ifstream in(entry.path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a,b\r\n");
    // On success the page leaves the file for the caller to send, so the test has to delete it.
    fs::remove(entry.path);
}

// Calls the field writers one after another and compares the whole form with a golden file. The
// seeded names include characters that need escaping, and message sources with and without a user
// name or description.
TEST_P(ReportFramework, EveryFieldWriter) {
    w->Exec({
        "INSERT INTO TicketCategories (TicketCategoryID,Description,ObjectID,BuiltIn) VALUES "
        "(5,'Returns & <Refunds>',0,0)",
        "INSERT INTO RoutingRules (RoutingRuleID,RuleDescrip,IsEnabled,OrderIndex) VALUES "
        "(4,'Spam',1,1)",
        "INSERT INTO StdResponseCategories (StdResponseCatID,CategoryName) VALUES (6,'Billing')",
        "INSERT INTO MessageSources (MessageSourceID,RemoteAddress,RemotePort,AuthUserName,"
        "Description) VALUES (1,'pop.example',110,'desk','')",
        "INSERT INTO MessageSources (MessageSourceID,RemoteAddress,RemotePort,AuthUserName,"
        "Description) VALUES (2,'imap.example',995,'','')",
        "INSERT INTO MessageSources (MessageSourceID,RemoteAddress,RemotePort,AuthUserName,"
        "Description) VALUES (3,'x.example',110,'u','Main mailbox')",
    });
    w->Begin("/report.orv", "");
    CProbeReport page(&w->request);
    // The argument of each writer is the value to preselect, so the golden file also fixes which
    // option is marked as selected.
    page.form = [](CProbeReport& p) {
        p.AddSummaryPeriodField("Report By:", 2);
        p.AddDateRangeField(13);
        p.AddMaxLinesField(250);
        p.AddMessageTypeField(1);
        p.AddActionTypeField(15);
        p.AddSortByField(0);
        p.AddSortDirectionField(1);
        p.AddTicketBoxField(7);
        p.AddAgentField(-1);
        p.AddTicketCategoryField(5);
        p.AddRoutingRuleField(4);
        p.AddStdCategoryField(0);
        p.AddMessageSourceField(1);
        p.AddTicketStateField(2, true);
    };
    PageEntry_t entry;
    ASSERT_NO_THROW(page.Run(entry));
    ExpectGolden(w->Xml(), "reports/fields-admin");

    // A viewer without administrator rights: no "-- ALL --" in the box, agent and category
    // pickers, and only the boxes and agents he may view.
    Dana();
    // Starts a new request, so the document below holds the viewer's fields and not those of the
    // administrator's form.
    w->Begin("/report.orv", "");
    CProbeReport viewer(&w->request);
    viewer.form = [](CProbeReport& p) {
        p.AddTicketBoxField(-1);
        p.AddAgentField(-1);
        p.AddTicketCategoryField(-1);
    };
    ASSERT_NO_THROW(viewer.Run(entry));
    const std::string xml = w->Xml();
    EXPECT_EQ(xml.find("-- ALL --"), std::string::npos) << xml;
    // The value passed in is -1, which matches none of the options offered, so box 7 appears
    // without a SELECTED mark.
    EXPECT_NE(xml.find("<OPTION VALUE=\"7\">Sales</OPTION>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Billing"), std::string::npos) << xml;
    // Box 9 is named <VIP>, so its escaped form is what would appear if it were wrongly listed.
    EXPECT_EQ(xml.find("&lt;VIP"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Administrator"), std::string::npos) << xml;
}

TEST_P(ReportFramework, PrintFrameCarriesDateAndTime) {
    w->Begin("/printreport.orv", "");
    CPrintReport page(&w->request);
    PageEntry_t entry;
    page.Run(entry);
    // Kept in a named string because the match results point into it and are used further down.
    const std::string xml = w->Xml();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(xml, m, std::regex("<PrintReport Date=\"([^\"]*)\"\\s*/>")))
        << xml;
    // Checks the shape and not the value, since the page prints the current time.
    EXPECT_TRUE(
        std::regex_match(m[1].str(), std::regex(R"(\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d\d (AM|PM))")))
        << m[1];
    // Searches again from just past the first hit, so a second element would be found. The
    // assertion above guarantees that there is a first one.
    EXPECT_EQ(xml.find("<PrintReport", xml.find("<PrintReport") + 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Db, ReportFramework, REPORT_DB_KINDS);

}  // namespace
