// Shared pieces of the browser tests: child processes (setup, host, chromedriver) and a small
// WebDriver client over libcurl that drives headless Chromium.
#pragma once

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/ODBCQuery.h"
#include "domain/TicketBoxViewFns.h"
#include "pages/framework/AgentCategories.h"

namespace browser_support {

namespace fs = std::filesystem;
inline const std::string kBin = ORV_BINARY_DIR;

// A child process; stdout is kept readable for the host's "listening on" line.
class Child {
public:
    explicit Child(std::vector<std::string> args, bool captureOut = false,
                   const std::string& dir = "") {
        int out[2] = {-1, -1};
        if (captureOut && pipe(out) != 0) throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            if (captureOut) {
                dup2(out[1], STDOUT_FILENO);
                close(out[0]);
                close(out[1]);
            }
            if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (captureOut) {
            close(out[1]);
            m_out = out[0];
        }
    }
    ~Child() {
        if (m_out >= 0) close(m_out);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(m_out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // False once the process has ended (it is then reaped).
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == 0) return true;
        m_pid = -1;
        return false;
    }
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

inline size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

inline std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            // Control characters (a script's line ends) must be escaped in JSON.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The text of the first "value" string of a WebDriver answer (enough for ids and script results).
inline std::string ValueString(const std::string& json, const std::string& after = "\"value\"") {
    size_t at = json.find(after);
    if (at == std::string::npos) return "";
    at = json.find('"', json.find(':', at + after.size()) + 1);
    if (at == std::string::npos) return "";
    std::string out;
    for (size_t i = at + 1; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i];
            continue;
        }
        const char escaped = json[++i];
        if (escaped == 'n')
            out += '\n';
        else if (escaped == 't')
            out += '\t';
        else if (escaped == 'r')
            out += '\r';
        else if (escaped == 'u' && i + 4 < json.size()) {
            const unsigned code = std::stoul(json.substr(i + 1, 4), nullptr, 16);
            i += 4;
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else
            out += escaped;
    }
    return out;
}

inline std::string Base64Decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, buffer = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

class WebDriver {
public:
    explicit WebDriver(int port) : m_base("http://127.0.0.1:" + std::to_string(port)) {}

    std::string Call(const char* method, const std::string& path, const std::string& body = "") {
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
        std::string answer;
        const std::string url = m_base + path;
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 60L);
        if (std::string(method) == "POST")
            curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.empty() ? "{}" : body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
        const CURLcode result = curl_easy_perform(curl.get());
        curl_slist_free_all(headers);
        if (result != CURLE_OK) return "";
        return answer;
    }

    bool Ready() { return Call("GET", "/status").find("\"ready\":true") != std::string::npos; }

    void Start(const std::string& profile) {
        const std::string answer =
            Call("POST", "/session",
                 // Hosts under test serve HTTPS with certificates made for the test.
                 R"({"capabilities":{"alwaysMatch":{"browserName":"chrome",)"
                 R"("acceptInsecureCerts":true,)"
                 R"("goog:loggingPrefs":{"browser":"ALL"},"goog:chromeOptions":)"
                 R"({"binary":"/usr/bin/chromium","args":["--headless=new","--no-sandbox",)"
                 R"("--disable-gpu","--disable-dev-shm-usage","--user-data-dir=)" +
                     profile + R"("]}}}})");
        m_session = ValueString(answer, "\"sessionId\"");
        if (m_session.empty()) throw std::runtime_error("no browser session: " + answer);
    }
    void Quit() {
        if (!m_session.empty()) Call("DELETE", "/session/" + m_session);
        m_session.clear();
    }

    void Go(const std::string& url) {
        Session("POST", "/url", "{\"url\":" + JsonString(url) + "}");
    }
    // The browser's Back and Reload buttons.
    void Back() { Session("POST", "/back", "{}"); }
    void Reload() { Session("POST", "/refresh", "{}"); }
    // Opens a new tab and answers its handle (commands still go to the current window).
    std::string NewTab() {
        return ValueString(Session("POST", "/window/new", "{\"type\":\"tab\"}"), "\"handle\"");
    }
    // Closes the current window or tab, as its close button does.
    void CloseWindow() { Session("DELETE", "/window", ""); }
    // Runs a script in the page; its result as text.
    std::string Script(const std::string& script) {
        return ValueString(Session("POST", "/execute/sync",
                                   "{\"script\":" + JsonString(script) + ",\"args\":[]}"));
    }
    // The visible browser window as PNG bytes.
    std::string Screenshot() {
        return Base64Decode(ValueString(Session("GET", "/screenshot", "")));
    }
    void SetWindowSize(int width, int height) {
        Session(
            "POST", "/window/rect",
            "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}");
    }
    // Scripts may run this long (a crawl step waits for nothing, but pages can be slow).
    void SetScriptTimeout(int ms) {
        Session("POST", "/timeouts", "{\"script\":" + std::to_string(ms) + "}");
    }

    // Moves the browsing context into the frame element css of the current context, or back to
    // the top window; false when there is no such frame.
    bool EnterFrame(const std::string& css) {
        const std::string id = Find(css);
        if (id.empty()) return false;
        Session("POST", "/frame",
                "{\"id\":{\"element-6066-11e4-a52e-4f735466cecf\":" + JsonString(id) + "}}");
        return true;
    }
    void TopFrame() { Session("POST", "/frame", "{\"id\":null}"); }

    std::string Find(const std::string& css) {
        const std::string answer = Session(
            "POST", "/element", "{\"using\":\"css selector\",\"value\":" + JsonString(css) + "}");
        return ValueString(answer, "\"element-6066-11e4-a52e-4f735466cecf\"");
    }
    void Click(const std::string& css) {
        const std::string id = Find(css);
        if (id.empty()) throw std::runtime_error("no element " + css);
        const std::string answer = Session("POST", "/element/" + id + "/click", "{}");
        if (answer.find("\"error\"") != std::string::npos)
            throw std::runtime_error("click on " + css + ": " + answer);
    }
    // Clicks once the element is there, trying again while the frame it is in reloads.
    void ClickWhenReady(const std::string& css, int seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            try {
                Click(css);
                return;
            } catch (const std::runtime_error&) {
                if (std::chrono::steady_clock::now() > end) throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    void Type(const std::string& css, const std::string& text) {
        const std::string id = Find(css);
        if (id.empty()) throw std::runtime_error("no element " + css);
        Session("POST", "/element/" + id + "/value", "{\"text\":" + JsonString(text) + "}");
    }
    // Commands go to the frame element found by css inside the current frame.
    void SwitchToFrame(const std::string& css) {
        const std::string id = Find(css);
        if (id.empty()) throw std::runtime_error("no frame " + css);
        Session("POST", "/frame",
                "{\"id\":{\"element-6066-11e4-a52e-4f735466cecf\":" + JsonString(id) + "}}");
    }
    void SwitchToTop() { Session("POST", "/frame", "{\"id\":null}"); }
    // Windows: the current one's handle, and commands going to another window.
    std::string WindowHandle() { return ValueString(Session("GET", "/window", "")); }
    void SwitchToWindow(const std::string& handle) {
        Session("POST", "/window", "{\"handle\":" + JsonString(handle) + "}");
    }
    // Switches to a window other than the given one once it is open; false after the time-out.
    bool SwitchToOtherWindow(const std::string& current, int seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            const std::string answer = Session("GET", "/window/handles", "");
            for (size_t at = answer.find('"', answer.find('[')); at != std::string::npos;) {
                const size_t close = answer.find('"', at + 1);
                if (close == std::string::npos) break;
                const std::string handle = answer.substr(at + 1, close - at - 1);
                if (handle != current) {
                    SwitchToWindow(handle);
                    return true;
                }
                at = answer.find('"', close + 1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The browser's cookies for the current page, as the WebDriver answer (JSON).
    std::string Cookies() { return Session("GET", "/cookie", ""); }
    // Answers a confirm() dialog with OK, or with Cancel.
    void AcceptAlert() { Session("POST", "/alert/accept", "{}"); }
    void DismissAlert() { Session("POST", "/alert/dismiss", "{}"); }
    // The text of the open dialog ("" when none is open).
    std::string AlertText() {
        const std::string answer = Session("GET", "/alert/text", "");
        return answer.find("\"error\"") != std::string::npos ? "" : ValueString(answer);
    }
    // The text of a dialog once one opens (a page may ask only after asking the server); ""
    // when none opens in time.
    std::string WaitForAlert(int seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const std::string text = AlertText();
            if (!text.empty() || std::chrono::steady_clock::now() > end) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The messages of level SEVERE that the browser's console received since the last call.
    std::vector<std::string> ConsoleErrors() {
        const std::string answer = Session("POST", "/se/log", "{\"type\":\"browser\"}");
        std::vector<std::string> errors;
        for (size_t at = answer.find("\"SEVERE\""); at != std::string::npos;
             at = answer.find("\"SEVERE\"", at + 8)) {
            const size_t start = answer.rfind('{', at);
            errors.push_back(ValueString(answer.substr(start), "\"message\""));
        }
        return errors;
    }

    // Polls the script until it answers "true"; false after the time-out.
    bool WaitFor(const std::string& condition, int seconds = 15) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Script("return String(" + condition + ");") == "true") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Presses and releases each key of text (UTF-8; "\ue007" is Enter) on the focused element.
    void Keys(const std::string& text) {
        std::string actions;
        for (size_t i = 0; i < text.size();) {
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            const std::string key = JsonString(text.substr(i, next - i));
            actions += std::string(actions.empty() ? "" : ",") +
                       "{\"type\":\"keyDown\",\"value\":" + key +
                       "},{\"type\":\"keyUp\",\"value\":" + key + "}";
            i = next;
        }
        Session(
            "POST", "/actions",
            "{\"actions\":[{\"type\":\"key\",\"id\":\"keyboard\",\"actions\":[" + actions + "]}]}");
    }

private:
    std::string Session(const char* method, const std::string& path, const std::string& body) {
        return Call(method, "/session/" + m_session + path, body);
    }
    std::string m_base;
    std::string m_session;
};

// A port nothing listens on now, as the kernel hands out for port 0: a guessed number can be taken
// by any other process of a parallel test run (chromedriver then exits at once).
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("no socket for a free port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    if (!bound) throw std::runtime_error("no free port");
    return ntohs(address.sin_port);
}

// A small web server on a free loopback port for what a test serves beside the system (another
// site's pages, a mail sender's images): answer gets each request's head and gives the whole
// response; the connection closes after it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<std::string(const std::string&)> answer)
        : m_answer(std::move(answer)) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("loopback server");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    int Port() const { return m_port; }

private:
    void Serve() {
        while (!m_stop) {
            pollfd wait{m_socket, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            char request[8192];
            const ssize_t got = ::recv(client, request, sizeof request, 0);
            if (got > 0) {
                const std::string response =
                    m_answer(std::string(request, static_cast<size_t>(got)));
                ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::function<std::string(const std::string&)> m_answer;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A fresh installation in a temporary run folder (setup with the given administrator password),
// the host serving it on a free port and a headless Chromium driven through chromedriver.
class InstalledSystemInBrowser : public ::testing::Test {
protected:
    InstalledSystemInBrowser(const char* name, const char* adminPassword)
        : m_name(name), m_adminPassword(adminPassword) {}

    void SetUp() override {
        for (const std::string& file :
             {kBin + "/host/orvhost", kBin + "/liborvisapi.so", kBin + "/setup/orvsetup"})
            if (!fs::exists(file)) GTEST_SKIP() << file << " is not built";
        if (!fs::exists("/usr/bin/chromedriver") || !fs::exists("/usr/bin/chromium"))
            GTEST_SKIP() << "chromium and chromedriver are not installed";

        m_run = fs::temp_directory_path() / ("orv-" + m_name + "-" + std::to_string(getpid()));
        fs::remove_all(m_run);
        fs::create_directories(m_run);
        if (const char* old = std::getenv("ORV_CONFIG")) m_oldConfig = old;
        setenv("ORV_CONFIG", (m_run / "tidewell.conf").c_str(), 1);
        std::vector<std::string> setupArgs{kBin + "/setup/orvsetup", "--run", m_run.string(),
                                           "--admin-password", m_adminPassword};
        if (m_demoTickets > 0) {
            setupArgs.push_back("--demo-tickets");
            setupArgs.push_back(std::to_string(m_demoTickets));
        }
        Child setup(setupArgs);
        ASSERT_EQ(setup.Wait(), 0) << "setup failed";
        Prepare();
        if (HasFatalFailure()) return;

        std::vector<std::string> hostArgs{kBin + "/host/orvhost",
                                          "--port",
                                          "0",
                                          "--extension",
                                          kBin + "/liborvisapi.so",
                                          "--web",
                                          std::string(ORV_SOURCE_DIR) + "/web"};
        hostArgs.insert(hostArgs.end(), m_hostOptions.begin(), m_hostOptions.end());
        m_host = std::make_unique<Child>(hostArgs, true, m_run.string());
        const std::string line = m_host->ReadLine();
        ASSERT_NE(line.find("listening on"), std::string::npos) << line;
        m_site = "http://127.0.0.1:" + line.substr(line.rfind(':') + 1) + "/";

        StartDriver();
        m_driver->Start((m_run / "profile").string());
        // The size the pages are made for; a test of narrow windows sets its own.
        m_driver->SetWindowSize(1366, 768);
    }

    // chromedriver on a free port. Tests start in parallel, so another process may take the port
    // between the look-up and chromedriver's bind: chromedriver then exits, and it is started
    // again on another port (a driver that answers while ours has ended is another test's).
    void StartDriver() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int port = FreePort();
            m_driverProcess = std::make_unique<Child>(std::vector<std::string>{
                "/usr/bin/chromedriver", "--port=" + std::to_string(port)});
            m_driver = std::make_unique<WebDriver>(port);
            for (int i = 0; i < 100 && m_driverProcess->Running() && !m_driver->Ready(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (m_driverProcess->Running()) return;
        }
        throw std::runtime_error("chromedriver did not start on any of five free ports");
    }

    void TearDown() override {
        // The pages' policy must hold for everything a test opened, whatever else it checked.
        if (m_driver)
            for (const std::string& line : m_driver->ConsoleErrors())
                if (line.find("Content Security Policy") != std::string::npos)
                    ADD_FAILURE() << "console: " << line;
        if (m_driver) m_driver->Quit();
        m_driver.reset();
        m_driverProcess.reset();
        m_host.reset();
        if (m_oldConfig.empty())
            unsetenv("ORV_CONFIG");
        else
            setenv("ORV_CONFIG", m_oldConfig.c_str(), 1);
        std::error_code ignored;
        if (!m_run.empty()) fs::remove_all(m_run, ignored);
    }

    // Types the user and password into the login form and presses "Log in", in the top window
    // (of the host's plain address unless another site is given).
    void SubmitLogin(const std::string& user, const std::string& password,
                     const std::string& site = "") {
        WebDriver& b = *m_driver;
        b.Go((site.empty() ? m_site : site) + "login.orv");
        ASSERT_TRUE(b.WaitFor("document.getElementById('loginForm') !== null"))
            << b.Script("return document.body.innerText;");
        b.Type("#username", user);
        b.Type("#password", password);
        b.Click("#loginButton");
    }

    // Logs in through the login form and waits for the frame page.
    void LogIn(const std::string& user, const std::string& password, const std::string& site = "") {
        SubmitLogin(user, password, site);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_driver->WaitFor("document.getElementById('mainFrame') !== null"))
            << m_driver->Script("return document.body.innerText;");
    }
    void LogInAsAdministrator() { LogIn("admin", m_adminPassword); }
    // Logs out with the menu's "Log out" (a plain GET of logout.orv would be refused: it ends
    // the session), from the application's top window of the site.
    void LogOut(const std::string& site = "") {
        WebDriver& b = *m_driver;
        b.Go((site.empty() ? m_site : site) + "tidewell.orv");
        ASSERT_TRUE(b.WaitFor("document.getElementById('menuLogout') !== null"))
            << b.Script("return document.body.innerText;");
        b.Click("#menuLogout");
        ASSERT_TRUE(b.WaitFor("document.getElementById('loggedOut') !== null"))
            << b.Script("return document.body.innerText;");
    }

    // Runs after setup, before the host starts (rows written here meet empty caches).
    virtual void Prepare() {}

    // Statements against the installation's database (ORV_CONFIG points at it).
    int QueryInt(const std::string& sql) {
        CODBCQuery query;
        int32_t value = -1;
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindCol(value, &len);
        query.Execute(sql.c_str());
        return query.Fetch() == 0 ? value : -1;
    }
    // First column of the first row as text, "" when there is no row or it is NULL.
    static std::string QueryText(CODBCQuery& query, const std::string& sql) {
        char value[4096] = {};
        SQLLEN len = 0;
        query.Initialize(1, 0);
        query.BindCol(value, sizeof value, &len);
        query.Execute(sql.c_str());
        return query.Fetch() == 0 && len != SQL_NULL_DATA ? value : "";
    }
    static std::string QueryText(const std::string& sql) {
        CODBCQuery query;
        return QueryText(query, sql);
    }
    void Exec(const std::string& sql) {
        CODBCQuery query;
        query.Initialize(1, 0);
        query.Execute(sql.c_str());
    }

    // An ordinary agent who logs in with the password, written in Prepare: a member of the
    // group of all agents (whose default rights he holds), with the views of his own box and
    // the categories his rights reach. His id.
    static std::string AddAgent(const std::string& login, const std::string& name,
                                const char* password) {
        if (sodium_init() < 0) throw std::runtime_error("sodium");
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str(hash, password, std::strlen(password),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            throw std::runtime_error("password hash");
        CODBCQuery q;
        auto exec = [&](const std::string& sql) {
            q.Initialize(1, 0);
            q.Execute(sql.c_str());
        };
        exec(
            "INSERT INTO Objects (ActualID,ObjectTypeID,BuiltIn,UseDefaultRights) VALUES "
            "(0,1,0,1)");
        const std::string object = QueryText(q, "SELECT MAX(ObjectID) FROM Objects");
        q.Initialize(1, 0);
        q.BindParam(hash);
        q.Execute(("INSERT INTO Agents (LoginName,Password,Name,IsEnabled,ObjectID,StyleSheetID,"
                   "HasLoggedIn,DefaultTicketBoxID) VALUES ('" +
                   login + "',?,'" + name + "',1," + object + ",1,1,1)")
                      .c_str());
        const std::string agent =
            QueryText(q, "SELECT AgentID FROM Agents WHERE LoginName='" + login + "'");
        exec("UPDATE Objects SET ActualID=" + agent + " WHERE ObjectID=" + object);
        exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (" + agent + ",1)");
        domain::CreateDefaultTicketBoxViews(*q.GetConnection(), std::stoi(agent), std::stoi(agent));
        RefreshAgentTicketCategories(*q.GetConnection(), std::stoi(agent));
        return agent;
    }

    std::string m_name;
    std::string m_adminPassword;
    int m_demoTickets = 0;                   // demo tickets the setup adds
    std::vector<std::string> m_hostOptions;  // the host's options beyond port, extension and web
    fs::path m_run;
    std::string m_oldConfig;
    std::string m_site;
    std::unique_ptr<Child> m_host, m_driverProcess;
    std::unique_ptr<WebDriver> m_driver;
};

}  // namespace browser_support
