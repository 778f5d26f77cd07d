// The agents, groups and IP-range pages on a seeded database (SQLite, and PostgreSQL when
// ORV_TEST_PG is set): runs one page per request and reads rows back.
#pragma once

#include <string>

#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/Golden.h"

class PeoplePages : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    PeoplePages() : w(GetParam()) {}

    void SetUp() override {
        try {
            SeedPeople(w);
        } catch (...) {
            FAIL() << DescribeCurrentException();
        }
        w.As(1, true, "Administrator");
    }

    // Runs a page of class Page for path ("/agents.orv") with a query string and, when given,
    // an XML form; "" or the failure's code and text. The page's row copy is kept in entry.
    template <class Page>
    std::string Run(const std::string& path, const std::string& query,
                    const std::string& form = "") {
        w.Begin(path, query, form);
        return RunPageAsWorker<Page>(w.request, entry);
    }

    static std::string Field(const std::string& name, const std::string& value) {
        return "<" + name + ">" + value + "</" + name + ">";
    }

    int Count(const std::string& sql) { return w.Count(sql); }
    std::string Text(const std::string& sql) {
        char buffer[256] = {};
        SQLLEN len = 0;
        CODBCQuery& q = w.db.Query();
        q.Initialize(1, 0);
        q.BindCol(buffer, sizeof buffer, &len);
        q.Execute(sql.c_str());
        if (q.Fetch() != 0 || len == SQL_NULL_DATA) return "";
        return buffer;
    }

    PageWorld w;
    PageEntry_t entry;
};

inline std::string KindName(const ::testing::TestParamInfo<CTestDb::Kind>& info) {
    return CTestDb::KindName(info.param);
}

#define PEOPLE_TEST_SUITE(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::ValuesIn(CTestDb::AvailableKinds()), \
                             KindName)
