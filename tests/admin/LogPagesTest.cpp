// The logging pages: saving the options, the log-file view (paging, time filter, long fields,
// deletion) and the database-log views (days, paging, export, deletion, refused input).
#include <filesystem>
#include <fstream>

#include "foundation/Registry.h"
#include "pages/admin/LogConfig.h"
#include "tests/admin/AdminFixture.h"

namespace {

// Sends requests to CLogConfig and compares what comes back with a log folder and Log rows that
// the tests fill themselves. LogPages::SetUp creates the folder and enters it in the registry as
// LogPath, so it has to finish before the first request. WriteLog builds files out of Line, and
// Messages turns the XML of the latest request back into plain texts. DbLogPages adds rows to the
// Log table and keeps the same folder, because exporting a day writes a file there. The tests read
// w->Xml() and entry straight after a request, since both describe the latest one.
class LogPages : public AdminPageTest {
protected:
    void SetUp() override {
        AdminPageTest::SetUp();
        // A skip in the base ends only the base's SetUp, so the state has to be asked for here
        // before the database is used.
        if (IsSkipped()) return;
        folder = w->db.Folder() + "/logs";
        std::filesystem::create_directories(folder);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", folder.c_str());
    }

    // One line of the engine's log: informational (1) entries of the routing engine (1).
    static std::string Line(int n, const std::string& message = "", int severity = 1) {
        char time[32];
        // Entry n is stamped n minutes after 08:00, so a time leads straight to an entry: entry 90
        // is 09:30 and entry 120 is 10:00. Hours are padded to two digits, which lets times be
        // compared as text.
        std::snprintf(time, sizeof time, "%02d:%02d:00 3/5/2014", 8 + n / 60, n % 60);
        // Severity sits from bit 28 up and the component from bit 24 up, with 5 in the low bits.
        // Severity 1 gives 0x11000005, written to the line as the decimal 285212677. The word
        // "Informational" in the line stays the same whatever the severity.
        const unsigned code = (static_cast<unsigned>(severity) << 28) | (1u << 24) | 5u;
        return std::string("\"") + time + "\",\"" + std::to_string(code) +
               "\",\"Informational\",\"Routing\",\"" +
               (message.empty() ? "entry " + std::to_string(n) : message) + "\"\r\n";
    }

    // Entries are written oldest first, starting at 08:01. Binary mode keeps the \r\n from Line
    // exactly as it is.
    void WriteLog(const std::string& name, int entries) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        for (int n = 1; n <= entries; ++n) out << Line(n);
    }

    // The messages of the Log elements in document order.
    std::vector<std::string> Messages() {
        std::vector<std::string> found;
        const std::string xml = w->Xml();
        // The space after "<Log" keeps longer element names that begin the same way out of the
        // result.
        for (size_t at = xml.find("<Log "); at != std::string::npos;
             at = xml.find("<Log ", at + 1)) {
            const size_t from = xml.find('>', at) + 1;
            found.push_back(xml.substr(from, xml.find("</Log>", from) - from));
        }
        return found;
    }

    std::string folder;
};

TEST_P(LogPages, SavingTheOptions) {
    // Boxes that are not sent count as off, so the engine switch is left out on purpose. "Off"
    // with a capital is expected to end up as switched on.
    ASSERT_EQ(
        RunForm<CLogConfig>("/logconfig.orv", "Action=update",
                            "debuglogweb=on&logtodb=Off&logPath=" + folder + "&3.1=on&3.3=on"),
        "");
    // 9 is neither of the two valid results, so a value that was never written or read shows up as
    // a failure.
    DWORD web = 9, engineSwitch = 9;
    RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DebugLogWeb", web);
    RegReadDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "DebugLogEngine", engineSwitch);
    EXPECT_EQ(web, 1u);
    EXPECT_EQ(engineSwitch, 0u);
    EXPECT_EQ(Param(SP_LOG_TO_DB), "1");
    EXPECT_EQ(Param(SP_DELETE_LOGS), "0");
    // The fields 3.1 and 3.3 are boxes 1 and 3 of entry type 3. Box k sets bit k-1, so the stored
    // mask is 1 + 4 = 5.
    EXPECT_EQ(w->Count("SELECT SeverityLevels FROM LogEntryTypes WHERE LogEntryTypeID=3"), 5);
    // The update also clears the types for which no box was sent, leaving type 3 as the only one
    // with a mask.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM LogEntryTypes WHERE SeverityLevels=0"),
              w->Count("SELECT COUNT(*) FROM LogEntryTypes") - 1);
    // Comparing the whole vector also proves that the update gave one notice and no second one.
    EXPECT_EQ(engine->notices, std::vector<int>{3});
    EXPECT_NE(w->Xml().find("<LogToDb>1</LogToDb>"), std::string::npos) << w->Xml();
    EXPECT_NE(w->Xml().find("<DebugLogWeb>1</DebugLogWeb>"), std::string::npos);
    // The mask 5 read back as switches: bit 0 is Informational and bit 2 is Error.
    EXPECT_NE(w->Xml().find("Description=\"Outbound Mail\" Informational=\"1\" Warning=\"0\" "
                            "Error=\"1\" CriticalError=\"0\""),
              std::string::npos)
        << w->Xml();

    EXPECT_NE(
        RunForm<CLogConfig>("/logconfig.orv", "Action=update", "logtodb=off").find("ORV 1537"),
        std::string::npos);
    EXPECT_NE(RunForm<CLogConfig>("/logconfig.orv", "Action=update", "logPath=")
                  .find("ORV 769: Please provide a valid directory."),
              std::string::npos);
    // The subfolder "no" is never created, so the message carries system error 2, no such file or
    // directory.
    EXPECT_NE(RunForm<CLogConfig>("/logconfig.orv", "Action=update", "logPath=" + folder + "/no")
                  .find("is not a valid directory or the permissions are incorrect. Error: 2"),
              std::string::npos);
    // The change of agent stays in force on w, so it comes after the requests that need the
    // rights.
    w->As(2, false);
    EXPECT_NE(Run<CLogConfig>("/logconfig.orv", "").find("ORV 1283"), std::string::npos);
}

TEST_P(LogPages, FileViewPagesNewestFirst) {
    WriteLog("LOG20140305.txt", 120);
    // A page holds 25 entries, so 120 entries make 5 pages. Page 4 skips 75 and shows 45 down to
    // 21. Page 5 would have only 20 left, but is filled up to 25 and so overlaps page 4. Page 9 is
    // brought back to the last page.
    const struct {
        const char* query;
        int newest, oldest, current;
    } cases[] = {
        {"", 120, 96, 1},
        {"&LineCount=120&CurrentPage=4", 45, 21, 4},
        {"&LineCount=120&CurrentPage=5", 25, 1, 5},
        {"&LineCount=120&CurrentPage=9", 25, 1, 5},
        // The page that ends with the first entry whose time text sorts after "09:30" (entry 90,
        // "09:30:00 ...").
        {"&Time=9:30", 90, 66, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run<CLogConfig>("/showlogdetails.orv",
                                  std::string("selectId=LOG20140305.txt") + c.query),
                  "");
        const auto messages = Messages();
        // This has to be an ASSERT, as front() and back() are undefined on an empty vector.
        ASSERT_EQ(messages.size(), 25u) << c.query;
        EXPECT_EQ(messages.front(), "entry " + std::to_string(c.newest)) << c.query;
        EXPECT_EQ(messages.back(), "entry " + std::to_string(c.oldest)) << c.query;
        EXPECT_NE(w->Xml().find("Current=\"" + std::to_string(c.current) + "\""), std::string::npos)
            << c.query;
    }
    // Still looks at the last case of the loop, so the time case must stay last. The line count
    // stops at entry 90, and 90 / 25 rounded up gives 4 pages.
    EXPECT_NE(w->Xml().find("<Page LineCount=\"90\" Current=\"1\" Count=\"4\"/>"),
              std::string::npos);
    EXPECT_EQ(entry.title, "Contents of: LOG20140305.txt");

    // No severity with an entry type given: nothing matches.
    ASSERT_EQ(
        Run<CLogConfig>("/showlogdetails.orv", "LogFile=LOG20140305.txt&LogEntryType=Routing"), "");
    EXPECT_NE(w->Xml().find("<None Description=\"No log entries match criteria\"/>"),
              std::string::npos);
    // A name with a folder part is a file that does not exist.
    ASSERT_EQ(Run<CLogConfig>("/showlogdetails.orv", "selectId=../logs/LOG20140305.txt"), "");
    // The path would lead back to the existing file if it were simply joined to the folder, so an
    // empty list proves that it was not followed. The absent None element tells this apart from a
    // file without matches.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(w->Xml().find("<None"), std::string::npos);
}

TEST_P(LogPages, LongFieldsAreCutAndListingAndDeletion) {
    {
        // The inner block closes the stream, so both lines are on disk before the page reads them.
        std::ofstream out(folder + "/LOGlong.txt", std::ios::binary);
        out << Line(1, std::string(700, 'x')) << Line(2, "after \"long\"", 2);
    }
    // Prefix and extension are in the opposite case from the other log, and the listing must still
    // show it. notes.txt lacks the prefix and must stay out.
    WriteLog("log20140301.TXT", 2);
    std::ofstream(folder + "/notes.txt") << "x";
    ASSERT_EQ(Run<CLogConfig>("/showlogdetails.orv", "LogFile=LOGlong.txt"), "");
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u) << w->Xml();
    // The newest entry comes first, so the long one is at index 1. Its 700 characters are cut to
    // 511, and the line after it is still read as an entry of its own.
    EXPECT_EQ(messages[1], std::string(511, 'x'));
    // Severity and component come out of the code, since the line itself says "Informational" and
    // "Routing".
    EXPECT_NE(w->Xml().find("Severity=\"2\" Component=\"1\" ComponentDesc=\"Routing Engine\""),
              std::string::npos);

    ASSERT_EQ(Run<CLogConfig>("/showlogs.orv", ""), "");
    EXPECT_NE(w->Xml().find("FileName=\"LOGlong.txt\""), std::string::npos);
    EXPECT_NE(w->Xml().find("FileName=\"log20140301.TXT\""), std::string::npos);
    EXPECT_EQ(w->Xml().find("notes.txt"), std::string::npos);

    // The trailing comma leaves an empty name at the end of the list, which must not spoil the
    // deletion.
    ASSERT_EQ(Run<CLogConfig>("/showlogs.orv", "selectId=LOGlong.txt,&Action=delete"), "");
    EXPECT_EQ(entry.type, kOutputRedirect);
    EXPECT_FALSE(std::filesystem::exists(folder + "/LOGlong.txt"));
    EXPECT_NE(Run<CLogConfig>("/showlogs.orv", "selectId=../x/LOG1.txt&Action=delete")
                  .find("ORV 769: Error deleting log file:"),
              std::string::npos);
}

class DbLogPages : public LogPages {
protected:
    // Parameters are bound in the order of the question marks: time, code, text. Server 1,
    // severity 1 and entry type 3 are fixed in the statement.
    void AddLog(TIMESTAMP_STRUCT when, int32_t code, const std::string& text) {
        CODBCQuery& q = w->db.Query();
        SQLLEN whenLen = sizeof when;
        q.Initialize(1, 0);
        q.BindParam(when, &whenLen);
        q.BindParam(code);
        q.BindParam(text.c_str());
        q.Execute(
            "INSERT INTO Log (LogTime,ServerID,ErrorCode,LogSeverityID,LogEntryTypeID,LogText) "
            "VALUES (?,1,?,1,3,?)");
    }

    void SetUp() override {
        LogPages::SetUp();
        if (IsSkipped()) return;
        // 30 entries of server 1 on 5 March 2014 from 08:00, two of server 1 the day before.
        // Times are bound, as the system writes them.
        for (int n = 0; n < 30; ++n)
            AddLog({2014, 3, 5, 8, static_cast<SQLUSMALLINT>(n), 0, 0}, (1 << 28) | (1 << 24) | 7,
                   "row " + std::to_string(n + 1));
        // The two rows lie on the first and last second of the day, which tests both limits of a
        // day's selection. The later one goes in first, so insertion order cannot pass for time
        // order.
        AddLog({2014, 3, 4, 23, 59, 59, 0}, 268435457, "late \"quoted\"");
        AddLog({2014, 3, 4, 0, 0, 0, 0}, 268435457, "early");
    }
};

TEST_P(DbLogPages, DaysAndPagedDay) {
    ASSERT_EQ(Run<CLogConfig>("/showdblogs.orv", ""), "");
    ExpectGolden(w->Xml(), "admin/showdblogs");

    const std::string day = "selectId=1&LogServerId=1&LogDate=03/05/2014";
    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv", day), "");
    auto messages = Messages();
    ASSERT_EQ(messages.size(), 25u);
    EXPECT_EQ(messages.front(), "row 30");
    // Rows 30 to 6 fill page 1. Page 2 has only 5 rows left and is filled up to 25, giving rows 25
    // to 1.
    EXPECT_EQ(messages.back(), "row 6");
    EXPECT_EQ(entry.title, "Database Log for Server: Main Server Date: 03/05/2014");
    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv", day + "&CurrentPage=2"), "");
    messages = Messages();
    ASSERT_EQ(messages.size(), 25u);
    EXPECT_EQ(messages.front(), "row 25");
    EXPECT_EQ(messages.back(), "row 1");
    // A time range and the severity switches narrow the count.
    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv",
                              day + "&StartHr=8&StartMin=10&STARTAMPM=AM&StopHr=8&StopMin=14"
                                    "&STOPAMPM=AM"),
              "");
    // Both ends count: minutes 10, 11, 12, 13 and 14 make five rows.
    EXPECT_EQ(Messages().size(), 5u);
    EXPECT_NE(w->Xml().find("StartHr=\"08\" StartMin=\"10\""), std::string::npos) << w->Xml();
    // The rows are of this entry type, but without a severity nothing matches, just as in the file
    // view.
    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv", day + "&LogEntryType=Outbound%20Mail"), "");
    EXPECT_NE(w->Xml().find("<None "), std::string::npos);

    // Hours follow the twelve-hour clock, so 13 is refused, as are minute 60 and text that is not
    // a number.
    for (const char* bad : {"&StartHr=13", "&StopMin=60", "&StopHr=x"})
        EXPECT_NE(Run<CLogConfig>("/showdblogdetails.orv", day + bad).find("ORV 1541"),
                  std::string::npos)
            << bad;
    // Only the padded month/day/year form is accepted. The requests ask for deletion, so the count
    // of 30 + 2 rows below proves that a refusal comes before any row is touched.
    for (const char* date : {"3/5/2014", "03/05/2014' OR 1=1", "2014-03-05"})
        EXPECT_NE(
            Run<CLogConfig>("/showdblogdetails.orv",
                            std::string("selectId=1&LogServerId=1&Action=delete&LogDate=") + date)
                .find("ORV 1541"),
            std::string::npos)
            << date;
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Log"), 32);
}

TEST_P(DbLogPages, ExportAndDeleteADay) {
    // The slash and the two dots cannot stay in a file name; each becomes an underscore, giving
    // Main___.
    w->Exec({"UPDATE Servers SET Description='Main/..' WHERE ServerID=1"});
    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv",
                              "selectId=1&LogServerId=1&LogDate=03/04/2014&Action=savedblog"),
              "");
    EXPECT_EQ(entry.type, kOutputRedirect);
    const std::string file = folder + "/LOG20140304-Main___.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The export runs oldest first, unlike the views. Double quotes inside the text become single
    // ones, so that they cannot end the quoted field early.
    EXPECT_EQ(
        text,
        "\"00:00:00 3/4/2014\",\"268435457\",\"Informational\",\"Outbound Mail\",\"early\"\r\n"
        "\"23:59:59 3/4/2014\",\"268435457\",\"Informational\",\"Outbound Mail\","
        "\"late 'quoted'\"\r\n");
    // The exported day reads back in the file view.
    ASSERT_EQ(Run<CLogConfig>("/showlogdetails.orv", "LogFile=LOG20140304-Main___.txt"), "");
    EXPECT_EQ(Messages().size(), 2u);

    ASSERT_EQ(Run<CLogConfig>("/showdblogdetails.orv",
                              "selectId=1&LogServerId=1&LogDate=03/04/2014&Action=delete"),
              "");
    // Both rows at the edges of 4 March are gone and the 30 of 5 March remain.
    EXPECT_EQ(w->Count("SELECT COUNT(*) FROM Log"), 30);
}

INSTANTIATE_TEST_SUITE_P(Db, LogPages, ADMIN_DB_KINDS);
// Parameterized tests belong to their own suite, so the derived fixture needs its own
// instantiation and does not repeat the tests of LogPages.
INSTANTIATE_TEST_SUITE_P(Db, DbLogPages, ADMIN_DB_KINDS);

}  // namespace
