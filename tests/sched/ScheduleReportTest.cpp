// The schedule pages: next-run computation, the form's save path with its checks, ownership of
// schedules, delete with the stored results and their files, and the lists.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "domain/AccessLevels.h"
#include "foundation/Registry.h"
#include "pages/framework/AccessCache.h"
#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.h"
#include "runtime/PageMap.h"
#include "runtime/XSLTranslator.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

namespace {

// Tests the schedule pages at two levels. The next-run test fills a page's row by hand and calls
// the date computation with a fixed clock, built here with seconds left at zero, so it needs no
// database. The other tests send requests through a fixture that seeds a database, signs in an
// agent and then checks the failure text, the stored rows, the page XML and the files on disk.
// Schedules and results are mostly written by SQL, past the page's own checks, so that a test can
// start from a state of its choice. Each test must sign in with As before its first request.
TIMESTAMP_STRUCT At(int y, int mo, int d, int h, int mi) {
    TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(y);
    t.month = static_cast<SQLUSMALLINT>(mo);
    t.day = static_cast<SQLUSMALLINT>(d);
    t.hour = static_cast<SQLUSMALLINT>(h);
    t.minute = static_cast<SQLUSMALLINT>(mi);
    return t;
}

// One row of the table below. The meaning of runOn hangs on freq: for weekly schedules (1) it is
// the weekday, with Monday as 1 and Wednesday as 3; for monthly (2) and yearly ones it picks the
// first day (0) or the last (1). Daily schedules (0) use days instead.
struct NextRunCase {
    const char* name;
    int freq, runOn;
    const char* days;  // Sun..Sat as '1'/'0' for a daily schedule
    int hour, minute;
    TIMESTAMP_STRUCT now;
    // The expected date only; the expected time is the hour and minute given above.
    int y, mo, d;
};

TEST(ScheduleNextRun, FollowsFrequencyAndWeekdays) {
    // March 12, 2014 is a Wednesday, which the weekday cases build on. Only the hour decides
    // whether today still counts: a run at 9:30 saved at 9:10 goes to the next day, while one at
    // 9:00 saved at 8:59 stays on the same day. With no weekday chosen, the run falls a full week
    // later. Both 3 and 7 are handled as yearly.
    const NextRunCase cases[] = {
        {"daily Mon+Fri, saved Wed", 0, 0, "0100010", 9, 0, At(2014, 3, 12, 14, 20), 2014, 3, 14},
        {"daily Mon+Fri, Fri before hour", 0, 0, "0100010", 9, 0, At(2014, 3, 14, 8, 59), 2014, 3,
         14},
        {"daily Mon+Fri, Fri after", 0, 0, "0100010", 9, 0, At(2014, 3, 14, 9, 5), 2014, 3, 17},
        {"daily, same hour goes on", 0, 0, "1111111", 9, 30, At(2014, 3, 12, 9, 10), 2014, 3, 13},
        {"daily, no weekday", 0, 0, "0000000", 9, 0, At(2014, 3, 12, 8, 0), 2014, 3, 19},
        {"daily across month end", 0, 0, "0100000", 9, 0, At(2014, 3, 28, 8, 0), 2014, 3, 31},
        {"weekly Wed, after hour", 1, 3, "", 9, 0, At(2014, 3, 12, 10, 0), 2014, 3, 19},
        {"weekly Wed, before hour", 1, 3, "", 9, 0, At(2014, 3, 12, 8, 0), 2014, 3, 12},
        {"weekly Wed, saved Tue", 1, 3, "", 9, 0, At(2014, 3, 11, 8, 0), 2014, 3, 12},
        {"weekly Mon, saved Sat", 1, 1, "", 9, 0, At(2014, 12, 27, 8, 0), 2014, 12, 29},
        {"monthly first", 2, 0, "", 9, 0, At(2014, 3, 12, 8, 0), 2014, 4, 1},
        {"monthly first, December", 2, 0, "", 9, 0, At(2013, 12, 31, 8, 0), 2014, 1, 1},
        {"monthly last, leap February", 2, 1, "", 9, 0, At(2016, 2, 10, 8, 0), 2016, 2, 28},
        {"yearly first", 3, 0, "", 9, 0, At(2014, 3, 12, 8, 0), 2015, 1, 1},
        {"yearly last", 7, 1, "", 9, 0, At(2014, 3, 12, 8, 0), 2014, 12, 31},
    };
    for (const NextRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No request is needed, because the computation is driven by the row and the time passed
        // in. A new page per case keeps one case's weekdays out of the next.
        CScheduleReport page(nullptr);
        CScheduleReport::Schedule_t& r = page.m_row;
        r.runFreq = c.freq;
        r.runOn = c.runOn;
        // The order must match the days string, Sunday first: "0100010" sets Monday and Friday.
        bool* days[] = {&r.runSun,  &r.runMon, &r.runTue, &r.runWed,
                        &r.runThur, &r.runFri, &r.runSat};
        // An empty string leaves the flags as they are, for the schedules that don't use them. The
        // string may have at most seven characters, the size of the array.
        for (int i = 0; c.days[i] != '\0'; ++i) *days[i] = c.days[i] == '1';
        r.runAtHour = c.hour;
        r.runAtMin = c.minute;
        page.ComputeNextRun(c.now);
        // Checked with ASSERT because the next line dereferences the optional.
        ASSERT_TRUE(r.nextRunTime.has_value());
        const TIMESTAMP_STRUCT& n = *r.nextRunTime;
        EXPECT_EQ(n.year, c.y);
        EXPECT_EQ(n.month, c.mo);
        EXPECT_EQ(n.day, c.d);
        EXPECT_EQ(n.hour, c.hour);
        EXPECT_EQ(n.minute, c.minute);
        EXPECT_EQ(n.second, 0);
    }
}

// Has its own SetUp because the access tests need agents with chosen rights and just two known
// standard reports. Nobody is signed in by it.
class SchedulePages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    // A skip returns early, with w and m_dir still unset; TearDown runs all the same and has to
    // cope with that.
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        // A failing statement is turned into a test failure that carries the database's message.
        // FAIL also leaves SetUp, so the folder below is not created then.
        try {
            SeedPeople(*w);
            // Every agent may change his own schedules; standard report 1 is schedulable.
            // The built-in standard reports give way to two of the test's own.
            w->Exec({
                "DELETE FROM ReportStandard",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(2,0,3,8)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(3,0,3,8)",
                // Dana may view Sales; Eli may not.
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(2,0,2,107)",
                "INSERT INTO ReportStandard (StandardReportID,Description,IsEnabled,CanSchedule,"
                "ReportTypeID,ReportObjectID) VALUES (1,'Inbound by box',1,1,1,1)",
                "INSERT INTO ReportStandard (StandardReportID,Description,IsEnabled,CanSchedule,"
                "ReportTypeID,ReportObjectID) VALUES (2,'Hidden',1,0,4,3)",
            });
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        // The process id separates test programs running at the same time, and the fixture's
        // address separates fixtures within one process.
        m_dir = std::filesystem::temp_directory_path() /
                ("orv-sched-" + std::to_string(::getpid()) + "-" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        // m_dir is empty if SetUp stopped early. Otherwise the folder goes with whatever result
        // files the test left in it.
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    // Serves the form and both schedule lists, which share one page class; the path tells it which
    // one is wanted. Returns "" or the failure text.
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        w->Begin(path, query, form);
        PageEntry_t entry;
        const std::string failure = ServePage<CScheduleReport>(w->request, entry);
        // A failed request leaves the title of the last successful one in place, so m_title is
        // only worth reading after a success.
        if (failure.empty()) m_title = entry.title;
        return failure;
    }

    // Runs a stored-results page; "" or the failure. m_csv gets the download's text.
    std::string RunView(const std::string& path, const std::string& query,
                        const std::string& form = "") {
        w->Begin(path, query, form);
        // The page is built here rather than through ServePage because m_csvMode has to be read
        // from it after the run.
        CViewResults page(&w->request);
        PageEntry_t entry;
        // Has to come before Run, which works on the same entry.
        ApplyPageTableRow(w->request, entry);
        // Cleared before the run, so that after a failure or an ordinary page the text of an
        // earlier download can't be mistaken for a new one.
        m_csv.clear();
        try {
            page.Run(entry);
        } catch (...) {
            return DescribeCurrentException();
        }
        m_title = entry.title;
        // Only a download leaves a file at entry.path. Binary mode keeps the \r\n line ends that
        // the tests compare.
        if (page.m_csvMode) {
            std::ifstream in(entry.path, std::ios::binary);
            m_csv.assign(std::istreambuf_iterator<char>(in), {});
            std::filesystem::remove(entry.path);
        }
        return "";
    }

    // The page document as the runtime renders it.
    std::string Render(const char* sheet) {
        // Works on a copy, so the XML that the tests compare with the golden files doesn't contain
        // the block added here. It renders the latest request, so it must be called before the
        // next one.
        std::string xml = w->Xml();
        // 6 is the length of "<root>", which makes DOCUMENT the first child of the root element.
        xml.insert(xml.find("<root>") + 6, "<DOCUMENT><TITLE>T</TITLE><URLPARAMETERS/></DOCUMENT>");
        CXSLTranslator xsl;
        EXPECT_EQ(xsl.Create(), 0);
        std::string html;
        const std::string path = std::string(ORV_SOURCE_DIR) + "/web/" + sheet;
        try {
            xsl.Translate(xml, path.c_str(), html);
        } catch (...) {
            // FAIL can't be used here, as it returns without a value and this method returns a
            // string. After an error the caller goes on with whatever html holds.
            ADD_FAILURE() << DescribeCurrentException();
        }
        return html;
    }

    // A complete insert form for report 1, weekly at 12:30 PM, with agent 3 as the owner. Other
    // tests cut off its first 22 characters to build update forms, and replace or erase fields by
    // their exact text, so the leading action, the owner, the hour and the AM/PM field can't be
    // changed here alone.
    static std::string Form(const char* description, const char* extra = "") {
        return std::string("<Action>insert</Action><Description>") + description +
               "</Description><IsEnabled>1</IsEnabled><OwnerID>3</OwnerID><ReportID>1</ReportID>"
               "<TbTargetID>7</TbTargetID><AgentsTargetID>2</AgentsTargetID><Flag1>1</Flag1>"
               "<RunFreq>1</RunFreq><RunOn>2</RunOn><RunAtAmPm>PM</RunAtAmPm>"
               "<RunAtHour>12</RunAtHour><RunAtMin>30</RunAtMin><SumPeriod>1</SumPeriod>"
               "<MaxResults>100</MaxResults><SendAlertToOwner>1</SendAlertToOwner>"
               "<SendResultToEmail>0</SendResultToEmail><IncludeResultFile>0</IncludeResultFile>"
               "<SaveResultToFile>1</SaveResultToFile><ResultEmailTo>a@b.c</ResultEmailTo>" +
               extra;
    }

    // Writes a weekly schedule of report 1 at 9:00, with the owner also as creator and last
    // editor. The description goes into the SQL as it is, so it must not contain a single quote.
    void AddSchedule(int id, int owner, const char* description) {
        const std::string sql =
            "INSERT INTO ReportScheduled (ScheduledReportID,Description,ReportID,IsCustom,"
            "IsEnabled,OwnerID,CreatedBy,EditedBy,LastResultCode,RunFreq,RunOn,RunAtHour,"
            "RunAtMin,TargetID) VALUES (" +
            std::to_string(id) + ",'" + description + "',1,0,1," + std::to_string(owner) + "," +
            std::to_string(owner) + "," + std::to_string(owner) + ",2,1,1,9,0,-1)";
        w->db.Exec(sql.c_str());
    }
    // Creates the three things that a delete has to remove together: the result, one data row and
    // the file. The page finds the file only if the test has also pointed SetReportPath at m_dir.
    void AddResult(int id, int schedule, const char* file) {
        std::string sql =
            "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode,ResultFile) "
            "VALUES (" +
            std::to_string(id) + "," + std::to_string(schedule) + ",1,'" + file + "')";
        w->db.Exec(sql.c_str());
        sql = "INSERT INTO ReportResultRows (ReportResultID,Col1,Col3) VALUES (" +
              std::to_string(id) + ",'x',1)";
        w->db.Exec(sql.c_str());
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(m_dir / file) << "data";
    }
    // The pages read the folder from the registry, outside the test's database. Tests that delete
    // therefore set it themselves and don't count on an earlier value.
    void SetReportPath(const std::string& path) {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ReportPath", path.c_str());
    }

    std::unique_ptr<PageWorld> w;
    // Stays empty until SetUp has got through the seeding.
    std::filesystem::path m_dir;
    std::string m_title;
    // Text of the last download; empty after any other request made through RunView.
    std::string m_csv;
};

TEST_P(SchedulePages, InsertStoresFormWithOwnHourAndTarget) {
    // Dana's right on object 107 was granted in SetUp. Eli has no such row there, which is what
    // sets the refusal further down apart from this save.
    w->As(2, false, "dana");
    ASSERT_EQ(Run("/schedulereport.orv", "POSTXML=1", Form("Weekly boxes")), "");
    ASSERT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled"), 1);
    // 12 PM stays 12; the posted owner is ignored for an agent who is no administrator; only
    // the ticket-box target of an inbound-by-box report is read, and no switch.
    EXPECT_EQ(w->Count("SELECT RunAtHour FROM ReportScheduled"), 12);
    // The form names agent 3 as the owner, yet the schedule goes to agent 2, who is signed in.
    EXPECT_EQ(w->Count("SELECT OwnerID FROM ReportScheduled"), 2);
    EXPECT_EQ(w->Count("SELECT CreatedBy FROM ReportScheduled"), 2);
    // The form posts 7 as the ticket box and 2 as the agent, so the number shows which field was
    // used.
    EXPECT_EQ(w->Count("SELECT TargetID FROM ReportScheduled"), 7);
    // The form posts 1; the stored 0 shows that a switch the report doesn't use is dropped.
    EXPECT_EQ(w->Count("SELECT Flag1 FROM ReportScheduled"), 0);
    EXPECT_EQ(w->Count("SELECT RunOn FROM ReportScheduled"), 2);
    // Only its presence is checked, since the date depends on the clock at the time of the save.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled WHERE NextRunTime IS NOT NULL"), 1);

    // A ticket box the agent may not view is refused, as the report page refuses it.
    w->As(3, false, "eli");
    EXPECT_NE(Run("/schedulereport.orv", "POSTXML=1", Form("Not mine")).find("ORV 1283"),
              std::string::npos);
    // Still the one row from before: the refused save has left nothing behind.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled"), 1);

    // An administrator may file a schedule for another agent.
    w->As(1, true, "Administrator");
    // The same form with the same posted owner, which now counts because an administrator sends
    // it.
    ASSERT_EQ(Run("/schedulereport.orv", "POSTXML=1", Form("For Eli")), "");
    EXPECT_EQ(w->Count("SELECT OwnerID FROM ReportScheduled WHERE Description='For Eli'"), 3);
}

TEST_P(SchedulePages, SaveChecksDescriptionHourAndFields) {
    w->As(2, false, "dana");
    // Takes the name that the duplicate case runs into. It is also the row that the update cases
    // change.
    AddSchedule(5, 2, "Taken");
    // The name check has to leave out the schedule being saved: an insert named "Taken" fails with
    // 1540, while an update of schedule 5 under that same name passes. An update must also say
    // which schedule it means, or it fails with 771.
    const struct {
        const char* name;
        std::string form;
        const char* error;  // part of the failure text, "" for success
    } cases[] = {
        {"duplicate on insert", Form("Taken"), "1540"},
        {"empty description", Form(""), "1541"},
        {"missing field", "<Action>insert</Action><Description>X</Description>", "1537"},
        {"update keeps own name", "<Action>update</Action><ID>5</ID>" + Form("Taken").substr(22),
         ""},
        {"update without id", "<Action>update</Action>" + Form("Other").substr(22), "771"},
    };
    // The cases run in order on one database. Only an update succeeds among them, so the number of
    // schedules stays at one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = Run("/schedulereport.orv", "POSTXML=1", c.form);
        if (*c.error == '\0')
            EXPECT_EQ(result, "");
        else
            EXPECT_NE(result.find(c.error), std::string::npos) << result;
    }
    // Neither the refused inserts nor the update may have added a row.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled"), 1);
    EXPECT_EQ(w->Count("SELECT EditedBy FROM ReportScheduled WHERE ScheduledReportID=5"), 2);

    // 12 AM is stored as 0, 1 PM as 13.
    for (auto [ampm, hour, stored] : {std::tuple{"AM", 12, 0}, {"PM", 1, 13}, {"AM", 7, 7}}) {
        std::string form = "<Action>update</Action><ID>5</ID>" + Form("Taken").substr(22);
        // 13 is the length of the text replaced, tag plus two characters, both here and for the
        // hour below. For "PM" and 1 the form ends up with <RunAtHour>1, which is stored as 1 + 12
        // = 13.
        form.replace(form.find("<RunAtAmPm>PM"), 13, std::string("<RunAtAmPm>") + ampm);
        form.replace(form.find("<RunAtHour>12"), 13, "<RunAtHour>" + std::to_string(hour));
        ASSERT_EQ(Run("/schedulereport.orv", "POSTXML=1", form), "");
        EXPECT_EQ(w->Count("SELECT RunAtHour FROM ReportScheduled"), stored) << ampm << hour;
    }
}

TEST_P(SchedulePages, OnlyOwnerOrAdministratorChangesASchedule) {
    AddSchedule(5, 3, "Eli schedule");
    AddResult(50, 5, "r50.csv");
    // With the folder in place, the refused delete below can't be put down to a missing report
    // path.
    SetReportPath(m_dir.string());
    w->As(2, false, "dana");
    // A new description, so that a save that got through would show in the count by name further
    // down.
    const std::string update = "<Action>update</Action><ID>5</ID>" + Form("Mine now").substr(22);
    // The four requests cover each way in: saving, opening the form, deleting, and the list of all
    // schedules. Each must be refused with 1283.
    EXPECT_NE(Run("/schedulereport.orv", "POSTXML=1", update).find("1283"), std::string::npos);
    EXPECT_NE(Run("/schedulereport.orv", "ID=5").find("1283"), std::string::npos);
    EXPECT_NE(
        Run("/scheduledreports.orv", "POSTXML=1", "<Action>delete</Action><ID>5</ID>").find("1283"),
        std::string::npos);
    EXPECT_NE(Run("/scheduledadminreports.orv", "").find("1283"), std::string::npos);
    // Found under its old name, the schedule was neither renamed nor deleted, and its result is
    // still there too.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled WHERE Description='Eli schedule'"), 1);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults"), 1);

    // Agents without change rights get nothing at all.
    w->Exec({"UPDATE AccessControl SET AccessLevel=2 WHERE AgentID=3 AND ObjectID=8"});
    // The level was changed by SQL, past the shared access object. Without this call, rights held
    // there from earlier requests could still be applied to Eli.
    domain::CAccessLevels::Instance().Clear();
    w->As(3, false, "eli");
    EXPECT_NE(Run("/scheduledreports.orv", "").find("1283"), std::string::npos);

    // An administrator's save of a form without the owner field keeps the owner.
    w->As(1, true, "Administrator");
    std::string noOwner = update;
    // 20 is the length of the whole owner element. What remains is a form that says nothing about
    // the owner.
    noOwner.erase(noOwner.find("<OwnerID>3</OwnerID>"), 20);
    EXPECT_EQ(Run("/schedulereport.orv", "POSTXML=1", noOwner), "");
    // The owner is still agent 3 and not agent 1, who saved the form.
    EXPECT_EQ(w->Count("SELECT OwnerID FROM ReportScheduled WHERE ScheduledReportID=5"), 3);
}

TEST_P(SchedulePages, DeleteRemovesResultsRowsAndFiles) {
    AddSchedule(5, 2, "Mine");
    // A second schedule of the same agent, with a result of its own, shows that the delete keeps
    // to the one schedule chosen.
    AddSchedule(6, 2, "Other");
    AddResult(50, 5, "r50.csv");
    AddResult(51, 5, "r51.csv");
    AddResult(60, 6, "r60.csv");
    w->As(2, false, "dana");

    // Without a report folder nothing is deleted.
    SetReportPath("");
    EXPECT_NE(Run("/scheduledreports.orv", "POSTXML=1", "<Action>delete</Action><ID>5</ID>"), "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults"), 3);

    // Trailing backslashes of the folder are dropped; the first of "selectId" counts, but a
    // damaged list is refused whole, even where its first id is sound.
    SetReportPath(m_dir.string() + "\\\\");
    // 5 is a valid id, but "x" spoils the list, so the request fails with 771 and both schedules
    // remain.
    EXPECT_NE(
        Run("/scheduledreports.orv", "POSTXML=1", "<Action>delete</Action><selectId>5,x</selectId>")
            .find("771"),
        std::string::npos);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled"), 2);
    // Both ids are well formed here, yet only schedule 5 is deleted; 6 must survive with its
    // result, row and file.
    ASSERT_EQ(Run("/scheduledreports.orv", "POSTXML=1",
                  "<Action>delete</Action><selectId>5,6</selectId>"),
              "");
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportScheduled"), 1);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults"), 1);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResultRows"), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "r50.csv"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "r51.csv"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "r60.csv"));
    // After a delete the same request goes on to show the list, which now holds the remaining
    // schedule.
    EXPECT_EQ(m_title, "My Scheduled Reports");
    EXPECT_NE(w->Xml().find("Description=\"Other\""), std::string::npos);

    // With neither an ID nor a selectId there is nothing to delete, and the request fails instead
    // of passing silently.
    EXPECT_NE(Run("/scheduledreports.orv", "POSTXML=1", "<Action>delete</Action>").find("771"),
              std::string::npos);
}

TEST_P(SchedulePages, ListsAndForm) {
    // The angle brackets show whether a description is escaped in the XML.
    AddSchedule(5, 2, "Dana <daily>");
    AddSchedule(6, 3, "Eli schedule");
    w->As(2, false, "dana");
    ASSERT_EQ(Run("/scheduledreports.orv", ""), "");
    // AddSchedule sets no DateCreated, so the test doesn't control that value and names the field
    // to ExpectGolden.
    ExpectGolden(w->Xml(), "sched/scheduledreports-own", {"DateCreated"});

    w->As(1, true, "Administrator");
    ASSERT_EQ(Run("/scheduledadminreports.orv", ""), "");
    EXPECT_EQ(m_title, "All Scheduled Reports");
    ExpectGolden(w->Xml(), "sched/scheduledadminreports-all", {"DateCreated"});

    w->As(2, false, "dana");
    // ISADMIN=1 comes here from an agent who is no administrator. The form still opens, and the
    // golden file pins down what it shows her.
    ASSERT_EQ(Run("/schedulereport.orv", "ID=0&ISADMIN=1"), "");
    EXPECT_EQ(m_title, "New Scheduled Report");
    ExpectGolden(w->Xml(), "sched/schedulereport-new");
    ASSERT_EQ(Run("/schedulereport.orv", "ID=5"), "");
    EXPECT_EQ(m_title, "Edit Scheduled Report");
    // "Insert" in another case is no save: it shows the form and so needs "ID".
    EXPECT_NE(Run("/schedulereport.orv", "", "<Action>Insert</Action>").find("1536"),
              std::string::npos);
}

TEST_P(SchedulePages, StoredResultAsPageAndCsv) {
    // Inbound messages by ticket box over all boxes, per day, March 2014; a ticket-activity
    // result; and a result whose schedule is gone.
    w->Exec({
        "INSERT INTO ReportStandard (StandardReportID,Description,IsEnabled,CanSchedule,"
        "ReportTypeID,ReportObjectID) VALUES (3,'Activity',1,1,10,1)",
        "INSERT INTO ReportStandard (StandardReportID,Description,IsEnabled,CanSchedule,"
        "ReportTypeID,ReportObjectID) VALUES (4,'Resp',1,1,6,1)",
    });
    // The three schedules first point to report 1; the updates below move 6 and 7 to the reports
    // added above. Schedule 7 belongs to Eli, which the access checks at the end need.
    AddSchedule(5, 2, "Inbound");
    AddSchedule(6, 2, "Activity");
    AddSchedule(7, 3, "Eli resp");
    w->db.Exec("UPDATE ReportScheduled SET ReportID=3 WHERE ScheduledReportID=6");
    w->db.Exec("UPDATE ReportScheduled SET ReportID=4,TargetID=7 WHERE ScheduledReportID=7");
    // A SumPeriod of 1 sums per day, which gives the CSV its "Date" column.
    w->db.Exec("UPDATE ReportScheduled SET SumPeriod=1 WHERE ScheduledReportID=5");
    w->db.Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode,ResultFile,"
        "DateRan,DateFrom,DateTo) VALUES (50,5,2,'a.csv','2014-04-01 06:00:00',"
        "'2014-03-01 00:00:00','2014-03-31 00:00:00')");
    w->db.Exec("INSERT INTO ReportResultRows (ReportResultID,Col1,Col3) VALUES (50,'3/1/2014',4)");
    w->db.Exec("INSERT INTO ReportResultRows (ReportResultID,Col1,Col3) VALUES (50,'3/2/\"x\"',7)");
    // A second result of schedule 5 without rows, dates or file, so the list also has to cope with
    // missing values.
    w->db.Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode) VALUES "
        "(51,5,1)");
    w->db.Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode) VALUES "
        "(60,6,1)");
    // The 99 in Col4 is a marker: the activity report must leave that column out, so its line runs
    // from Col3 straight to Col5.
    w->db.Exec(
        "INSERT INTO ReportResultRows (ReportResultID,Col1,Col3,Col4,Col5,Col6,Col7,Col8,"
        "Col9,Col10,Col11,Col12,Col13) VALUES (60,'Sales',1,99,2,3,4,5,6,7,8,9,10)");
    w->db.Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode) VALUES "
        "(70,7,1)");
    // Three decimals, to show the rounding: 3.456 is displayed as 3.46.
    w->db.Exec("INSERT INTO ReportResultRows (ReportResultID,Col1,Col2) VALUES (70,'d','3.456')");
    // No schedule 99 exists, so this result has no owner to compare with the agent signed in.
    w->db.Exec(
        "INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode) VALUES "
        "(80,99,1)");

    w->As(2, false, "dana");
    ASSERT_EQ(RunView("/viewresults.orv", "ID=5"), "");
    ExpectGolden(w->Xml(), "sched/viewresults-list");
    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=50"), "");
    ExpectGolden(w->Xml(), "sched/viewreportdetails-inbound");
    // A search that may only match at position 0, which makes it a test for the start of the
    // title.
    EXPECT_EQ(m_title.rfind("Inbound :: ", 0), 0u) << m_title;
    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=50&Action=download"), "");
    // A quote in a stored label is doubled, as in every CSV field.
    EXPECT_EQ(m_csv,
              "Date, Number of Messages\r\n\"3/1/2014\",\"4\"\r\n\"3/2/\"\"x\"\"\",\"7\"\r\n");
    // The list has no download: the request succeeds as an ordinary page, and m_csv stays empty.
    ASSERT_EQ(RunView("/viewresults.orv", "ID=5&Action=download"), "");
    EXPECT_EQ(m_csv, "");

    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=60&Action=download"), "");
    EXPECT_NE(
        m_csv.find("\"Sales\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"\r\n"),
        std::string::npos)
        << m_csv;

    // Other agents' results, and results without a schedule, are for administrators only.
    for (const char* id : {"ID=70", "ID=80"})
        EXPECT_NE(RunView("/viewreportdetails.orv", id).find("1283"), std::string::npos) << id;
    // The list of results is guarded like the single result: schedule 7 is Eli's, so Dana gets
    // 1283.
    EXPECT_NE(RunView("/viewresults.orv", "ID=7").find("1283"), std::string::npos);
    EXPECT_NE(RunView("/viewresults.orv", "ID=0").find("Invalid Report ID!"), std::string::npos);

    w->As(1, true, "Administrator");
    // The result that was just refused to Dana opens for the administrator.
    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=70"), "");
    EXPECT_NE(w->Xml().find("<Cell>3.46</Cell>"), std::string::npos) << w->Xml();
    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=80"), "");
    // The result without a schedule opens too, but no row is shown.
    EXPECT_EQ(w->Xml().find("<Row"), std::string::npos);
}

TEST_P(SchedulePages, DeleteStoredResultsStopsAtInvalidId) {
    AddSchedule(5, 2, "Mine");
    AddSchedule(6, 3, "Eli schedule");
    // Results 12 and 13 share a schedule of Dana's; 14 hangs on Eli's.
    AddResult(12, 5, "r12.csv");
    AddResult(13, 5, "r13.csv");
    AddResult(14, 6, "r14.csv");
    SetReportPath(m_dir.string() + "\\");
    w->As(2, false, "dana");
    // The ids are handled one after another. 12 is deleted, 0 stops the request with an error, and
    // 13 is never reached. The deletion already made is not undone, so a failed request can still
    // have removed results.
    EXPECT_NE(RunView("/viewresults.orv", "POSTXML=1", "<SELECTID>12,0,13</SELECTID>")
                  .find("Invalid Result ID!"),
              std::string::npos);
    // The result, its row and its file must be gone together.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults WHERE ReportResultID=12"), 0);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResultRows WHERE ReportResultID=12"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "r12.csv"));
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults WHERE ReportResultID=13"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "r13.csv"));

    // Another agent's result stays.
    EXPECT_NE(RunView("/viewresults.orv", "POSTXML=1", "<SELECTID>14</SELECTID>").find("1283"),
              std::string::npos);
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM ReportResults WHERE ReportResultID=14"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "r14.csv"));
}

// Guards the names shared by the stylesheets and the page code. A field or link renamed on one
// side only would still render, but the next request would lack its value.
TEST_P(SchedulePages, StylesheetsRenderWhatThePagesRead) {
    AddSchedule(5, 2, "Dana <daily>");
    AddResult(50, 5, "r50.csv");
    w->As(1, true, "Administrator");
    ASSERT_EQ(Run("/schedulereport.orv", "ID=5&ISADMIN=1"), "");
    std::string html = Render("schedulereport.orv");
    // These are names of fields that the save reads from the posted form, in the exact spelling it
    // uses, such as "runsun" beside "RunFreq".
    for (const char* name : {"Description",
                             "IsEnabled",
                             "OwnerID",
                             "ReportID",
                             "TbTargetID",
                             "AgentsTargetID",
                             "TsTargetID",
                             "SrTargetID",
                             "Flag1",
                             "RunFreq",
                             "runsun",
                             "runthur",
                             "RunOn",
                             "RunAtHour",
                             "RunAtMin",
                             "RunAtAmPm",
                             "SumPeriod",
                             "MaxResults",
                             "SendAlertToOwner",
                             "ResultEmailTo",
                             "IncludeResultFile",
                             "SaveResultToFile"})
        EXPECT_NE(html.find(std::string("name=\"") + name + "\""), std::string::npos) << name;
    // The brackets of the description must be escaped inside the attribute too.
    EXPECT_NE(html.find("value=\"Dana &lt;daily&gt;\""), std::string::npos);

    ASSERT_EQ(Run("/scheduledadminreports.orv", ""), "");
    html = Render("scheduledadminreports.orv");
    // Both links must carry the id of the schedule, as the form and the list of results each look
    // it up by that.
    EXPECT_NE(html.find("schedulereport.orv?ID=5"), std::string::npos) << html;
    EXPECT_NE(html.find("viewresults.orv?ID=5"), std::string::npos);
    // The administrator's list shows the owner by name; the schedule itself stores only agent 2.
    EXPECT_NE(html.find("<td>Dana</td>"), std::string::npos);

    ASSERT_EQ(RunView("/viewresults.orv", "ID=5"), "");
    html = Render("viewresults.orv");
    EXPECT_NE(html.find("viewreportdetails.orv?ID=50"), std::string::npos) << html;
    // SELECTID is the field from which the page takes the results to delete, and its value must be
    // the id of the result.
    EXPECT_NE(html.find("name=\"SELECTID\" value=\"50\""), std::string::npos);

    ASSERT_EQ(RunView("/viewreportdetails.orv", "ID=50"), "");
    html = Render("viewreportdetails.orv");
    // The heading names the kind of report, not the description "Inbound by box" given in SetUp.
    EXPECT_NE(html.find("Inbound Messages by TicketBox"), std::string::npos) << html;
    EXPECT_NE(html.find("viewreportdetails.orv?ID=50&amp;Action=download"), std::string::npos);
}

// Runs each of the tests above once per database; SetUp skips the PostgreSQL runs where no such
// server is available.
INSTANTIATE_TEST_SUITE_P(Db, SchedulePages,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             return std::string(info.param == CTestDb::Kind::SQLite ? "SQLite"
                                                                                    : "PgSQL");
                         });

}  // namespace
