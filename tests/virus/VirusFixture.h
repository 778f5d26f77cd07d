// Surroundings of the virus pages' tests: the administrator page world with temporary quarantine
// and attachment folders, and an engine whose scanner answers as the test says.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/admin/AdminFixture.h"

class CVirusEngine : public CNoticeEngine {
public:
    std::string scannerName = "ClamAV";
    int scanAnswer = 1;  // what CRoutingEngine::ScanFile sees as accepted (1) or not (0)
    std::vector<std::pair<std::string, int>> scans;  // path and flag

    EngineResult ScanFile(const std::string& path, int flag, std::string* name, std::string* second,
                          int* result) override {
        scans.emplace_back(path, flag);
        if (scanAnswer != 1) return kEngineFail;
        return CNoticeEngine::ScanFile(path, flag, name, second, result);
    }
    EngineResult GetVirusScannerInfo(std::string* first, std::string*, std::string*,
                                     int*) override {
        if (first) *first = scannerName;
        return kEngineOk;
    }
};

class VirusPageTest : public AdminPageTest {
protected:
    void SetUp() override {
        AdminPageTest::SetUp();
        if (IsSkipped()) return;
        SetEngineProvider(std::make_shared<CScriptedProvider>(virusEngine));
        root = w->db.Folder() + "/files";
        for (const char* sub : {"quarantine", "in", "out"})
            std::filesystem::create_directories(root + "/" + sub);
        SetFolder("VirusScanner", "QuarantineFolder", root + "/quarantine");
        SetFolder("MsgComponent", "InboundAttachFolder", root + "/in");
        SetFolder("MsgComponent", "OutboundAttachFolder", root + "/out");
    }

    static void SetFolder(const char* key, const char* value, const std::string& folder) {
        RegWriteString(HKEY_LOCAL_MACHINE, (std::string(ORV_PRODUCT_KEY "\\") + key).c_str(), value,
                       folder.c_str());
    }

    // A file of the given content below the test's root.
    void WriteFile(const std::string& relative, const std::string& content = "x") {
        const std::string path = root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << content;
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(root + "/" + relative);
    }

    // An attachment row; its file is written into the quarantine folder when withFile is set.
    void AddAttachment(int id, const std::string& name, const std::string& location, int state,
                       bool inbound, bool withFile) {
        const std::string sql =
            "INSERT INTO Attachments (AttachmentID,AttachmentLocation,MediaType,MediaSubType,"
            "FileName,FileSize,VirusScanStateID,VirusName,IsInbound) VALUES (" +
            std::to_string(id) + ",'" + location + "','application','octet-stream','" + name +
            "',10," + std::to_string(state) + ",'Eicar'," + (inbound ? "1" : "0") + ")";
        w->db.Exec(sql.c_str());
        if (withFile) WriteFile("quarantine/" + location);
    }

    int State(int id) {
        return w->Count("SELECT VirusScanStateID FROM Attachments WHERE AttachmentID=" +
                        std::to_string(id));
    }
    std::string Location(int id) {
        char text[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w->db.Query();
        q.Initialize(1, 0);
        q.BindCol(text, sizeof text, &len);
        q.Execute(
            ("SELECT AttachmentLocation FROM Attachments WHERE AttachmentID=" + std::to_string(id))
                .c_str());
        q.Fetch();
        return text;
    }

    // The page XML with the test's folder replaced by "ROOT" so it can be compared.
    std::string PortableXml() const {
        std::string xml = w->Xml();
        for (size_t at; (at = xml.find(root)) != std::string::npos;)
            xml.replace(at, root.size(), "ROOT");
        return xml;
    }

    std::shared_ptr<CVirusEngine> virusEngine = std::make_shared<CVirusEngine>();
    std::string root;
};
