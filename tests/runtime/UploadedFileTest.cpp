// Storing uploaded file parts into the attachment folders, and taking over stored uploads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FakeRequest.h"
#include "foundation/Registry.h"
#include "runtime/ISAPIData.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own configuration file and attachment folders below one temporary root,
// named after the process id so that test processes running side by side do not share it. SetUp
// redirects ORV_CONFIG and writes the three folder settings; TearDown puts the variable back and
// deletes the tree.
class UploadedFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("orv-upload-" + std::to_string(getpid()));
        // Only the upload folder is made here. The out and notes folders are left for the storing
        // code to create, which lets a test check that a refused part created nothing.
        fs::create_directories(m_root / "tmp");
        m_config = (m_root / "config.txt").string();
        // Copied into a string at once, because the setenv below may invalidate the pointer from
        // getenv.
        if (const char* old = getenv("ORV_CONFIG")) m_oldConfig = old;
        setenv("ORV_CONFIG", m_config.c_str(), 1);
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY "\\MsgComponent", "OutboundAttachFolder",
                       (m_root / "out").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "NoteAttachFolder",
                       (m_root / "notes").c_str());
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "UploadTempFolder",
                       (m_root / "tmp").c_str());
    }
    void TearDown() override {
        // An empty string stands for a variable that was not set before, so it is removed rather
        // than set to nothing.
        if (m_oldConfig.empty())
            unsetenv("ORV_CONFIG");
        else
            setenv("ORV_CONFIG", m_oldConfig.c_str(), 1);
        fs::remove_all(m_root);
    }
    // Binary mode returns the bytes unchanged, including NUL and CR LF.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    std::string m_config;
    std::string m_oldConfig;
};

// Builds a body with one part. The boundary is fixed as B, so callers must declare boundary=B in
// the content type, and disposition must start with its own space as it follows the semicolon
// directly.
std::string Multipart(const std::string& disposition, const std::string& type,
                      const std::string& data) {
    return "--B\r\nContent-Disposition: form-data;" + disposition + "\r\nContent-Type: " + type +
           "\r\n\r\n" + data + "\r\n--B--\r\n";
}

}  // namespace

TEST_F(UploadedFile, StoresFilePartsUnderFreeNames) {
    // The explicit length keeps the NUL, which would otherwise end the string after one byte. The
    // CR LF and two dashes look like the start of a delimiter but are not followed by B, so all 8
    // bytes belong to the file.
    const std::string bytes("a\0b\r\n--c", 8);
    FakeRequest fake("POST", "/p.orv", "",
                     Multipart(" name=\"f\"; filename=\"C:\\x\\pic.jpg\"", "image/pjpeg", bytes));
    fake.SetContentType("multipart/form-data; boundary=B");
    CISAPIData data(nullptr, nullptr, nullptr);
    data.Init(&fake.ecb);
    std::string name, first, second, major, minor;
    int size = -1;
    // The part is called f and is asked for as F: field names match regardless of case.
    ASSERT_EQ(data.GetFormFile("F", name, first, major, minor, size, false), 0);
    // The client's folder is cut off: C:\x\pic.jpg becomes pic.jpg.
    EXPECT_EQ(name, "pic.jpg");
    EXPECT_EQ(major, "image");
    EXPECT_EQ(minor, "jpeg");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(Read(first), bytes);
    // rfind with position 0 matches only at the start, so this checks that the path begins with
    // the configured folder.
    EXPECT_EQ(first.rfind((m_root / "out").string(), 0), 0u) << first;
    ASSERT_EQ(data.GetFormFile("F", name, second, major, minor, size, false), 0);
    EXPECT_NE(first, second);  // the same name twice gets two files

    ASSERT_EQ(data.GetFormNoteFile("f", name, second, major, minor, size), 0);
    // GetFormFile turned pjpeg into jpeg for the same part; GetFormNoteFile passes the subtype on
    // as sent.
    EXPECT_EQ(minor, "pjpeg");
    EXPECT_EQ(second.rfind((m_root / "notes").string(), 0), 0u) << second;
    EXPECT_EQ(data.GetFormFile("absent", name, second, major, minor, size, false), 1537);
}

TEST_F(UploadedFile, EmptyInputsAndUrlEncodedForms) {
    FakeRequest empty("POST", "/p.orv", "", Multipart(" name=\"f\"; filename=\"\"", "text", ""));
    empty.SetContentType("multipart/form-data; boundary=B");
    CISAPIData data(nullptr, nullptr, nullptr);
    data.Init(&empty.ecb);
    std::string name = "keep", path, major, minor;
    int size = 0;
    // An empty filename means no file was chosen: the call returns 1537 and does not even create
    // the out folder.
    EXPECT_EQ(data.GetFormFile("f", name, path, major, minor, size, false), 1537);
    EXPECT_FALSE(fs::exists(m_root / "out"));

    FakeRequest zero("POST", "/p.orv", "",
                     Multipart(" name=\"f\"; filename=\"z.txt\"", "text", ""));
    zero.SetContentType("multipart/form-data; boundary=B");
    data.Init(&zero.ecb);
    // A named file without content is still a file, stored with 0 bytes. Its type has no subtype,
    // so the minor part falls back to PLAIN.
    ASSERT_EQ(data.GetFormFile("f", name, path, major, minor, size, true), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(major, "TEXT");
    EXPECT_EQ(minor, "PLAIN");

    FakeRequest form("POST", "/p.orv", "", "f=x");
    form.SetContentType("application/x-www-form-urlencoded");
    data.Init(&form.ecb);
    // Reset because the previous call may have changed it. For a plain field without a file the
    // call returns 0 but leaves name alone.
    name = "keep";
    EXPECT_EQ(data.GetFormFile("f", name, path, major, minor, size, false), 0);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(size, 0);
}

// A URL-encoded field can name a file that was stored earlier. It is accepted only if it really
// lies in UploadTempFolder, and is then moved into the attachment folder.
TEST_F(UploadedFile, StoredUploadsOnlyFromTheTemporaryFolder) {
    std::ofstream(m_root / "tmp" / "up1") << "stored";
    std::ofstream(m_root / "outside") << "secret";
    // The link itself sits in tmp while its target does not, so comparing the path text alone
    // would accept it. The same holds for the case with two dots below.
    fs::create_symlink(m_root / "outside", m_root / "tmp" / "link");
    struct Case {
        std::string source;
        int result;
    };
    const Case cases[] = {
        {(m_root / "tmp" / ".." / "outside").string(), 1537},
        {(m_root / "tmp" / "link").string(), 1537},
        {(m_root / "outside").string(), 1537},
        {(m_root / "tmp" / "up1").string(), 0},
    };
    for (const Case& c : cases) {
        // The companion fields carry the name, type and size. The encoded name decodes to
        // C:\docs\a.txt, which is reported as a.txt, and 6 is the length of the text "stored".
        const std::string body =
            "note=" + c.source +
            "&note_NAME=C%3A%5Cdocs%5Ca.txt&note_TYPE=text%2Fplain&note_SIZE=6";
        FakeRequest fake("POST", "/p.orv", "", body);
        fake.SetContentType("application/x-www-form-urlencoded");
        CISAPIData data(nullptr, nullptr, nullptr);
        data.Init(&fake.ecb);
        std::string name, path, major, minor;
        int size = 0;
        EXPECT_EQ(data.GetFormNoteFile("note", name, path, major, minor, size), c.result)
            << c.source;
        if (c.result == 0) {
            EXPECT_EQ(name, "a.txt");
            EXPECT_EQ(size, 6);
            EXPECT_EQ(Read(path), "stored");
            // The upload is taken over, not copied, so the source is gone and the same field value
            // cannot be used twice.
            EXPECT_FALSE(fs::exists(c.source));
        }
    }
    // The refused cases must leave the file they pointed to in place and unchanged.
    EXPECT_EQ(Read((m_root / "outside").string()), "secret");
}
