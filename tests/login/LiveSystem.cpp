// The installation fixture of the loopback tests.
#include "LiveSystem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/ODBCConn.h"
#include "db/ODBCQuery.h"
#include "foundation/Registry.h"

namespace {

int Run(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", 1);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : const_cast<std::vector<std::string>&>(args)) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string FormBody(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += name + "=" + Encode(value);
    }
    return out;
}

std::string AgentForm(int agentId, const std::string& login, const std::string& name,
                      const std::string& password, bool enabled, const std::string& groups,
                      int userType, const std::string& domain) {
    auto field = [](const std::string& tag, const std::string& value) {
        return "<" + tag + ">" + value + "</" + tag + ">";
    };
    return "<?xml version=\"1.0\"?><root><Form>" + field("Action", "update") +
           field("AgentID", std::to_string(agentId)) + field("Enabled", enabled ? "1" : "0") +
           field("FirstName", name) + field("AgentOrGroup", "Agent") + field("Agent", "0") +
           field("AppAgentOrGroup", "Agent") + field("AgentApp", "0") +
           field("UserType", std::to_string(userType)) + field("Domain", domain) +
           field("Password", password) + field("Username", login) +
           field("GroupIDCollection", groups) + field("PersonalDataMaxID", "0") +
           field("PersonalDataIDCollection", "") + field("DefaultEmail", "") +
           field("RequireGetOldest", "0") + "</Form></root>";
}

std::string HttpAnswer::Header(const char* name) const {
    const std::string prefix = std::string(name) + ":";
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        if (strncasecmp(headers.c_str() + start, prefix.c_str(), prefix.size()) == 0) {
            std::string value = headers.substr(start + prefix.size(), end - start - prefix.size());
            while (!value.empty() && value[0] == ' ') value.erase(0, 1);
            return value;
        }
        start = end + 2;
    }
    return "";
}

std::string HttpAnswer::Cookie(const std::string& name) const {
    const std::string line = "Set-Cookie: " + name + "=";
    const size_t at = headers.find(line);
    if (at == std::string::npos) return "";
    const size_t begin = at + line.size();
    return headers.substr(begin, headers.find(';', begin) - begin);
}

namespace {

void RunOnPgServer(const std::string& sql) {
    CODBCConn c;
    c.Connect(std::getenv("ORV_TEST_PG"));
    CODBCQuery q(c);
    q.Initialize(1, 0);
    q.Execute(sql.c_str());
}

}  // namespace

std::string LiveSystem::CreatePgDatabase(const std::string& name) {
    const char* pg = std::getenv("ORV_TEST_PG");
    if (!pg || !*pg) return "";
    RunOnPgServer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    RunOnPgServer("CREATE DATABASE " + name);
    std::string conn = pg;
    const size_t at = conn.find("Database=");
    conn.replace(at, conn.find(';', at) - at, "Database=" + name);
    return conn;
}

void LiveSystem::DropPgDatabase(const std::string& name) {
    const char* pg = std::getenv("ORV_TEST_PG");
    if (pg && *pg) RunOnPgServer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

LiveSystem::LiveSystem(const Options& options) {
    static int counter = 0;
    m_run = (std::filesystem::temp_directory_path() /
             ("orv-login-" + std::to_string(getpid()) + "-" + std::to_string(++counter)))
                .string();
    std::filesystem::remove_all(m_run);
    std::filesystem::create_directories(m_run);
    if (const char* old = std::getenv("ORV_CONFIG")) {
        m_hadConfig = true;
        m_oldConfig = old;
    }
    setenv("ORV_CONFIG", (m_run + "/tidewell.conf").c_str(), 1);
    if (!options.keyFile.empty())
        std::filesystem::copy_file(options.keyFile, m_run + "/tidewell.key");
    std::vector<std::string> setup = {ORV_SETUP_BIN, "--run", m_run, "--admin-password",
                                      kAdminPassword};
    if (!options.pgsql.empty()) setup.insert(setup.end(), {"--pgsql", options.pgsql});
    if (!options.sqlite.empty()) setup.insert(setup.end(), {"--sqlite", options.sqlite});
    if (options.demoTickets > 0)
        setup.insert(setup.end(), {"--demo-tickets", std::to_string(options.demoTickets)});
    if (Run(setup) != 0) throw std::runtime_error("setup failed");
    StartHost();
}

LiveSystem::~LiveSystem() {
    StopHost();
    m_query.reset();
    m_conn.reset();
    if (m_hadConfig)
        setenv("ORV_CONFIG", m_oldConfig.c_str(), 1);
    else
        unsetenv("ORV_CONFIG");
    std::error_code ignored;
    std::filesystem::remove_all(m_run, ignored);
}

void LiveSystem::StartHost() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {ORV_HOST_BIN,
                                     "--port",
                                     "0",
                                     "--extension",
                                     ORV_EXTENSION_LIB,
                                     "--web",
                                     std::string(ORV_SOURCE_DIR) + "/web"};
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(m_run.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos)
        throw std::runtime_error("host did not start: " + line);
    m_port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
}

void LiveSystem::StopHost() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    for (int waited = 0; waited < 30000; waited += 20) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

HttpAnswer LiveSystem::Request(const std::string& method, const std::string& target,
                               const std::string& cookie, const std::string& body,
                               const std::string& userAgent, const std::string& source) {
    // Like the system's own pages, which send the session's token with every request and an XML
    // form as XML.
    const auto token = m_tokens.find(cookie);
    std::string headers = token == m_tokens.end() ? "" : "X-ORV-Token: " + token->second + "\r\n";
    if (target.find("POSTXML") != std::string::npos) headers += "Content-Type: text/xml\r\n";
    return Send(method, target, cookie, body, headers, userAgent, source);
}

HttpAnswer LiveSystem::Send(const std::string& method, const std::string& target,
                            const std::string& cookie, const std::string& body,
                            const std::string& headerLines, const std::string& userAgent,
                            const std::string& source) {
    HttpAnswer answer;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return answer;
    }
    timeval tv{15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return answer;
    }
    std::string text = method + " " + target +
                       " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_port) +
                       "\r\nUser-Agent: " + userAgent + "\r\nConnection: close\r\n";
    if (!cookie.empty()) text += "Cookie: ORVSessionID=" + cookie + "\r\n";
    text += headerLines;
    if (method == "POST" && headerLines.find("Content-Type:") == std::string::npos)
        text += "Content-Type: application/x-www-form-urlencoded\r\n";
    if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) raw.append(buffer, n);
    close(fd);
    const size_t lineEnd = raw.find("\r\n");
    const size_t headEnd = raw.find("\r\n\r\n");
    if (lineEnd == std::string::npos || headEnd == std::string::npos) return answer;
    answer.statusLine = raw.substr(0, lineEnd);
    answer.status = raw.size() > 12 ? std::atoi(raw.c_str() + 9) : 0;
    answer.headers = raw.substr(lineEnd + 2, headEnd - lineEnd);
    answer.body = raw.substr(headEnd + 4);
    return answer;
}

std::string LiveSystem::Login(const std::string& user, const std::string& password,
                              const std::string& source, std::string* knownClient) {
    const HttpAnswer page = Request("GET", "/login.orv", "", "", kChrome, source);
    const std::string cookie = page.SessionCookie();
    const std::string body = FormBody({{"username", user}, {"password", password}});
    const HttpAnswer posted =
        knownClient && !knownClient->empty()
            ? Send("POST", "/login.orv", "", body,
                   "Cookie: ORVSessionID=" + cookie + "; ORVKnownClient=" + *knownClient + "\r\n",
                   kChrome, source)
            : Request("POST", "/login.orv", cookie, body, kChrome, source);
    if (posted.status != 302) return "";
    if (knownClient) *knownClient = posted.Cookie("ORVKnownClient");
    const std::string session = posted.SessionCookie();
    // The token every page of the session carries on its data island.
    const std::string island = Request("GET", "/formdump.orv", session, "", kChrome, source).body;
    const size_t at = island.find("data-token=\"");
    if (at != std::string::npos) {
        const size_t from = at + std::strlen("data-token=\"");
        m_tokens[session] = island.substr(from, island.find('"', from) - from);
    }
    return session;
}

std::string LiveSystem::TokenOf(const std::string& session) const {
    const auto found = m_tokens.find(session);
    return found == m_tokens.end() ? "" : found->second;
}

bool LiveSystem::Alive(const std::string& session) {
    return Request("GET", "/sessiontickler.orv", session).body.find("<Session Alive=\"1\"/>") !=
           std::string::npos;
}

HttpAnswer LiveSystem::PostMaintenance(const std::string& session, const std::string& page,
                                       const std::string& form) {
    return Request(
        "POST", "/" + page + "?POSTXML=1", session,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><Form>" + form + "</Form></root>");
}

std::string LiveSystem::AwaitMaintenance(std::string& session) {
    std::string results;
    // Up to two minutes: a busy machine restores slowly, and the loop ends at the outcome.
    for (int i = 0; i < 1200; ++i) {
        results = Request("GET", "/dbmaintenanceresults.orv?OutputXML=1", session).body;
        if (results.find("<TITLE>Tidewell Login</TITLE>") != std::string::npos)
            session = Login("admin", kAdminPassword);
        if (results.find("<Results Code=\"4\"") != std::string::npos ||
            results.find("<Results Code=\"5\"") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return results;
}

void LiveSystem::AddAgent(int id, const std::string& login, const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hash");
    // Test values only: plain letters and digits, so the texts may stand in the statement.
    Exec(
        "INSERT INTO Agents (AgentID,LoginName,Password,Name,IsEnabled,IsDeleted,IsNTUser,"
        "StyleSheetID,MaxReportRowsPerPage,HasLoggedIn,ObjectID) VALUES (" +
        std::to_string(id) + ",'" + login + "','" + hash + "','Agent " + login +
        "',1,0,0,1,0,1,0)");
    Exec("INSERT INTO AgentGroupings (AgentID,GroupID) VALUES (" + std::to_string(id) + ",1)");
}

CODBCQuery& LiveSystem::Db() {
    if (!m_query) {
        m_conn = std::make_unique<CODBCConn>();
        m_conn->Connect();
        m_query = std::make_unique<CODBCQuery>(m_conn.get());
    }
    return *m_query;
}

int LiveSystem::Exec(const std::string& sql) {
    Db().Initialize();
    return Db().Execute(sql.c_str());
}

int LiveSystem::QueryInt(const std::string& sql) {
    CODBCQuery& q = Db();
    int32_t value = -1;
    SQLLEN ind = 0;
    q.Initialize();
    q.BindCol(value, &ind);
    q.Execute(sql.c_str());
    const bool found = q.Fetch() == 0;
    q.Initialize();
    return found && ind >= 0 ? value : -1;
}

bool LiveSystem::QueryTime(const std::string& sql, TIMESTAMP_STRUCT& out) {
    CODBCQuery& q = Db();
    SQLLEN ind = 0;
    q.Initialize();
    q.BindCol(out, &ind);
    q.Execute(sql.c_str());
    const bool found = q.Fetch() == 0;
    q.Initialize();
    return found && ind >= 0;
}

void LiveSystem::SetParameter(int id, const std::string& value) {
    // Test values only: plain digits and letters, so the text may stand in the statement.
    Exec("DELETE FROM ServerParameters WHERE ServerParameterID=" + std::to_string(id));
    Exec("INSERT INTO ServerParameters (ServerParameterID,Description,DataValue) VALUES (" +
         std::to_string(id) + ",'test','" + value + "')");
}

void LiveSystem::SetConfigDWORD(const char* name, unsigned value) {
    RegWriteDWORD(HKEY_LOCAL_MACHINE, ORV_PRODUCT_KEY, name, value);
}
