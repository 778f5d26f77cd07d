// A throw-away configuration store for one test: ORV_CONFIG points at a file in a fresh temporary
// folder (which is also the run folder) until the fixture ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/Registry.h"

class TempConfig {
public:
    TempConfig() {
        char pattern[] = "/tmp/orv-found-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        const char* old = std::getenv("ORV_CONFIG");
        m_hadOld = old != nullptr;
        if (old) m_old = old;
        ::setenv("ORV_CONFIG", File().c_str(), 1);
    }
    ~TempConfig() {
        if (m_hadOld)
            ::setenv("ORV_CONFIG", m_old.c_str(), 1);
        else
            ::unsetenv("ORV_CONFIG");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempConfig(const TempConfig&) = delete;
    TempConfig& operator=(const TempConfig&) = delete;

    const std::string& Dir() const { return m_dir; }
    std::string File() const { return m_dir + "/tidewell.conf"; }

    static void SetString(const char* name, const std::string& value) {
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value.c_str());
    }
    static void SetDWORD(const char* name, DWORD value) {
        RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value);
    }

private:
    std::string m_dir;
    std::string m_old;
    bool m_hadOld = false;
};
