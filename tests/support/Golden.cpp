// Golden-file comparison of page documents.
#include "tests/support/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Compares a page document with its stored copy after replacing the values of changing attributes
// by a star. The key starts with a blank and ends with the opening quote, so "ID" does not match
// inside "OwnerID". Only the new document passes through Blank; the stored text already holds the
// stars because it was written from a blanked one.
std::string Blank(std::string xml, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::string key = std::string(" ") + name + "=\"";
        for (size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
            const size_t value = at + key.size();
            const size_t end = xml.find('"', value);
            if (end == std::string::npos) break;
            xml.replace(value, end - value, "*");
        }
    }
    return xml;
}

}  // namespace

void ExpectGolden(const std::string& xml, const std::string& name,
                  std::initializer_list<const char*> volatileAttributes) {
    const std::filesystem::path file =
        std::filesystem::path(ORV_SOURCE_DIR) / "tests" / "golden" / (name + ".xml");
    const std::string actual = Blank(xml, volatileAttributes);
    const char* update = std::getenv("ORV_UPDATE_GOLDEN");
    const bool rewrite = update && std::string(update) == "1";
    if (rewrite || !std::filesystem::exists(file)) {
        std::filesystem::create_directories(file.parent_path());
        // Writes the blanked text in binary mode, so the bytes compared later are the bytes
        // written. A requested rewrite passes, while a file that was merely missing fails the test
        // once.
        std::ofstream(file, std::ios::binary) << actual;
        if (!rewrite) ADD_FAILURE() << "golden file " << file << " was missing and is now written";
        return;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str())
        << "page document differs from " << file << " (ORV_UPDATE_GOLDEN=1 rewrites it)";
}
