// Virus scans and alerts of the page base against a scripted engine: the scanner results and
// their states, log lines and failures, the attachment row update and the refusal of infected
// downloads.
#include "domain/Attachment.h"
#include "pages/framework/XMLDataClass.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Drives the scan and alert methods of CXMLDataClass while a scripted engine stands in for the
// real one. A test sets the engine's next result, virus name or repaired text, calls the page,
// then reads back the return value or exception, the recorded logs, alerts and call count, and for
// attachments the saved row. The script and its records last for the whole test, so they must be
// cleared or noted before a step that checks them. The last test swaps the engine for an offline
// provider.
class CScanPage : public CXMLDataClass {
public:
    using CXMLDataClass::CXMLDataClass;
    int Run(PageEntry_t&) override { return 0; }
};

class EngineCalls : public ::testing::Test {
protected:
    // The "Agent=Dana" in the expected log lines comes from this sign-in. Scanning is switched on
    // here because the result tests need the engine to be called.
    void SetUp() override {
        w.As(2, false, "Dana");
        ScanningSwitch("1");
    }
    // The old row is deleted first, so a test can change the switch as often as it likes. The
    // value goes into the SQL unescaped, so pass plain literals without quotes.
    void ScanningSwitch(const char* value) {
        std::string sql =
            "INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) VALUES "
            "(12,'Scan','";
        sql += value;
        sql += "')";
        w.Exec({"DELETE FROM ServerParameters WHERE ServerParameterID=12", sql.c_str()});
    }
    PageWorld w;
    // Must stay below w: members are built in the order they are declared, and page takes the
    // address of w.request.
    CScanPage page{&w.request};
};

// Stored states do not follow the engine's numbers: result 2 becomes state 3 and result 1 becomes
// 5. Results 4 and 17 share state 6 and differ only in the code and text they log.
TEST_F(EngineCalls, FileResultsBecomeStatesWithTheirLogLines) {
    struct Case {
        int result;
        int state;
        unsigned code;
        const char* text;
    } cases[] = {
        {0, 2, 0x130a0407, "No virus found in file /f"},
        {1, 5, 0x130a0407, "Virus EICAR found in file /f and repaired. Agent=Dana"},
        {2, 3, 0x230a0407, "Virus EICAR found in file /f which has been deleted. Agent=Dana"},
        {3, 4, 0x230a0407,
         "Virus EICAR found in file /f which has been quarantined to /q Agent=Dana"},
        {4, 6, 0x230a0407, "Virus EICAR found in file /f. Agent=Dana"},
        {5, 8, 0x230a040d, "File /f is suspicious. Agent=Dana"},
        {6, 7, 0x230a040e, "File /f could not be scanned. Agent=Dana"},
        {17, 6, 0x330a0407,
         "Infected file (/f) containing virus EICAR could not be deleted. "
         "Agent=Dana"},
    };
    w.engine->virus = "EICAR";
    w.engine->quarantine = "/q";
    for (const Case& c : cases) {
        // Cleared for each case, so that entry 0 is this scan's opening line and entry 1 its
        // outcome. The ASSERT on the size guards the indexing below.
        w.engine->logs.clear();
        w.engine->scanResult = c.result;
        std::string virus;
        EXPECT_EQ(domain::StoredScanState(page.ScanFile("/f", virus)), c.state) << c.result;
        ASSERT_EQ(w.engine->logs.size(), 2u) << c.result;
        EXPECT_EQ(w.engine->logs[0].second, "Attempting to virus scan file /f");
        EXPECT_EQ(w.engine->logs[1].first, c.code) << c.result;
        EXPECT_EQ(w.engine->logs[1].second, c.text);
    }

    // A result outside the table is logged and then thrown as 1031. code starts at 0, so the check
    // also fails if nothing is thrown.
    w.engine->scanResult = 9;
    std::string virus;
    int code = 0;
    try {
        page.ScanFile("/f", virus);
    } catch (const CORVException& e) {
        code = e.m_code;
    }
    EXPECT_EQ(code, 1031);
    EXPECT_EQ(w.engine->logs.back().second,
              "Unable to initialize virus scanning component, error code=9");
}

TEST_F(EngineCalls, BodyResultsAndTheSwitch) {
    // Results 2 and 3, which for a file mean deleted and quarantined, are errors for a message
    // body. answer starts at -1 and keeps it when the call throws, which is how the table marks
    // these two.
    struct Case {
        int result;
        int answer;  // -1: throws 1031
    } cases[] = {{0, 0}, {1, 1036}, {4, 1029}, {5, 1039}, {6, 1040}, {2, -1}, {3, -1}};
    w.engine->virus = "W32";
    w.engine->repaired = "clean text";
    for (const Case& c : cases) {
        w.engine->scanResult = c.result;
        CORVString virus;
        std::string cleaned;
        int answer = -1;
        try {
            answer = page.ScanMessageBody("body", &virus, &cleaned);
        } catch (const CORVException& e) {
            EXPECT_EQ(e.m_code, 1031);
        }
        EXPECT_EQ(answer, c.answer) << c.result;
        if (c.result == 1) {
            EXPECT_EQ(cleaned, "clean text");
        }
    }

    // "0" switches scanning off without any engine call; "00" does not.
    ScanningSwitch("0");
    w.engine->logs.clear();
    // The cases above have already raised the counter, so the check compares with this value and
    // not with zero.
    const int calls = w.engine->scanCalls;
    std::string virus;
    EXPECT_EQ(domain::StoredScanState(page.ScanFile("/f", virus)), 1);
    EXPECT_EQ(page.ScanMessageBody("body", nullptr, nullptr), 0);
    EXPECT_EQ(w.engine->scanCalls, calls);
    EXPECT_TRUE(w.engine->logs.empty());
    // The switch is compared as text, not as a number: "00" still scans, and result 0 then gives
    // state 2 instead of the 1 for scanning switched off.
    ScanningSwitch("00");
    w.engine->scanResult = 0;
    EXPECT_EQ(domain::StoredScanState(page.ScanFile("/f", virus)), 2);
}

TEST_F(EngineCalls, InfectedAttachmentIsSavedThenRefused) {
    RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "InboundAttachFolder",
                   (w.db.Folder() + "/in/").c_str());
    w.Exec(
        {"INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,IsInbound,"
         "VirusScanStateID) VALUES (5,'2024/1/2/a.exe','a.exe',1,1)",
         "INSERT INTO Attachments (AttachmentID,AttachmentLocation,FileName,IsInbound,"
         "VirusScanStateID) VALUES (6,'2024/1/2/b.exe','b.exe',1,5)"});
    // Reads the row from the database at each call, so the later load(5) shows what the scan saved
    // and not the copy handed to it.
    auto load = [&](int id) { return domain::CAttachment::Read(w.db.Conn(), id).Row(); };
    w.engine->scanResult = 3;  // quarantined
    w.engine->virus = std::string(200, 'V');
    int code = 0;
    std::string message;
    try {
        // The row is written before the exception leaves: state 4 and the virus name, cut from 200
        // characters to 125, are in the table although the call ends in 1030.
        page.ScanAttachment(load(5), 1);
    } catch (const CORVException& e) {
        code = e.m_code;
        message = e.GetMessageText();
    }
    EXPECT_EQ(code, 1030);
    EXPECT_NE(message.find("a.exe"), std::string::npos) << message;
    const AttachmentsRow saved = load(5);
    EXPECT_EQ(saved.VirusScanStateID, 4);
    EXPECT_EQ(saved.VirusName, std::string(125, 'V'));

    // Repaired files are not scanned again, whatever the caller asks.
    const int calls = w.engine->scanCalls;
    // Attachment 6 is in state 5, repaired. The engine is still set to answer 3, so a scan here
    // would raise the call count.
    page.ScanAttachment(load(6), 1);
    EXPECT_EQ(w.engine->scanCalls, calls);
}

TEST_F(EngineCalls, AlertsCarryEventObjectAndText) {
    page.RaiseDiskFullAlert("/data/x.bin");
    page.RaiseApprovalRequestAlert(33, "Subject|||Body");
    page.RaiseTicketAssignedAlert(34, std::string(500, 'a').c_str());
    ASSERT_EQ(w.engine->alerts.size(), 3u);
    EXPECT_EQ(w.engine->alerts[0].number, 5);
    EXPECT_EQ(w.engine->alerts[0].objectId, 0);
    EXPECT_EQ(w.engine->alerts[0].text, "Disk full error writing to file: /data/x.bin");
    EXPECT_EQ(w.engine->alerts[1].number, 15);
    EXPECT_EQ(w.engine->alerts[1].objectId, 33);
    // The 500 characters passed in reach the engine as a text of 359; the longer text is
    // shortened, not refused.
    EXPECT_EQ(w.engine->alerts[2].text.size(), 359u) << "texts are cut to the alert buffer";
}

}  // namespace

namespace {

TEST_F(EngineCalls, WithoutAnEngineFilesAndBodiesCountAsNotScanned) {
    // From here the page asks this provider and no longer w.engine. Scanning is still on, so the
    // answers are the ones the scripted result 6 gives, state 7 for a file and 1040 for a body,
    // and not those of the switch being off.
    SetEngineProvider(std::make_shared<COfflineEngineProvider>());
    std::string virus;
    EXPECT_EQ(domain::StoredScanState(page.ScanFile("/f", virus)), 7);
    EXPECT_EQ(page.ScanMessageBody("body", nullptr, nullptr), 1040);
}

}  // namespace
