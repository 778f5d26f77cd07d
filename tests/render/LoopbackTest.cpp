// Answers over loopback: the real web-server host loads the extension and a real HTTP client
// checks status lines, header blocks and bodies.
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "foundation/Registry.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TestDb.h"

namespace {

// Starts the host program as a child process for the test, learns its port from the first line it
// prints, and sends it requests with libcurl. Get passes the address of one Answer to both
// callbacks, which fill it while the transfer runs, and returns it for the test to check. SetUp
// has to finish before Get is called, since it builds the base address; TearDown stops the child.
struct Answer {
    std::string statusLine;
    std::string headers;  // every header line after the status line, CR LF kept
    std::string body;
};

// libcurl calls this once per header line. A new status line clears the headers gathered so far,
// so after an interim response only the last one's remain. Returning less than the bytes received
// would make libcurl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<Answer*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        answer->statusLine = line.substr(0, line.find("\r\n"));
        answer->headers.clear();
    } else {
        answer->headers += line;
    }
    return size * count;
}

// One body may arrive in several calls and the data has no terminating zero, so each piece is
// appended by its length.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<Answer*>(user)->body.append(data, size * count);
    return size * count;
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string host = std::string(ORV_BINARY_DIR) + "/host/orvhost";
        std::string extension = std::string(ORV_BINARY_DIR) + "/liborvisapi.so";
        if (access(host.c_str(), X_OK) != 0 || access(extension.c_str(), R_OK) != 0)
            GTEST_SKIP() << "orvhost and liborvisapi.so are not built";
        // Written before the fork, so the setting is in place when the host starts.
        RegWriteString(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, "LogPath", (db.Folder()).c_str());
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        m_pid = fork();
        if (m_pid == 0) {
            // The host's standard output becomes the pipe, which is how its port line reaches the
            // test.
            dup2(out[1], 1);
            close(out[0]);
            std::string web = std::string(ORV_SOURCE_DIR) + "/web";
            execl(host.c_str(), host.c_str(), "--port", "0", "--extension", extension.c_str(),
                  "--web", web.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it inherited from the test process.
            _exit(127);
        }
        // With the parent's copy of the write end open, fgets would wait forever if the child died
        // without printing; closed, it sees the end of the file.
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[512] = {};
        ASSERT_NE(fgets(line, sizeof(line), stream), nullptr) << "the host did not start";
        fclose(stream);
        // The port is the number after the last colon: a line ending in ":40123" gives 40123, and
        // atoi stops at whatever follows the digits.
        const char* colon = std::strrchr(line, ':');
        ASSERT_NE(colon, nullptr) << line;
        m_base = "http://127.0.0.1:" + std::to_string(std::atoi(colon + 1));
    }
    void TearDown() override {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Waits until the host has ended, so it is gone before the fixture's db member is
            // destroyed.
            waitpid(m_pid, &status, 0);
        }
    }
    // Sends a GET, or a POST when postXml is given. libcurl does not copy the POST body, so the
    // text must stay alive until the transfer ends, and the header list is freed only after it. A
    // failed transfer is recorded as a test failure, and the answer is returned with what had
    // arrived.
    Answer Get(const std::string& path, const char* postXml = nullptr) {
        Answer answer;
        CURL* curl = curl_easy_init();
        std::string url = m_base + path;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT,
                         "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/120.0 Safari/537.36");
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        curl_slist* headers = nullptr;
        if (postXml) {
            headers = curl_slist_append(headers, "Content-Type: text/xml");
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postXml);
        }
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << url;
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return answer;
    }

    CTestDb db;
    // Stays -1 when SetUp skips before the fork. TearDown tests for this because kill with -1
    // would signal every process the user may signal.
    pid_t m_pid = -1;
    std::string m_base;
};

TEST_F(Loopback, RenderedPageNotFoundXmlAndExceptionPage) {
    Answer page = Get("/about.orv");
    EXPECT_EQ(page.statusLine, "HTTP/1.1 200 OK");
    // The expected length comes from the body received, so this checks the header against the real
    // size as well as the order of the lines.
    EXPECT_NE(page.headers.find("Cache-Control: no-cache\r\nExpires: -1\r\nContent-type: "
                                "text/html\r\nContent-length: " +
                                std::to_string(page.body.size()) + "\r\nX-UA-Compatible: IE=5\r\n"),
              std::string::npos)
        << page.headers;
    EXPECT_NE(page.body.find("<title>About Lumora Tidewell</title>"), std::string::npos)
        << page.body;
    // The closing tags are 7 and 6 characters long, 13 together, so nothing may follow them.
    EXPECT_EQ(page.body.substr(page.body.size() - 13), "</root></XML>");

    Answer missing = Get("/nosuchpage.orv");
    EXPECT_EQ(missing.statusLine, "HTTP/1.1 404 Object not found.");
    EXPECT_EQ(missing.body,  // the header block's blank line comes first, as specified
              "\r\n<html><head><title>Object Not Found</title></head><body><h1>HTTP/1.1 404 Object "
              "Not Found</h1></body></html>");

    Answer xml = Get("/ticketboxlist.orv?OutputXML=1");
    EXPECT_EQ(xml.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(xml.headers.find("Content-type: text/xml\r\n"), std::string::npos);
    EXPECT_EQ(xml.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root>", 0), 0u);
    EXPECT_NE(xml.body.find("<TITLE>LeftPane</TITLE>"), std::string::npos);

    // The same unknown page as above, but with POSTXML=1 it is answered with status 200 and XML
    // instead of the 404 page.
    Answer script = Get("/nosuchpage.orv?POSTXML=1", "<root><Form><A>1</A></Form></root>");
    EXPECT_EQ(script.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(script.headers.find("Content-type: text/xml\r\n"), std::string::npos);

    // A stylesheet-only row whose stylesheet is not in the web folder fails to render.
    Answer failed = Get("/colorselect.orv");
    // The status is 200 here too, so only the body tells this failure from a rendered page.
    EXPECT_EQ(failed.statusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(failed.body.find("<title>Lumora Tidewell Exception</title>"), std::string::npos);
    EXPECT_NE(failed.body.find("Error while (Loading XSL: "), std::string::npos);
}

}  // namespace
