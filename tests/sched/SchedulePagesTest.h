// The schedule and result pages as the administrator, on each database.
#pragma once

#include <memory>
#include <string>

#include "runtime/PageMap.h"
#include "tests/framework/FrameworkFixture.h"

// Gives each test its own seeded PageWorld with agent 1 signed in as administrator; Run then
// serves one request on it and returns the failure text, empty on success.
class SchedulePagesTest : public ::testing::TestWithParam<CTestDb::Kind> {
protected:
    void SetUp() override {
        if (GetParam() == CTestDb::Kind::PostgreSQL && !CTestDb::PgAvailable())
            GTEST_SKIP() << "ORV_TEST_PG is not set";
        w = std::make_unique<PageWorld>(GetParam());
        SeedPeople(*w);
        w->As(1, true, "Administrator");
    }

    template <class Page>
    std::string Run(const std::string& path, const std::string& query, PageEntry_t& entry,
                    const std::string& form = "") {
        w->Begin(path, query, form);
        // Clears what an earlier page left, as callers reuse one entry.
        entry = PageEntry_t{};
        return ServePage<Page>(w->request, entry);
    }

    std::unique_ptr<PageWorld> w;
};
