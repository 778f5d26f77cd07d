// Every built-in standard report can be scheduled through the schedule form, and a stored result
// of each, as the engine leaves it, opens as a report page and as a CSV download.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pages/reports/ScheduleReport.h"
#include "pages/reports/ViewResults.h"
#include "runtime/PageMap.h"
#include "tests/sched/SchedulePagesTest.h"

namespace {

// Runs over the standard reports marked as schedulable in the database, so a report added to the
// tables is covered without new test code. Standards reads the list; the test then takes each
// report through the whole chain: posting the schedule form, finding the new schedule's id,
// writing one result and its row by SQL, and opening that result as a list entry, a page and a
// CSV. The three pages are linked only through the database, where the schedule id leads to the
// result id. Results are numbered by a counter in the test, which relies on ReportResults starting
// without those ids.
class EveryReport : public SchedulePagesTest {
protected:
    struct Standard {
        int id, type, object;
        std::string description;
    };
    // Reads the list into memory first, so that no fetch is under way when the pages later work on
    // the same database.
    std::vector<Standard> Standards() {
        std::vector<Standard> out;
        CODBCQuery& q = w->db.Query();
        q.Initialize(1, 0);
        // One record and one buffer serve as the target of every fetch. They are bound before
        // Execute and must stay alive until the loop ends.
        Standard s{};
        char description[256] = {};
        // The bindings follow the column order of the SELECT: id, description, type, object. A
        // column added to one must be added to the other at the same place.
        q.BindCol(s.id);
        q.BindCol(description, sizeof description);
        q.BindCol(s.type);
        q.BindCol(s.object);
        q.Execute(
            "SELECT StandardReportID,Description,ReportTypeID,ReportObjectID FROM ReportStandard "
            "WHERE CanSchedule=1 ORDER BY StandardReportID");
        // Fetch gives 0 for as long as there is a row. The text has to be copied out of the buffer
        // each time, because the next fetch overwrites it.
        while (q.Fetch() == 0) {
            s.description = description;
            out.push_back(s);
        }
        return out;
    }
};

TEST_P(EveryReport, ScheduledAndItsStoredResultOpened) {
    // The exact count also keeps the loops below from passing on an empty list.
    const std::vector<Standard> standards = Standards();
    // The nine report types of the stored results, each with its targets.
    ASSERT_EQ(standards.size(), 26u);
    PageEntry_t entry;
    // ID=0 asks for the form of a new schedule, which has to offer the reports. An empty string
    // from Run means success.
    ASSERT_EQ(Run<CScheduleReport>("/schedulereport.orv", "ID=0", entry), "");
    // The closing quote after the id matters: without it, the search for report 1 would also match
    // report 10. The description is expected in the attribute exactly as stored.
    for (const Standard& s : standards)
        EXPECT_NE(w->Xml().find("<Report ID=\"" + std::to_string(s.id) + "\" Description=\"" +
                                s.description + "\""),
                  std::string::npos)
            << s.description;

    // Gives each result its own id, 1 for the first report and 26 for the last.
    int result = 0;
    for (const Standard& s : standards) {
        SCOPED_TRACE(s.description);
        // The form posts every target field; the page keeps the one its report reads.
        const std::string form =
            "<Action>insert</Action><ID>0</ID><Description>" + s.description +
            "</Description><IsEnabled>1</IsEnabled><ReportID>" + std::to_string(s.id) +
            "</ReportID><TbTargetID>7</TbTargetID><AgentsTargetID>2</AgentsTargetID>"
            "<TcTargetID>1</TcTargetID><RrTargetID>-1</RrTargetID><MsTargetID>-1</MsTargetID>"
            "<SrTargetID>-1</SrTargetID><TsTargetID>2</TsTargetID><Flag1>1</Flag1>"
            "<RunFreq>0</RunFreq><runsun>1</runsun><runmon>1</runmon><runtue>1</runtue>"
            "<runwed>1</runwed><runthur>1</runthur><runfri>1</runfri><runsat>1</runsat>"
            "<RunAtAmPm>AM</RunAtAmPm><RunAtHour>6</RunAtHour><RunAtMin>0</RunAtMin>"
            "<SumPeriod>1</SumPeriod><MaxResults>250</MaxResults>"
            "<SendAlertToOwner>1</SendAlertToOwner><SendResultToEmail>0</SendResultToEmail>"
            "<IncludeResultFile>0</IncludeResultFile><SaveResultToFile>0</SaveResultToFile>"
            "<ResultEmailTo></ResultEmailTo>";
        // A failed save ends the whole test, since the steps below need the schedule it creates.
        ASSERT_EQ(Run<CScheduleReport>("/schedulereport.orv", "POSTXML=1", entry, form), "");
        // The new id is not handed back by the page, so the highest one is taken as the schedule
        // just inserted.
        const int schedule = w->Count("SELECT MAX(ScheduledReportID) FROM ReportScheduled");
        EXPECT_EQ(w->Count("SELECT ReportID FROM ReportScheduled WHERE ScheduledReportID=" +
                           std::to_string(schedule)),
                  s.id);
        // A type 4 report keeps its target in the column TicketStateID; 2 is what the form posted
        // as TsTargetID.
        if (s.type == 4)
            EXPECT_EQ(w->Count("SELECT TicketStateID FROM ReportScheduled WHERE "
                               "ScheduledReportID=" +
                               std::to_string(schedule)),
                      2);

        // One run's result as the engine stores it.
        ++result;
        // The dates are fixed because DateRan reappears in the page title below. ResultCode 1 is
        // what the list shows as "Success".
        w->db.Exec(("INSERT INTO ReportResults (ReportResultID,ScheduledReportID,ResultCode,"
                    "ResultFile,DateRan,DateFrom,DateTo) VALUES (" +
                    std::to_string(result) + "," + std::to_string(schedule) +
                    ",1,'','2014-04-01 06:00:00','2014-03-01 00:00:00','2014-03-31 23:59:59')")
                       .c_str());
        // Col2 holds 12.5 and Col3 holds 7, so the output tells which of the two a report took its
        // first value from. The quotes in Col1 test the escaping.
        w->db.Exec(("INSERT INTO ReportResultRows (ReportResultID,Col1,Col2,Col3,Col4,Col5,Col6,"
                    "Col7,Col8,Col9,Col10,Col11,Col12,Col13) VALUES (" +
                    std::to_string(result) + ",'Stored \"row\"','12.5',7,3,5,6,7,8,9,10,11,12,13)")
                       .c_str());

        // This page takes the id of the schedule, while the details page below takes the id of a
        // single result.
        ASSERT_EQ(Run<CViewResults>("/viewresults.orv", "ID=" + std::to_string(schedule), entry),
                  "");
        EXPECT_NE(
            w->Xml().find("<Result ID=\"" + std::to_string(result) + "\" ResultCode=\"Success\""),
            std::string::npos)
            << w->Xml();
        ASSERT_EQ(
            Run<CViewResults>("/viewreportdetails.orv", "ID=" + std::to_string(result), entry), "");
        const std::string xml = w->Xml();
        EXPECT_EQ(entry.title, s.description + " :: 4/1/2014 6:00 AM");
        EXPECT_NE(xml.find("<Title>"), std::string::npos) << xml;
        // Types 6 and 7 show Col2 with two decimals, so 12.5 becomes 12.50; the others start with
        // Col3, which is 7.
        const std::string value = s.type == 6 || s.type == 7 ? "12.50" : "7";
        EXPECT_NE(xml.find("<Cell>Stored \"row\"</Cell>"), std::string::npos) << xml;
        // The value must directly follow the label's NameEsc element. Col7 is 7 as well, and a
        // looser search could find that one instead.
        EXPECT_NE(xml.find("</NameEsc>\r\n<Cell>" + value + "</Cell>"), std::string::npos) << xml;

        ASSERT_EQ(Run<CViewResults>("/viewreportdetails.orv",
                                    "ID=" + std::to_string(result) + "&Action=download", entry),
                  "");
        // The download is left as a file at entry.path. It is read in binary mode to keep its line
        // ends and then removed here.
        std::ifstream in(entry.path, std::ios::binary);
        const std::string csv((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(entry.path);
        EXPECT_EQ(entry.fileName, "report.csv");
        // Quotes are doubled inside a CSV field, so the line starts with "Stored ""row""","7" or,
        // for types 6 and 7, ends that pair with "12.50".
        EXPECT_NE(csv.find("\"Stored \"\"row\"\"\",\"" + value + "\""), std::string::npos) << csv;
    }
}

INSTANTIATE_TEST_SUITE_P(Db, EveryReport,
                         ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),
                         [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {
                             // The database name becomes the suffix of the test name, which may
                             // hold only letters, digits and underscores.
                             return std::string(info.param == CTestDb::Kind::SQLite ? "SQLite"
                                                                                    : "PgSQL");
                         });

}  // namespace
