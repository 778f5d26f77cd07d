// Surroundings of the administration page tests: a seeded database on each available kind, an
// administrator, an engine that records configuration notices, and runners for a page over a
// query string, an XML form or an ordinary form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/framework/ServerParameters.h"
#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/PageRunner.h"

class CNoticeEngine : public CScriptedEngine {
public:
    std::vector<int> notices;
    EngineResult NotifyConfigChange(int kind) override {
        notices.push_back(kind);
        return kEngineOk;
    }
};

class AdminPageTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        SetEngineProvider(std::make_shared<CScriptedProvider>(engine));
        w->As(1, true, "Administrator");
    }

    // Runs a fresh page of class Page; "" or the failure's code and text.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        w->Begin(path, query, xmlForm);
        return RunPage<Page>();
    }

    // The same with an url-encoded form body.
    template <class Page>
    std::string RunForm(const std::string& path, const std::string& query,
                        const std::string& body) {
        w->BeginForm(path, query, body);
        return RunPage<Page>();
    }

    template <class Page>
    std::string RunPage() {
        return RunPageAsWorker<Page>(w->request, entry);
    }

    // The stored value of the server parameter row of that number, "<none>" without a row.
    std::string Param(int id) {
        std::string value = "<none>";
        QueryServerParameter(w->db.Conn(), static_cast<ServerParameterID>(id), value);
        return value;
    }

    std::shared_ptr<CNoticeEngine> engine = std::make_shared<CNoticeEngine>();
    std::unique_ptr<PageWorld> w;
    PageEntry_t entry;
};

#define ADMIN_DB_KINDS                                                   \
    ::testing::Values(CTestDb::Kind::SQLite, CTestDb::Kind::PostgreSQL), \
        [](const ::testing::TestParamInfo<CTestDb::Kind>& info) {        \
            return std::string(CTestDb::KindName(info.param));           \
        }
