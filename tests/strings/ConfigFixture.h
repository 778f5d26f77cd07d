// A configuration store of its own for each test of this program (ORV_CONFIG points at a file
// in a fresh temporary folder), with the text catalogue the date functions read text 9 from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ORVString.h"
#include "foundation/Registry.h"

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orv-strings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        if (const char* old = std::getenv("ORV_CONFIG")) m_old = old;
        ::setenv("ORV_CONFIG", (m_dir + "/tidewell.conf").c_str(), 1);
        std::ofstream(m_dir + "/texts.txt") << "9\t(none)\n";
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "ResourceDLL",
                       (m_dir + "/texts.txt").c_str());
        UnloadResourceDLL();
    }
    void TearDown() override {
        UnloadResourceDLL();
        if (m_old.empty())
            ::unsetenv("ORV_CONFIG");
        else
            ::setenv("ORV_CONFIG", m_old.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    static void SetSwitch(const char* name, DWORD value) {
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value);
    }

private:
    std::string m_dir;
    std::string m_old;
};
