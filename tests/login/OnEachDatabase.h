// Loopback tests that run on each database: the SQLite installation a LiveSystem sets up by
// itself, and a fresh PostgreSQL database of its own (skipped unless ORV_TEST_PG is set), dropped
// again at the end. Instantiate with
//   INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Bool(), DatabaseName);
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "LiveSystem.h"

class OnEachDatabase : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) return;
        m_name = "orvlive_" + std::to_string(getpid());
        m_options.pgsql = LiveSystem::CreatePgDatabase(m_name);
        if (m_options.pgsql.empty()) GTEST_SKIP() << "ORV_TEST_PG is not set";
    }
    void TearDown() override {
        if (!m_name.empty()) LiveSystem::DropPgDatabase(m_name);
    }

    // What the test's LiveSystem is made with.
    LiveSystem::Options m_options;

private:
    std::string m_name;
};

inline std::string DatabaseName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "PostgreSQL" : "SQLite";
}
