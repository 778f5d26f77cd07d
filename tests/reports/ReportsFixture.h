// Surroundings of the report-page tests: a seeded database on each available kind, agents with
// and without report rights, a private temporary folder for CSV downloads, and helpers that run
// a page and read what it answered.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "domain/AccessLevels.h"
#include "pages/reports/Reports.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

class ReportPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        try {
            SeedPeople(*w);
            // Dana may view reports and box 7; Eli may also download them. A box whose name
            // needs escaping.
            w->Exec({
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(2,0,2,7)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(3,0,3,7)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(2,0,2,107)",
                "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                "(3,0,2,107)",
                "INSERT INTO Objects (ObjectID,ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) "
                "VALUES (109,9,2,0,0)",
                "INSERT INTO TicketBoxes (TicketBoxID,Name,Description,ObjectID,OwnerID) VALUES "
                "(9,'<VIP>','',109,0)",
            });
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        domain::CAccessLevels::Instance().Clear();
        m_tempDir = w->db.Folder() + "/downloads";
        std::filesystem::create_directories(m_tempDir);
        const char* old = std::getenv("TMPDIR");
        m_hadTmpDir = old != nullptr;
        if (old) m_oldTmpDir = old;
        setenv("TMPDIR", m_tempDir.c_str(), 1);
        Admin();
    }

    void TearDown() override {
        if (!w) return;
        if (m_hadTmpDir)
            setenv("TMPDIR", m_oldTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    void Admin() { w->As(1, true, "Administrator"); }
    void Dana() { w->As(2, false, "Dana"); }
    void Eli() { w->As(3, false, "Eli"); }

    // Runs Page for the query; "" or the failure's code and text. entry is what the page made
    // of its registry row.
    template <class Page>
    std::string Run(const std::string& query, PageEntry_t& entry) {
        w->Begin("/report.orv", query);
        return RunPageAsWorker<Page>(w->request, entry);
    }
    template <class Page>
    std::string Run(const std::string& query) {
        PageEntry_t entry;
        return Run<Page>(query, entry);
    }

    // The downloaded file's text; the file is removed as the runtime would after sending it.
    template <class Page>
    std::string Download(const std::string& query) {
        PageEntry_t entry;
        const std::string failure = Run<Page>(query + "&Action=download", entry);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(entry.type, kOutputTempFile);
        EXPECT_EQ(entry.fileName, "report.csv");
        EXPECT_EQ(entry.title, "application/octet-stream");
        std::ifstream in(entry.path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(entry.path);
        return text.str();
    }

    int FilesLeft() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_tempDir)) ++n;
        return n;
    }

    // The texts of every element named tag, in document order.
    std::vector<std::string> Texts(const char* tag) const {
        std::vector<std::string> out;
        const std::string xml = w->Xml();
        const std::string open = std::string("<") + tag + ">";
        const std::string close = std::string("</") + tag + ">";
        for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
            const size_t end = xml.find(close, at);
            out.push_back(xml.substr(at + open.size(), end - at - open.size()));
        }
        return out;
    }

    // Label and value cells of the result rows, "label=value" each.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        const std::vector<std::string> cells = Texts("Cell");
        for (size_t i = 0; i + 1 < cells.size(); i += 2)
            out.push_back(cells[i] + "=" + cells[i + 1]);
        return out;
    }

    // An inbound message received at `received` in box; more columns and values may follow.
    void Inbound(const char* received, int box = 7, const std::string& columns = "",
                 const std::string& values = "") {
        const std::string sql = "INSERT INTO InboundMessages (DateReceived,OriginalTicketBoxID" +
                                columns + ") VALUES ('" + received + "'," + std::to_string(box) +
                                values + ")";
        w->db.Exec(sql.c_str());
    }

    std::unique_ptr<PageWorld> w;
    std::string m_tempDir;
    std::string m_oldTmpDir;
    bool m_hadTmpDir = false;
};

#define REPORT_DB_KINDS                                                                   \
    ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL),                  \
        [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {                         \
            return std::string(info.param == CTestDb::Kind::SQLite ? "SQLite" : "PgSQL"); \
        }
