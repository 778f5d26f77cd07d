// A schedule saved through its page is run by the engine's scheduler at its time, by one front
// end of two, with the live report's rows stored where the results pages read them; a time
// missed while the system was down is made up once. The run keeps, alerts and mails its result
// as the schedule asks.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "extension/EngineScheduler.h"
#include "foundation/DateFns.h"
#include "foundation/Registry.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.h"
#include "pages/routing/Alert.h"
#include "platform/EngineService.h"
#include "tests/sched/SchedulePagesTest.h"

namespace {

// Tests built on this fixture never wait for real time. A schedule is saved through its page, its
// stored next run is read back from the database, and a fake clock is set relative to that time
// before a scheduler is asked for its due runs. The world `w` from the base class holds the one
// database, engine and page output that all steps share, so the order of steps within a test
// matters.
class ScheduledRun : public SchedulePagesTest {
protected:
    // Hides the base's `Run` for the calls that need only the page's answer; an empty answer means
    // the page succeeded. Where the page's entry is needed afterwards, as for a download's path,
    // the base version is called by its qualified name.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        PageEntry_t entry;
        return SchedulePagesTest::Run<Page>(path, query, entry, form);
    }

    // The schedule's stored next run, as local time.
    time_t NextRun(int schedule) {
        TIMESTAMP_STRUCT next{};
        CODBCQuery& q = w->db.Query();
        q.Initialize();
        // The column and the parameter are bound to locals before Execute; the value arrives in
        // `next` only at Fetch, which answers 0 when it has a row.
        q.BindCol(next);
        const int32_t id = schedule;
        q.BindParam(id);
        q.Execute("SELECT NextRunTime FROM ReportScheduled WHERE ScheduledReportID=?");
        EXPECT_EQ(q.Fetch(), 0);
        return TimeStampToTime(next);
    }

    // Saves a schedule of the standard report of that type and object, daily at 6 AM, with its
    // target and options fields; the new schedule's id (0 when the save failed).
    int SaveDailySchedule(int type, int object, const std::string& description,
                          const std::string& fields) {
        // Looks the report up by type and object, so the tests do not depend on the ids the schema
        // gives its standard reports. `Count` serves here to read any single integer, not just a
        // count.
        const int report =
            w->Count("SELECT StandardReportID FROM ReportStandard WHERE ReportTypeID=" +
                     std::to_string(type) + " AND ReportObjectID=" + std::to_string(object));
        EXPECT_GT(report, 0);
        // The pieces are joined without escaping, so `description` and `fields` must already be
        // valid XML: a caller that wants `<b>` in the description passes `&lt;b&gt;`. All seven
        // weekday flags are set, which makes the schedule daily.
        const std::string form =
            "<Action>insert</Action><ID>0</ID><Description>" + description +
            "</Description><IsEnabled>1</IsEnabled><ReportID>" + std::to_string(report) +
            "</ReportID><RunFreq>0</RunFreq><runsun>1</runsun><runmon>1</runmon>"
            "<runtue>1</runtue><runwed>1</runwed><runthur>1</runthur><runfri>1</runfri>"
            "<runsat>1</runsat><RunAtAmPm>AM</RunAtAmPm><RunAtHour>6</RunAtHour>"
            "<RunAtMin>0</RunAtMin><SumPeriod>1</SumPeriod><MaxResults>250</MaxResults>" +
            fields;
        const std::string answer = Run<CScheduleReport>("/schedulereport.orv", "POSTXML=1", form);
        // Has to be an EXPECT, since a fatal assertion needs a void function. The 0 returned below
        // lets the caller's ASSERT_GT end the test instead.
        EXPECT_EQ(answer, "");
        // The highest id is the new schedule's, as nothing else inserts schedules between the save
        // and this query.
        return answer.empty() ? w->Count("SELECT MAX(ScheduledReportID) FROM ReportScheduled") : 0;
    }

    // Stores an inbound message for ticket box 7. The time is written as local time, the same
    // reading `NextRun` gives, so offsets from a due time land on the intended day.
    void Received(time_t when) {
        char text[32];
        tm local{};
        localtime_r(&when, &local);
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        w->db.Exec((std::string("INSERT INTO InboundMessages (DateReceived,OriginalTicketBoxID) "
                                "VALUES ('") +
                    text + "',7)")
                       .c_str());
    }
};

TEST_P(ScheduledRun, SavedScheduleRunsAtItsTimeAndItsResultShows) {
    const int schedule = SaveDailySchedule(
        1, 1, "Daily inbound",
        "<TbTargetID>-1</TbTargetID><SendAlertToOwner>0</SendAlertToOwner>"
        "<SendResultToEmail>0</SendResultToEmail><IncludeResultFile>0</IncludeResultFile>"
        "<SaveResultToFile>0</SaveResultToFile><ResultEmailTo></ResultEmailTo>");
    ASSERT_GT(schedule, 0);
    const time_t due = NextRun(schedule);

    // Two messages on the day the run covers, one before it.
    Received(due - 86400 + 3600);
    // With a due time of 6 AM, these two fall at 7 AM and 11 AM of the day before, inside the
    // period reported; the third, three days back, falls outside it.
    Received(due - 86400 + 5 * 3600);
    Received(due - 3 * 86400);

    time_t now = due - 60;
    // Captures `now` by reference, so assigning to `now` moves the time of both schedulers at
    // once.
    auto clock = [&now] { return now; };
    // Two schedulers over one database play the two front ends. They have no object of their own
    // in common, so the second can learn that a run was taken only through what the first stored.
    CEngineScheduler front(clock), other(clock);
    CODBCQuery& q = w->db.Query();
    // A minute early nothing may run; thirty seconds past the due time exactly this schedule does.
    EXPECT_TRUE(front.RunDue(q, *w->engine).reportsRun.empty());
    now = due + 30;
    EXPECT_EQ(front.RunDue(q, *w->engine).reportsRun, std::vector<int>{schedule});
    EXPECT_TRUE(other.RunDue(q, *w->engine).reportsRun.empty());
    EXPECT_EQ(NextRun(schedule), due + 86400);
    EXPECT_EQ(w->Count("SELECT LastResultCode FROM ReportScheduled WHERE ScheduledReportID=" +
                       std::to_string(schedule)),
              1);

    // The same page class serves both paths, but `ID` changes meaning: here it is the schedule,
    // and for /viewreportdetails.orv below it is one result.
    ASSERT_EQ(Run<CViewResults>("/viewresults.orv", "ID=" + std::to_string(schedule)), "");
    const int result = w->Count("SELECT MAX(ReportResultID) FROM ReportResults");
    EXPECT_NE(w->Xml().find("<Result ID=\"" + std::to_string(result) + "\" ResultCode=\"Success\""),
              std::string::npos)
        << w->Xml();
    ASSERT_EQ(Run<CViewResults>("/viewreportdetails.orv", "ID=" + std::to_string(result)), "");
    const std::string details = w->Xml();
    EXPECT_NE(details.find("<Title>Inbound Messages by TicketBox</Title>"), std::string::npos)
        << details;
    // The box's count must be 2. A period that also took in the oldest message would give 3, and
    // one that missed either of the others would give 1.
    EXPECT_NE(details.find("</NameEsc>\r\n<Cell>2</Cell>"), std::string::npos) << details;
    EXPECT_EQ(details.find("<Cell>1</Cell>"), std::string::npos) << details;

    // Down for three days: one run at the next round, not three.
    now += 3 * 86400 + 3600;
    // The clock is now an hour past the third missed time, so three daily runs are overdue. This
    // time `other` goes first, showing that either front end can take the run, and the stored
    // total becomes 2: the first run and this one.
    EXPECT_EQ(other.RunDue(q, *w->engine).reportsRun.size(), 1u);
    EXPECT_TRUE(front.RunDue(q, *w->engine).reportsRun.empty());
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults WHERE ScheduledReportID=" +
                       std::to_string(schedule)),
              2);
}

// Each schedulable standard report runs through its live page, whatever its kind and options.
TEST_P(ScheduledRun, EveryStandardReportRuns) {
    CODBCQuery& q = w->db.Query();
    std::vector<int32_t> reports;
    int32_t id = 0;
    q.Initialize();
    q.BindCol(id);
    q.Execute("SELECT StandardReportID FROM ReportStandard WHERE CanSchedule=1");
    while (q.Fetch() == 0) reports.push_back(id);
    // Pins the number of schedulable reports, so that one dropped from the schema's data fails
    // here instead of quietly going untested.
    ASSERT_EQ(reports.size(), 26u);
    for (int32_t report : reports) {
        // One form serves every kind of report: it carries the target fields of all kinds and both
        // flags, whichever the report at hand uses.
        const std::string form =
            "<Action>insert</Action><ID>0</ID><Description>Run " + std::to_string(report) +
            "</Description><IsEnabled>1</IsEnabled><ReportID>" + std::to_string(report) +
            "</ReportID><TbTargetID>-1</TbTargetID><AgentsTargetID>-1</AgentsTargetID>"
            "<TcTargetID>-1</TcTargetID><RrTargetID>-1</RrTargetID><MsTargetID>-1</MsTargetID>"
            "<SrTargetID>-1</SrTargetID><TsTargetID>-1</TsTargetID><Flag1>1</Flag1><Flag2>1</Flag2>"
            "<RunFreq>1</RunFreq><RunOn>3</RunOn><RunAtAmPm>PM</RunAtAmPm><RunAtHour>11</RunAtHour>"
            "<RunAtMin>0</RunAtMin><SumPeriod>1</SumPeriod><MaxResults>250</MaxResults>"
            "<SendAlertToOwner>0</SendAlertToOwner><SendResultToEmail>0</SendResultToEmail>"
            "<IncludeResultFile>0</IncludeResultFile><SaveResultToFile>0</SaveResultToFile>"
            "<ResultEmailTo></ResultEmailTo>";
        ASSERT_EQ(Run<CScheduleReport>("/schedulereport.orv", "POSTXML=1", form), "") << report;
    }
    // All schedules were saved with the same timing, so a minute past the last one's next run is
    // past the others' too, and a single round must run them all.
    time_t now = NextRun(w->Count("SELECT MAX(ScheduledReportID) FROM ReportScheduled")) + 60;
    CEngineScheduler scheduler([&now] { return now; });
    EXPECT_EQ(scheduler.RunDue(q, *w->engine).reportsRun.size(), reports.size());
    // Gathers the descriptions of the runs that did not succeed, such as "Run 12; ", so a failure
    // names the reports concerned.
    std::string failed;
    char description[256] = {};
    q.Initialize();
    q.BindCol(description, sizeof description);
    q.Execute("SELECT Description FROM ReportScheduled WHERE LastResultCode<>1");
    while (q.Fetch() == 0) failed += std::string(description) + "; ";
    EXPECT_EQ(failed, "");
}

TEST_P(ScheduledRun, ResultIsKeptAlertedAndMailedAsTheScheduleAsks) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(w->db.Folder()) / "reports";
    fs::create_directories(folder);
    // An ordinary file whose path one case uses as the report folder. It stays in the folder to
    // the end, so the file counts after the loop include it.
    const fs::path notAFolder = folder / "plain.txt";
    std::ofstream(notAFolder) << "x";
    // Ticket box names are the rows of a distribution report; this one is text of every kind.
    const std::string box = "Отдел “€” «продаж»";
    w->Exec({("UPDATE TicketBoxes SET Name='" + box + "' WHERE TicketBoxID=7").c_str()});
    const int schedule = SaveDailySchedule(
        4, 1, "Boxes “daily” &lt;b&gt;",
        "<TsTargetID>-1</TsTargetID><Flag1>1</Flag1><SendAlertToOwner>1</SendAlertToOwner>"
        "<SendResultToEmail>1</SendResultToEmail><IncludeResultFile>1</IncludeResultFile>"
        "<SaveResultToFile>1</SaveResultToFile><ResultEmailTo>boss@desk.test</ResultEmailTo>");
    ASSERT_GT(schedule, 0);
    time_t now = NextRun(schedule) + 60;
    CEngineScheduler scheduler([&now] { return now; });

    // Keeping the file and mailing the result are varied separately. The first case also has a
    // trailing separator on the folder and blanks around the addresses: only the outer blanks are
    // to go. In the last, a line break among the recipients stops the mail but not the kept file.
    const struct {
        const char* name;
        std::string reportPath;
        std::string mailTo;
        bool kept;
        const char* mailedTo;  // none: no mail
    } cases[] = {
        {"all on", folder.string() + "\\", " boss@desk.test, team@desk.test ", true,
         "boss@desk.test, team@desk.test"},
        {"folder not configured", "", "boss@desk.test", false, "boss@desk.test"},
        {"folder is a file", notAFolder.string(), "boss@desk.test", false, "boss@desk.test"},
        {"recipient breaks a line", folder.string(), "boss@desk.test\r\nBcc: all@x.test", true,
         nullptr},
    };
    int firstKept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", c.reportPath.c_str());
        // Written straight to the table, so the scheduler meets the recipients exactly as given
        // here, blanks and line breaks included.
        w->db.Exec(("UPDATE ReportScheduled SET ResultEmailTo='" + c.mailTo + "'").c_str());
        // Notices pile up across runs; clearing them makes the mails counted below those of this
        // run alone.
        ClearLocalEngineNotices();
        ASSERT_EQ(scheduler.RunDue(w->db.Query(), *w->engine).reportsRun,
                  std::vector<int>{schedule});
        // Moves the clock a day on, past the next daily run, so the following case finds the
        // schedule due again.
        now += 86400;
        const int result = w->Count("SELECT MAX(ReportResultID) FROM ReportResults");
        // The run counts as a success in every case: a folder that cannot be used or a mail that
        // is not sent does not turn the result into a failure.
        EXPECT_EQ(w->Count("SELECT ResultCode FROM ReportResults WHERE ReportResultID=" +
                           std::to_string(result)),
                  1);

        // The owner's alert names the result; its view links to it.
        const int alert = w->Count(
            "SELECT AlertMsgID FROM AlertMsgs WHERE AlertEventID=11 AND AgentID=1 AND TicketID=" +
            std::to_string(result));
        // For alert event 11 the TicketID column holds the report result's id, which is how the
        // query above finds this run's alert.
        ASSERT_GT(alert, 0);
        ASSERT_EQ(Run<CAlert>("/viewalert.orv", "ID=" + std::to_string(alert)), "");
        EXPECT_NE(w->Xml().find("ViewReportDetails(" + std::to_string(result) + ")"),
                  std::string::npos)
            << w->Xml();
        // The description as typed: its "<b>" is text of the HTML body, not markup.
        EXPECT_NE(w->Xml().find("Boxes “daily” &lt;b&gt;\" ran on"), std::string::npos) << w->Xml();

        // The kept file is the result's download, byte for byte.
        char file[256] = {};
        CODBCQuery& q = w->db.Query();
        q.Initialize();
        q.BindCol(file, sizeof file);
        q.Execute(
            ("SELECT ResultFile FROM ReportResults WHERE ReportResultID=" + std::to_string(result))
                .c_str());
        q.Fetch();
        q.Initialize();
        // ResultFile stores the bare file name, so the folder is put in front. When nothing was
        // kept the name is empty and this path is not used.
        const fs::path kept = folder / file;
        EXPECT_EQ(*file != '\0', c.kept) << file;
        if (c.kept) {
            if (!firstKept) firstKept = result;
            std::ifstream in(kept, std::ios::binary);
            const std::string saved((std::istreambuf_iterator<char>(in)), {});
            PageEntry_t entry;
            ASSERT_EQ(SchedulePagesTest::Run<CViewResults>(
                          "/viewreportdetails.orv",
                          "ID=" + std::to_string(result) + "&Action=download", entry),
                      "");
            std::ifstream download(entry.path, std::ios::binary);
            EXPECT_EQ(saved, std::string((std::istreambuf_iterator<char>(download)), {}));
            // The download is a separate copy. Were it the kept file itself, removing it here
            // would break the count of files after the loop.
            fs::remove(entry.path);
            EXPECT_NE(saved.find("\"" + box + "\",\"0\""), std::string::npos) << saved;
        }

        std::vector<EngineNotice> mails;
        for (const EngineNotice& notice : LocalEngineNotices())
            if (notice.what == "resultmail") mails.push_back(notice);
        // Fatal on purpose, because `mails[0]` is read next.
        ASSERT_EQ(mails.size(), c.mailedTo ? 1u : 0u);
        if (c.mailedTo) {
            EXPECT_EQ(mails[0].address, c.mailedTo);
            EXPECT_EQ(mails[0].objectId, result);
            EXPECT_EQ(mails[0].attachment, c.kept ? kept.string() : "");
            // With no kept file `file` is empty, so the search is for "Attached: " alone and the
            // mail must not contain it at all.
            EXPECT_EQ(mails[0].text.find(std::string("Attached: ") + file) != std::string::npos,
                      c.kept)
                << mails[0].text;
        }
    }
    // Only the files of the runs that kept one are in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 3);

    // Deleting a result deletes its file.
    ASSERT_EQ(Run<CViewResults>("/viewresults.orv", "POSTXML=1",
                                "<SELECTID>" + std::to_string(firstKept) + "</SELECTID>"),
              "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults WHERE ReportResultID=" +
                       std::to_string(firstKept)),
              0);
    // Of the three entries, plain.txt and the files of the first and last cases, the first case's
    // file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
}

// A stored result shows in the order its rows were stored, also where the database keeps a row
// elsewhere once it was changed (PostgreSQL writes the new version of a row after the others).
TEST_P(ScheduledRun, StoredRowsShowInStoredOrder) {
    const int schedule = SaveDailySchedule(
        1, 1, "Ordered",
        "<TbTargetID>-1</TbTargetID><SendAlertToOwner>0</SendAlertToOwner>"
        "<SendResultToEmail>0</SendResultToEmail><IncludeResultFile>0</IncludeResultFile>"
        "<SaveResultToFile>0</SaveResultToFile><ResultEmailTo></ResultEmailTo>");
    ASSERT_GT(schedule, 0);
    // The result is inserted by hand, without a scheduler run, so the test decides the order in
    // which its rows are stored.
    w->db.Exec(("INSERT INTO ReportResults (ScheduledReportID,ResultCode,ResultFile,DateRan,"
                "DateFrom,DateTo) VALUES (" +
                std::to_string(schedule) +
                ",1,'','2014-04-01 06:00:00','2014-03-01 00:00:00','2014-03-31 23:59:59')")
                   .c_str());
    const std::string result =
        std::to_string(w->Count("SELECT MAX(ReportResultID) FROM ReportResults"));
    for (const char* name : {"first", "second", "third"})
        w->db.Exec(("INSERT INTO ReportResultRows (ReportResultID,Col1,Col2,Col3,Col4,Col5,Col6,"
                    "Col7,Col8,Col9,Col10,Col11,Col12,Col13) VALUES (" +
                    result + ",'" + name + "','1',1,1,1,1,1,1,1,1,1,1,1)")
                       .c_str());
    // Moved away and back: its index entry and its row are now the newest.
    w->db.Exec("UPDATE ReportResultRows SET ReportResultID=0 WHERE Col1='first'");
    w->db.Exec(
        ("UPDATE ReportResultRows SET ReportResultID=" + result + " WHERE Col1='first'").c_str());

    ASSERT_EQ(Run<CViewResults>("/viewreportdetails.orv", "ID=" + result), "");
    const std::string xml = w->Xml();
    const size_t first = xml.find(">first<"), second = xml.find(">second<"),
                 third = xml.find(">third<");
    // Checking `third` alone is enough: npos is the largest size_t, so a missing "first" or
    // "second" fails the comparisons below.
    ASSERT_NE(third, std::string::npos) << xml;
    EXPECT_LT(first, second) << xml;
    EXPECT_LT(second, third) << xml;
}

INSTANTIATE_TEST_SUITE_P(Db, ScheduledRun,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             // Becomes the suffix of each test's name, for which googletest takes
                             // only letters, digits and underscores.
                             return info.param == CTestDb::Kind::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
