// The configuration store and its helpers: return codes, the file format, concurrent writers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempConfig.h"
#include "foundation/Exceptions.h"
#include "foundation/Registry.h"
#include "foundation/RegistryKey.h"
#include "foundation/Utf8.h"
#include "platform/ConfigStore.h"

namespace {
// Tests the configuration store through its registry-style helpers, through the file it writes and
// through CRegistryKey, which share one set of values. Each test gets its own store from
// TempConfig. The helpers report problems by return code: 0 for success, 2 for a missing file, key
// or value, -1 for a value of the other type. Two tests fork to show that processes sharing the
// file neither lose nor miss writes.
const HKEY kRoot = HKEY_LOCAL_MACHINE;
const char* kKey = ORV_PRODUCT_KEY;

// Reads the file directly, past the store, so that comments and escapes can be seen as written. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(ConfigStore, HelpersKeepTheirReturnCodes) {
    TempConfig config;
    std::string s = "default";
    DWORD d = 77;
    EXPECT_EQ(RegReadString(kRoot, kKey, "LogPath", s), 2);  // no store file yet
    EXPECT_EQ(RegReadDWORD(kRoot, kKey, "DebugLogWeb", d), 2);
    // A failed read leaves the caller's variable alone, so a default set beforehand survives.
    EXPECT_EQ(s, "default");
    EXPECT_EQ(d, 77u);

    std::string longValue(300, 'v');
    EXPECT_EQ(RegWriteString(kRoot, kKey, "LogPath", longValue.c_str()), 0);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a signed conversion on the
    // way would show.
    EXPECT_EQ(RegWriteDWORD(kRoot, ORV_PRODUCT_KEY "\\MsgComponent", "Count", 4000000000u), 0);
    EXPECT_EQ(RegReadString(kRoot, kKey, "LogPath", s), 0);
    EXPECT_EQ(s, longValue);
    // Key and value names match without regard to case.
    EXPECT_EQ(RegReadString(kRoot, "software\\corvane\\LUMORA TIDEWELL", "logpath", s), 0);
    EXPECT_EQ(RegReadDWORD(kRoot, ORV_PRODUCT_KEY "\\MsgComponent", "Count", d), 0);
    EXPECT_EQ(d, 4000000000u);

    EXPECT_EQ(RegReadDWORD(kRoot, kKey, "LogPath", d), -1);  // a string read as DWORD
    EXPECT_EQ(RegReadString(kRoot, ORV_PRODUCT_KEY "\\MsgComponent", "Count", s), -1);
    EXPECT_EQ(RegReadString(kRoot, kKey, "Missing", s), 2);
    EXPECT_EQ(RegReadString(kRoot, "Software\\Other", "LogPath", s), 2);
    // Still the value of the last successful read, after three failed ones.
    EXPECT_EQ(s, longValue);

    std::wstring w;
    EXPECT_EQ(RegWriteString(kRoot, kKey, "Name", "Ren\xC3\xA9"), 0);
    EXPECT_EQ(RegReadStringW(kRoot, kKey, "Name", w), 0);
    EXPECT_EQ(w, L"Ren\u00E9");
}

TEST(ConfigStore, FileIsReadableAndKeepsWhatItDoesNotWrite) {
    TempConfig config;
    {
        // The inner block closes the stream, so the text is in the file before the store reads it.
        // In the last entry \x3d stands for "=", which unescaped would end the name too early.
        std::ofstream out(config.File());
        out << "# installation notes\n[Software\\Corvane\\Lumora Tidewell]\n"
               "  LogPath = sz:/var/log/tidewell  \n"
               "DebugLogWeb = dword:0x10\n"
               "Broken line\n"
               "Odd\\x3dName = sz:tab\\there\\\\ \\xff\n";
    }
    std::string s;
    DWORD d = 0;
    EXPECT_EQ(RegReadString(kRoot, kKey, "LogPath", s), 0);
    EXPECT_EQ(s, "/var/log/tidewell");  // blanks around a value are not part of it
    EXPECT_EQ(RegReadDWORD(kRoot, kKey, "DebugLogWeb", d), 0);
    EXPECT_EQ(d, 16u);
    EXPECT_EQ(RegReadString(kRoot, kKey, "Odd=Name", s), 0);
    EXPECT_EQ(s, "tab\there\\ \xff");

    // Holds a byte that is not valid UTF-8, a control character and a line end; unescaped, the
    // line end would break the entry in two.
    EXPECT_EQ(RegWriteString(kRoot, kKey, "Secret", "\xFF\x01 a=b\r\n"), 0);
    EXPECT_EQ(RegWriteDWORD(kRoot, kKey, "DebugLogWeb", 1), 0);
    std::string file = ReadFile(config.File());
    EXPECT_NE(file.find("# installation notes\n"), std::string::npos);
    EXPECT_NE(file.find("Broken line\n"), std::string::npos);
    EXPECT_NE(file.find("DebugLogWeb = dword:1\n"), std::string::npos);
    EXPECT_NE(file.find("Secret = sz:\\xff\\x01 a=b\\r\\n\n"), std::string::npos);
    EXPECT_EQ(RegReadString(kRoot, kKey, "Secret", s), 0);
    EXPECT_EQ(s, "\xFF\x01 a=b\r\n");

    // Each text has something the file format could misread: outer blanks, a section bracket, a
    // comment sign, the separator, a backslash, or bytes outside printable ASCII.
    for (const char* text :
         {" lead", "trail ", "[x", "#x", "a=b", "\\x", "\x7f\x01", "caf\xC3\xA9"}) {
        std::string back;
        EXPECT_TRUE(ConfigStore::UnescapeText(ConfigStore::EscapeText(text, true), back));
        EXPECT_EQ(back, text);
    }
    std::string bad;
    // An unknown escape and a hex escape with one digit are both rejected.
    EXPECT_FALSE(ConfigStore::UnescapeText("a\\q", bad));
    EXPECT_FALSE(ConfigStore::UnescapeText("a\\x4", bad));
}

TEST(ConfigStore, TwoProcessesWritingAtOnceLoseNothing) {
    TempConfig config;
    const int kWrites = 60;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    int who = child == 0 ? 1 : 0;
    bool ok = true;
    // Parent and child both run this loop, under the separate names P0_ and P1_. A writer that
    // saved a stale copy of the file would wipe out entries of the other.
    for (int i = 0; i < kWrites; ++i) {
        std::string name = "P" + std::to_string(who) + "_" + std::to_string(i);
        ok = RegWriteDWORD(kRoot, kKey, name.c_str(), DWORD(i)) == 0 && ok;
    }
    // The child reports through its exit status, as its results are not seen by the parent's test
    // run. _exit skips destructors, so the shared TempConfig is not torn down while the parent
    // still uses it.
    if (child == 0) ::_exit(ok ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
            // 999 lies outside the written range 0 to 59, so a read that leaves d untouched cannot
            // pass.
            DWORD d = 999;
            EXPECT_EQ(RegReadDWORD(kRoot, kKey, name.c_str(), d), 0) << name;
            EXPECT_EQ(d, DWORD(i)) << name;
        }
    }
}

TEST(ConfigStore, ReadsSeeAnotherProcessesWrite) {
    TempConfig config;
    TempConfig::SetDWORD("DebugLogWeb", 0);
    DWORD d = 5;
    ASSERT_EQ(RegReadDWORD(kRoot, kKey, "DebugLogWeb", d), 0);  // now cached
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(RegWriteDWORD(kRoot, kKey, "DebugLogWeb", 1) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The parent must notice that the file has changed and not answer with the 0 it read before
    // the fork.
    ASSERT_EQ(RegReadDWORD(kRoot, kKey, "DebugLogWeb", d), 0);
    EXPECT_EQ(d, 1u);
}

TEST(ConfigStore, RegistryKeyClass) {
    TempConfig config;
    try {
        CRegistryKey missing(L"Software\\Corvane\\Nothing", CRegistryKey::OpenKey, ORV_KEY_READ);
        // Reached only if the constructor fails to throw for a key that does not exist.
        ADD_FAILURE();
    } catch (const tlm::Exception& e) {
        std::wstring text = e.m_text;
        EXPECT_EQ(text.rfind(L"(2) ", 0), 0u) << WideToString(e.m_text);
        EXPECT_NE(text.find(L"\nFailed to open the registry key Software\\Corvane\\Nothing."),
                  std::wstring::npos);
    }
    // With this mode value the constructor neither throws nor opens a key, and Close must cope
    // with that.
    CRegistryKey nothing(L"Software\\X", 2, ORV_KEY_READ);
    EXPECT_FALSE(nothing.IsOpen());
    nothing.Close();

    CRegistryKey key(L"Software\\Corvane\\Lumora Tidewell\\VirusScanner", CRegistryKey::CreateKey,
                     ORV_KEY_ALL_ACCESS);
    // Nothing here creates this key itself; it can be opened because a key below it exists.
    CRegistryKey parent(L"Software\\Corvane", CRegistryKey::OpenKey, ORV_KEY_READ);
    EXPECT_TRUE(parent.IsOpen());
    std::wstring w = L"unchanged";
    EXPECT_EQ(key.GetString(L"QuarantineFolder", w), 2);
    EXPECT_EQ(key.SetString(L"QuarantineFolder", L"/q"), 0);
    EXPECT_EQ(key.SetDWORD(L"Level", 3), 0);
    EXPECT_EQ(key.GetString(L"QuarantineFolder", w), 0);
    EXPECT_EQ(w, L"/q");
    // A type mismatch gives ERROR_BAD_FORMAT here, where RegReadString returns -1.
    EXPECT_EQ(key.GetString(L"Level", w), ERROR_BAD_FORMAT);
    std::string s;
    // What was written through the wide-character class is read back with the narrow helper, so
    // both must reach the same entry.
    EXPECT_EQ(RegReadString(kRoot, ORV_PRODUCT_KEY "\\VirusScanner", "QuarantineFolder", s), 0);
    EXPECT_EQ(s, "/q");
}
