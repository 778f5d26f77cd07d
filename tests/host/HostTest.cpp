// The host over loopback: static files, extension requests with every kind of form, bodies
// beyond the first read, de-chunking, refusals, slow and vanishing clients, a full queue, a
// request no worker takes in time, and shutdown with requests still queued.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"

namespace fs = std::filesystem;

namespace {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web = fs::temp_directory_path() / ("orvhost-web-" + std::to_string(getpid()));
        fs::create_directories(m_web / "Stylesheets");
        std::ofstream(m_web / "Stylesheets" / "Standard.css") << "body{color:red}";
        std::ofstream(m_web / "secret.orv") << "<xsl:stylesheet SECRET/>";
    }
    void TearDown() override { fs::remove_all(m_web); }

    std::unique_ptr<HostProcess> Start(std::vector<std::string> options = {}, int workers = 1) {
        options.insert(options.end(), {"--timeout", "2", "--pre-read", "16384", "--max-body",
                                       "4000000", "--max-header", "4096"});
        return std::make_unique<HostProcess>(m_web.string(), options, workers);
    }

    fs::path m_web;
};

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// A request through libcurl; form is either a url-encoded text or a mime form.
std::string Curl(const std::string& url, const std::string* postText, curl_mime* mime, long* status,
                 const std::string& trustedCertificate = "") {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!trustedCertificate.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificate.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    // An XML form goes as XML, as the pages' scripts send it.
    curl_slist* headers = url.find("POSTXML") != std::string::npos
                              ? curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8")
                              : nullptr;
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (postText) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postText->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postText->size()));
    }
    if (mime) curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK) << url;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return body;
}

std::string Base(const HostProcess& host) {
    return "http://127.0.0.1:" + std::to_string(host.Port());
}

std::string Attr(const std::string& name, const std::string& attribute, const std::string& value) {
    return name + "\" " + attribute + "=\"" + value + "\"";
}

}  // namespace

TEST_F(HostTest, ServesStaticFilesAndHandsOrvRequestsToTheExtension) {
    auto host = Start();
    long status = 0;
    // Case-insensitive fallback for the mixed-case names of the web folder.
    EXPECT_EQ(Curl(Base(*host) + "/stylesheets/standard.css", nullptr, nullptr, &status),
              "body{color:red}");
    EXPECT_EQ(status, 200);
    Curl(Base(*host) + "/missing.css", nullptr, nullptr, &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(
        StatusOf(RawRequest(host->Port(), "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n")),
        404);
    EXPECT_EQ(StatusOf(RawRequest(host->Port(),
                                  "POST /x.css HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")),
              405);
    // The bare site address leads to the login page.
    const std::string root = RawRequest(host->Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusOf(root), 302);
    EXPECT_NE(root.find("\r\nLocation: /login.orv\r\n"), std::string::npos) << root;

    // Stylesheets share the ".orv" ending: the extension answers, the file is never sent.
    for (const char* path : {"/secret.orv", "/SECRET.ORV", "/secret%2eorv"}) {
        const std::string answer = Curl(Base(*host) + path, nullptr, nullptr, &status);
        EXPECT_EQ(status, 200) << path;
        EXPECT_EQ(answer.find("stylesheet"), std::string::npos) << path;
        EXPECT_NE(answer.find("<request page="), std::string::npos) << answer;
    }
    const std::string answer =
        Curl(Base(*host) + "/app/ticketlist.orv?TicketID=12&q=a+b%26c", nullptr, nullptr, &status);
    EXPECT_NE(answer.find("page=\"ticketlist\""), std::string::npos) << answer;
    EXPECT_NE(answer.find(Attr("TICKETID", "value", "12")), std::string::npos) << answer;
    EXPECT_NE(answer.find(Attr("Q", "value", "a b&amp;c")), std::string::npos) << answer;
}

// Answers about web files are kept for a while: a link out of the web folder stays refused
// however often it is asked for, and a file that was missing is served as soon as it exists.
TEST_F(HostTest, KeptFileAnswersStillRefuseEscapesAndSeeNewFiles) {
    const fs::path outside = m_web.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "private.css") << "private";
    fs::create_directory_symlink(outside, m_web / "linked");
    auto host = Start();
    long status = 0;
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Curl(Base(*host) + "/stylesheets/standard.css", nullptr, nullptr, &status),
                  "body{color:red}");
        Curl(Base(*host) + "/linked/private.css", nullptr, nullptr, &status);
        EXPECT_EQ(status, 404) << round;
    }
    Curl(Base(*host) + "/late.css", nullptr, nullptr, &status);
    EXPECT_EQ(status, 404);
    std::ofstream(m_web / "late.css") << "late";
    EXPECT_EQ(Curl(Base(*host) + "/late.css", nullptr, nullptr, &status), "late");
    EXPECT_EQ(status, 200);
    fs::remove_all(outside);
}

TEST_F(HostTest, UrlEncodedMultipartAndXmlForms) {
    auto host = Start();
    long status = 0;
    const std::string text = "Subject=Hello+World&Body=line%0Done&empty=";
    std::string answer = Curl(Base(*host) + "/compose.orv", &text, nullptr, &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(answer.find(Attr("SUBJECT", "length", "11")), std::string::npos) << answer;
    EXPECT_NE(answer.find(Attr("EMPTY", "length", "0")), std::string::npos) << answer;

    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7) ^ (i >> 8));
    binary += "\r\n--";  // bytes that look like the start of a delimiter
    CURL* curl = curl_easy_init();
    curl_mime* mime = curl_mime_init(curl);
    auto addFile = [&](const char* name, const char* file, const std::string& data,
                       const char* type) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, name);
        curl_mime_data(part, data.data(), data.size());
        curl_mime_filename(part, file);
        curl_mime_type(part, type);
    };
    addFile("attach1", "report.bin", binary, "application/octet-stream");
    addFile("attach2", "C:\\Users\\x\\notes.txt", "plain text", "text/plain");
    addFile("attach3", "empty.dat", "", "application/octet-stream");
    curl_mimepart* field = curl_mime_addpart(mime);
    curl_mime_name(field, "Note");
    curl_mime_data(field, "a+b%20c", CURL_ZERO_TERMINATED);
    answer = Curl(Base(*host) + "/upload.orv?UploadID=0", nullptr, mime, &status);
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 200);
    EXPECT_NE(answer.find("name=\"ATTACH1\" length=\"" + std::to_string(binary.size()) +
                          "\" hash=\"" + std::to_string(Fingerprint(binary)) +
                          "\" filename=\"report.bin\" type=\"application/octet-stream\""),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("filename=\"notes.txt\" type=\"text/plain\""), std::string::npos);
    EXPECT_NE(answer.find(Attr("ATTACH3", "length", "0")), std::string::npos);
    EXPECT_NE(
        answer.find("name=\"NOTE\" length=\"7\" hash=\"" + std::to_string(Fingerprint("a+b%20c"))),
        std::string::npos);

    const std::string xml =
        "<root><Form><TicketID>7</TicketID><Name>\xE2\x82\xAC</Name></Form></root>";
    answer = Curl(Base(*host) + "/acl.orv?POSTXML=", &xml, nullptr, &status);
    EXPECT_NE(answer.find(Attr("TICKETID", "value", "7")), std::string::npos) << answer;
    EXPECT_NE(answer.find(Attr("NAME", "value", "\xE2\x82\xAC")), std::string::npos) << answer;
}

TEST_F(HostTest, BodiesBeyondTheFirstReadAndChunkedBodies) {
    auto host = Start();
    std::string value(300000, 'v');
    for (size_t i = 0; i < value.size(); i += 997) value[i] = 'w';
    const std::string body = "a=" + value;
    const std::string head =
        "POST /big.orv HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\n";
    std::string answer = RawRequest(
        host->Port(), head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_NE(
        answer.find("name=\"A\" length=\"300000\" hash=\"" + std::to_string(Fingerprint(value))),
        std::string::npos)
        << answer.substr(0, 300);

    // Chunked: the extension sees one body of the exact length.
    std::string chunked;
    for (size_t at = 0; at < body.size(); at += 40000) {
        const std::string piece = body.substr(at, 40000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunked += std::string(size) + "\r\n" + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    answer = RawRequest(host->Port(), head + "Transfer-Encoding: chunked\r\n\r\n" + chunked);
    EXPECT_NE(answer.find("length=\"300000\" hash=\"" + std::to_string(Fingerprint(value))),
              std::string::npos)
        << answer.substr(0, 300);

    // Expect: 100-continue is answered before the body is read.
    const int fd = Connect(host->Port());
    SendAll(fd, head + "Content-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    char interim[64] = {};
    ASSERT_GT(recv(fd, interim, sizeof interim - 1, 0), 0);
    EXPECT_EQ(std::string(interim).rfind("HTTP/1.1 100", 0), 0u);
    SendAll(fd, "a=xyz");
    EXPECT_NE(ReadAll(fd).find(Attr("A", "length", "3")), std::string::npos);
    close(fd);
}

TEST_F(HostTest, RefusesOversizedAndMalformedRequests) {
    auto host = Start();
    const std::string longHost(256, 'h');
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"GET /a.orv HTTP/1.1\r\nHost: " + longHost + "\r\n\r\n", 400},
        {"GET /a.orv HTTP/1.1\r\nHost: " + longHost.substr(1) + "\r\n\r\n", 200},
        {"GET /a.orv HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(5000, 'b') + "\r\n\r\n", 431},
        {"POST /a.orv HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\n", 413},
        {"GET /a%zz.orv HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /a%4.orv HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /a.orv% HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /%61.orv HTTP/1.1\r\nHost: x\r\n\r\n", 200},
        {"GET /a%00.orv HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"BLAH\r\n\r\n", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusOf(RawRequest(host->Port(), c.request)), c.status)
            << c.request.substr(0, 40);
}

TEST_F(HostTest, SlowAndVanishingClientsDoNotHoldTheServer) {
    auto host = Start();
    const int slow = Connect(host->Port());
    SendAll(slow, "GET /slow.orv HTTP/1.1\r\nHo");

    // A client that leaves in the middle of a body the worker is reading.
    const int vanishing = Connect(host->Port());
    SendAll(vanishing,
            "POST /cut.orv HTTP/1.1\r\nHost: x\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n" +
                std::string(30000, 'a'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(vanishing);

    long status = 0;
    Curl(Base(*host) + "/next.orv", nullptr, nullptr, &status);
    EXPECT_EQ(status, 200);

    const auto start = std::chrono::steady_clock::now();
    const std::string answer = ReadAll(slow);  // the read time-out (2 s) ends it
    close(slow);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(answer.empty() || StatusOf(answer) == 408) << answer;
}

TEST_F(HostTest, FullQueueIsRefusedAndShutdownAnswersQueuedRequests) {
    auto host = Start();
    // The one worker is held by a request that sleeps long enough for the queue to fill even on
    // a loaded machine.
    const int busy = Connect(host->Port(), 20000);
    SendAll(busy, "GET /busy.orv?sleep=8000 HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<int> queued;
    for (int i = 0; i < 33; ++i) {
        queued.push_back(Connect(host->Port(), 20000));
        SendAll(queued.back(), "GET /q.orv HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // Whichever of the 33 waiting requests reaches the full queue last is refused by the host at
    // once; on a loaded machine that need not be the one sent last.
    std::vector<pollfd> waiting;
    for (int fd : queued) waiting.push_back({fd, POLLIN, 0});
    ASSERT_EQ(poll(waiting.data(), waiting.size(), 6000), 1);
    const auto answered =
        std::find_if(waiting.begin(), waiting.end(), [](const pollfd& p) { return p.revents; });
    const std::string refused = ReadAll(answered->fd);
    EXPECT_EQ(StatusOf(refused), 503);
    EXPECT_EQ(refused.find("503 OK"), std::string::npos);
    close(answered->fd);
    queued.erase(queued.begin() + (answered - waiting.begin()));

    auto stopped = std::async(std::launch::async, [&] { return host->Stop(); });
    EXPECT_EQ(StatusOf(ReadAll(busy)), 200);  // the running job finishes
    close(busy);
    int rejected = 0;
    for (int fd : queued) {
        const std::string answer = ReadAll(fd);
        rejected += answer.rfind("HTTP/1.1 503 OK\r\n", 0) == 0;
        close(fd);
    }
    EXPECT_EQ(rejected, 32);
    EXPECT_EQ(stopped.get(), 0);
}

// A request that no worker takes waits as long as the host lets it, then is told that the help
// desk is busy and that nothing was done: as a page in the help desk's look for the browser, and
// as the refusal every script reads for a script; both say when to try again.
TEST_F(HostTest, ARequestNoWorkerTakesIsToldTheHelpDeskIsBusy) {
    auto host = Start({"--worker-wait", "1"});
    const auto start = std::chrono::steady_clock::now();
    const std::string page =
        RawRequest(host->Port(), "GET /mytickets.orv?busy HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(StatusOf(page), 503);
    for (const char* header :
         {"\r\nRetry-After: 5\r\n", "\r\nContent-Type: text/html", "\r\nContent-Security-Policy: "})
        EXPECT_NE(page.find(header), std::string::npos) << header << page;
    const std::string body = BodyOf(page);
    for (const char* part :
         {"<link rel=\"stylesheet\" href=\"./stylesheets/standard.css\">",
          "<h1 id=\"pageTitle\">The help desk is busy</h1>", "<section class=\"error-panel\"",
          "nothing was done", "<a href=\"\">Try again</a>"})
        EXPECT_NE(body.find(part), std::string::npos) << part << body;

    long status = 0;
    const std::string form = "<root><Form><Subject>x</Subject></Form></root>";
    const std::string xml = Curl(Base(*host) + "/save.orv?busy&POSTXML=1", &form, nullptr, &status);
    EXPECT_EQ(status, 503);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    for (const char* part : {"<error><title>The help desk is busy</title>",
                             "<message>The help desk is busy", "<complete>false</complete>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << xml;
    // A form posted again is no page to ask for again.
    EXPECT_EQ(
        BodyOf(RawRequest(host->Port(),
                          "POST /save.orv?busy HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"))
            .find("Try again"),
        std::string::npos);

    Curl(Base(*host) + "/next.orv", nullptr, nullptr, &status);
    EXPECT_EQ(status, 200);
}

TEST_F(HostTest, TransmitsFilesAndFileSlicesThenReportsToTheCompletionRoutine) {
    fs::create_directories(m_web / "files");
    std::string data(200000, '\0');  // several of the host's read pieces
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 31) ^ (i >> 9));
    std::ofstream(m_web / "files" / "blob.bin", std::ios::binary) << data;
    auto host = Start({}, 2);
    auto get = [&](const std::string& query) {
        return RawRequest(host->Port(), "GET /t.orv?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n");
    };

    struct Case {
        std::string query;
        size_t offset, length;
    };
    const Case cases[] = {
        {"", 0, data.size()},
        {"&offset=1000&length=5000", 1000, 5000},
        {"&offset=199990&length=100", 199990, 10},  // the slice ends with the file
    };
    for (const Case& c : cases) {
        // Read until the host closes: a transmitted file ends its connection.
        const std::string answer = get("transmit=/files/blob.bin" + c.query);
        ASSERT_EQ(StatusOf(answer), 200) << c.query;
        const std::string body = BodyOf(answer);
        EXPECT_EQ(body.size(), c.length) << c.query;
        EXPECT_TRUE(body == data.substr(c.offset, c.length)) << c.query;
        const size_t head = answer.size() - body.size();
        EXPECT_EQ(BodyOf(get("lasttransfer")),
                  "bytes=" + std::to_string(head + c.length) + " error=0")
            << c.query;
    }

    // A client that leaves mid-file: the routine hears of the failure, the host serves on.
    std::ofstream(m_web / "files" / "big.bin", std::ios::binary) << std::string(32 << 20, 'b');
    const int fd = Connect(host->Port());
    SendAll(fd, "GET /t.orv?transmit=/files/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    char first[4096];
    ASSERT_GT(recv(fd, first, sizeof first, 0), 0);
    close(fd);
    std::string outcome = "error=0";  // the previous transfer's, until this one ends
    for (int i = 0; i < 200 && outcome.find("error=0") != std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        outcome = BodyOf(get("lasttransfer"));
    }
    ASSERT_EQ(outcome.rfind("bytes=", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(" error=1231"), std::string::npos) << outcome;
    EXPECT_LT(std::stoull(outcome.substr(6)), 32ull << 20) << outcome;
}

#ifdef ORV_EXTENSION
TEST_F(HostTest, LoadsTheHelpDeskExtensionAndStopsCleanly) {
    auto host = std::make_unique<HostProcess>(
        m_web.string(), std::vector<std::string>{"--timeout", "5"}, 1, ORV_EXTENSION);
    const std::string answer =
        RawRequest(host->Port(), "GET /login.orv HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_GT(StatusOf(answer), 0) << answer.substr(0, 200);
    EXPECT_EQ(host->Stop(), 0);
}
#endif

// HTTPS with the configured certificate (a body beyond the first read and a transmitted file go
// through TLS as well), and the forwarded protocol and client believed only from the trusted
// proxy.
TEST_F(HostTest, ServesHttpsAndTrustsOnlyTheNamedProxy) {
    const std::string cert = (m_web / "cert.pem").string(), key = (m_web / "key.pem").string();
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -keyout " +
        key + " -out " + cert +
        " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
        "2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const fs::path store = m_web / "tidewell.conf";
    auto configure = [&](const std::string& proxy) {
        std::ofstream(store) << "[Software\\Corvane\\Lumora Tidewell]\nHttpsCertificate = sz:"
                             << cert << "\nHttpsPrivateKey = sz:" << key
                             << "\nHttpsPort = dword:0\nTrustedProxy = sz:" << proxy << "\n";
    };
    const char* old = std::getenv("ORV_CONFIG");
    const std::string oldConfig = old ? old : "";
    setenv("ORV_CONFIG", store.c_str(), 1);

    configure("127.0.0.1");
    {
        HostProcess host(m_web.string(), {"--pre-read", "16384"}, 1, ORV_ECHO_EXT, true);
        const std::string secure = "https://127.0.0.1:" + std::to_string(host.HttpsPort());
        long status = 0;
        const std::string body = "a=" + std::string(200000, 'x');
        std::string answer = Curl(secure + "/form.orv", &body, nullptr, &status, cert);
        EXPECT_EQ(status, 200);
        EXPECT_NE(answer.find("https=\"on\""), std::string::npos) << answer.substr(0, 200);
        EXPECT_NE(answer.find(Attr("A", "length", "200000")), std::string::npos)
            << answer.substr(0, 300);
        EXPECT_EQ(Curl(secure + "/stylesheets/standard.css", nullptr, nullptr, &status, cert),
                  "body{color:red}");
        std::ofstream(m_web / "file.bin") << std::string(150000, 'f');
        answer = Curl(secure + "/t.orv?transmit=/file.bin", nullptr, nullptr, &status, cert);
        EXPECT_EQ(answer.size(), 150000u);

        // Plain HTTP from the trusted proxy: its header decides.
        const std::string plain = "GET /p.orv HTTP/1.1\r\nHost: x\r\n";
        EXPECT_NE(RawRequest(host.Port(), plain + "X-Forwarded-Proto: https\r\n\r\n")
                      .find("https=\"on\""),
                  std::string::npos);
        EXPECT_NE(RawRequest(host.Port(), plain + "\r\n").find("https=\"off\""), std::string::npos);

        // Its client is the right-most forwarded address that is not the proxy; what the client
        // wrote further left, or an entry that is no address, never names it.
        const struct {
            const char* headers;
            const char* client;
        } forwarded[] = {
            {"X-Forwarded-For: 203.0.113.9, 198.51.100.4\r\n", "198.51.100.4"},
            {"X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 198.51.100.4, 127.0.0.1\r\n",
             "198.51.100.4"},
            {"X-Forwarded-For: [2001:db8::5]:443\r\n", "2001:db8::5"},
            {"X-Forwarded-For: 192.0.2.44:5123\r\n", "192.0.2.44"},
            {"X-Forwarded-For: 203.0.113.9, not-an-address\r\n", "127.0.0.1"},
            {"", "127.0.0.1"},
        };
        for (const auto& c : forwarded)
            EXPECT_NE(RawRequest(host.Port(), plain + c.headers + "\r\n")
                          .find(std::string("remote=\"") + c.client + "\""),
                      std::string::npos)
                << c.headers;
    }
    configure("192.0.2.7");
    {
        HostProcess host(m_web.string(), {}, 1, ORV_ECHO_EXT, true);
        const std::string answer =
            RawRequest(host.Port(),
                       "GET /p.orv HTTP/1.1\r\nHost: x\r\nX-Forwarded-Proto: https\r\n"
                       "X-Forwarded-For: 198.51.100.4\r\n\r\n");
        EXPECT_NE(answer.find("https=\"off\""), std::string::npos);
        EXPECT_NE(answer.find("remote=\"127.0.0.1\""), std::string::npos) << answer;
    }
    if (oldConfig.empty())
        unsetenv("ORV_CONFIG");
    else
        setenv("ORV_CONFIG", oldConfig.c_str(), 1);
}
