// The debug log: file per component and day, switch read on every call, path read once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "TempConfig.h"
#include "foundation/DebugLog.h"

namespace {
// Expands a strftime pattern with today's local date, so on 5 March 2024 "Isapi_%Y%m%d.log" gives
// "Isapi_20240305.log" in the given folder.
std::string TodaysFile(const std::string& dir, const char* pattern) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, pattern, &local);
    return dir + "/" + name;
}

// Binary mode keeps the "\r\n" line ends the tests match on. A missing file reads as an empty
// string, so a search for absent text also passes when no file was made.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(DebugLog, SwitchDecidesOnEveryCall) {
    TempConfig config;
    TempConfig::SetString("LogPath", config.Dir());
    std::string file = TodaysFile(config.Dir(), "Isapi_%Y%m%d.log");
    CDebugLog log;

    log.Write("before switch");  // never readable: stays off
    EXPECT_FALSE(std::ifstream(file).good());

    TempConfig::SetDWORD("DebugLogWeb", 1);
    log.Write("first", CDebugLog::Web, 2216);
    log.Write("second");
    std::string text = Read(file);
    // Anchored at the start, so "first" must open the file and nothing from before the switch may
    // precede it. 2216 is the thread id passed in; "second" passes none and gets the caller's own,
    // checked below.
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(^\[ \d\d:\d\d:\d\d \]  \[ 2216 \] first\r\n)")))
        << text;
    EXPECT_NE(text.find(" [ " + std::to_string(::gettid()) + " ] second\r\n"), std::string::npos);

    TempConfig::SetDWORD("DebugLogEngine", 1);
    log.Write("engine", CDebugLog::Engine);
    // The engine component has its own switch and its own file.
    EXPECT_NE(Read(TodaysFile(config.Dir(), "Engine_%Y%m%d.log")).find("engine"),
              std::string::npos);

    log.Write("bad component", 5);  // turns writing off
    TempConfig::SetString("DebugLogWeb", "not a DWORD");
    log.Write("still off");
    TempConfig::SetDWORD("DebugLogWeb", 0);
    log.Write("off");
    // One search for "off" covers both messages, "still off" and "off".
    EXPECT_EQ(Read(file).find("off"), std::string::npos);
}

// Another process's change reaches a log at its next re-check or reload, never half-way: the
// file is replaced here behind the store's back, as the engine service would.
TEST(DebugLog, OtherProcessesChangesArriveAtRecheckOrReload) {
    TempConfig config;
    TempConfig::SetString("LogPath", config.Dir());
    TempConfig::SetDWORD("DebugLogWeb", 1);
    std::string file = TodaysFile(config.Dir(), "Isapi_%Y%m%d.log");
    auto switchOffOutside = [&] {
        std::string text = Read(config.File());
        size_t at = text.find("DebugLogWeb = dword:1");
        ASSERT_NE(at, std::string::npos) << text;
        // 21 is the length of "DebugLogWeb = dword:1", and the replacement is equally long.
        text.replace(at, 21, "DebugLogWeb = dword:0");
        // The temporary stream closes, and so flushes, at the end of its statement. The rename
        // then swaps the whole file in one step, so a reader finds the old text or the new one.
        std::string tmp = config.File() + ".new";
        std::ofstream(tmp, std::ios::binary) << text;
        std::rename(tmp.c_str(), config.File().c_str());
    };

    // With an hour between re-checks, none falls due during the test and Reload() alone can bring
    // in the outside change.
    CDebugLog kept(std::chrono::hours(1));
    kept.Write("kept one");
    switchOffOutside();
    kept.Write("kept two");  // not re-checked yet
    kept.Reload();
    kept.Write("kept three");
    std::string text = Read(file);
    EXPECT_NE(text.find("kept two"), std::string::npos) << text;
    EXPECT_EQ(text.find("kept three"), std::string::npos) << text;

    TempConfig::SetDWORD("DebugLogWeb", 1);  // this process's write: seen at once
    kept.Write("kept four");
    // A zero interval makes a re-check due at each write, so "eager two" already sees the switch
    // off without Reload().
    CDebugLog eager(std::chrono::milliseconds(0));
    eager.Write("eager one");
    switchOffOutside();
    eager.Write("eager two");
    text = Read(file);
    EXPECT_NE(text.find("kept four"), std::string::npos) << text;
    EXPECT_NE(text.find("eager one"), std::string::npos) << text;
    EXPECT_EQ(text.find("eager two"), std::string::npos) << text;
}

TEST(DebugLog, MissingLogPathDisablesForTheLifeOfTheLog) {
    TempConfig config;
    TempConfig::SetDWORD("DebugLogWeb", 1);
    CDebugLog log;
    // LogPath is not set when this first write needs it, and setting it afterwards does not revive
    // the log.
    log.Write("no path");
    TempConfig::SetString("LogPath", config.Dir());
    log.Write("path set too late");
    EXPECT_FALSE(std::ifstream(TodaysFile(config.Dir(), "Isapi_%Y%m%d.log")).good());
    EXPECT_EQ(log.ReadLogPath(), 0);
}
