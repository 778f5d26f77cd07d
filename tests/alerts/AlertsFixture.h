// Surroundings of the alert page tests: a page world with the two seeded agents on each
// available database, and runners that answer "" or the failure as "ORV <code>: <text>".
#pragma once

#include <string>

#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

class AlertPages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    AlertPages() : w(GetParam()) {}
    void SetUp() override {
        try {
            SeedPeople(w);
            // Eli (3) holds full rights on himself; Dana (2) may only view Eli.
            w.Exec(
                {"INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                 "(3,0,4,103)",
                 "INSERT INTO AccessControl (AgentID,GroupID,AccessLevel,ObjectID) VALUES "
                 "(2,0,2,103)"});
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
    }

    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& xmlForm = "") {
        w.Begin(path, query, xmlForm);
        return Call<Page>();
    }
    // An ordinary url-encoded form post.
    template <class Page>
    std::string Post(const std::string& path, const std::string& query, const std::string& body) {
        w.BeginForm(path, query, body);
        return Call<Page>();
    }

    static std::string Field(const char* name, const std::string& value) {
        return std::string("<") + name + ">" + value + "</" + name + ">";
    }

    PageEntry_t entry;
    PageWorld w;

private:
    template <class Page>
    std::string Call() {
        entry = PageEntry_t{};
        return ServePage<Page>(w.request, entry);
    }
};

#define ALERT_BACKENDS(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(CTestDb::AvailableKinds()), \
                             [](const auto& info) { return CTestDb::KindName(info.param); })
