// Child-process host and raw loopback client for the host tests.
#include "HostProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

// Starts the host as a child on port 0, which lets the system pick a free port, and learns the
// real port from the child's output. It returns only once the host has reported that it listens,
// and throws when the expected lines do not come.
HostProcess::HostProcess(const std::string& webRoot, const std::vector<std::string>& options,
                         int workers, const std::string& extension, bool https) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {ORV_HOST_BIN, "--port", "0",    "--extension",
                                     ORV_ECHO_EXT, "--web",  webRoot};
    args.insert(args.end(), options.begin(), options.end());
    m_pid = fork();
    if (m_pid == 0) {
        // The child's standard output becomes the pipe; after that both original descriptors are
        // surplus.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Set after the fork, so the parent's environment stays unchanged.
        setenv("ORV_ECHO_WORKERS", std::to_string(workers).c_str(), 1);
        // The pointers lead into the strings of args, which must not change before execv; the list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
        // parent, which then reads an empty line and throws.
        _exit(127);
    }
    // While the parent held the write end open, reading from a child that died would never reach
    // the end.
    close(out[1]);
    // The host prints "... listening on <address>:<port>" once it accepts connections.
    // With HTTPS, "HTTPS on <address>:<port>" follows.
    auto readLine = [fd = out[0]] {
        // Read byte by byte, so that nothing after the line break is taken from the next line.
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    };
    const std::string line = readLine();
    // Without HTTPS this substitute passes the check below and gives port 0.
    const std::string secure = https ? readLine() : "HTTPS on :0";
    close(out[0]);
    if (line.find("listening on") == std::string::npos || line.rfind(':') == std::string::npos)
        throw std::runtime_error("host did not start: " + line);
    if (secure.rfind("HTTPS on ", 0) != 0)
        throw std::runtime_error("host serves no HTTPS: " + secure);
    // The port follows the last colon: a line ending in ":8080" gives 8080.
    m_port = static_cast<unsigned short>(std::stoi(line.substr(line.rfind(':') + 1)));
    m_httpsPort = static_cast<unsigned short>(std::stoi(secure.substr(secure.rfind(':') + 1)));
}

HostProcess::~HostProcess() {
    if (m_pid > 0) Stop();
}

// Asks with SIGTERM and polls every 20 ms. Returns the exit code, or 128 plus the signal number
// (143 for SIGTERM), or -1 when nothing runs or the host had to be killed. Clearing m_pid makes a
// second call harmless to other processes.
int HostProcess::Stop(int timeoutMs) {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    // Waits without a limit, as SIGKILL cannot be ignored, and so leaves no zombie.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return -1;
}

// Returns a loopback socket the caller must close, or -1. The timeout bounds each receive: 1500 ms
// becomes 1 s and 500000 µs.
int Connect(unsigned short port, int timeoutMs) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Reads until the peer closes, an error occurs or the receive timeout passes, and returns what
// came without telling these apart.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) text.append(buffer, n);
    return text;
}

std::string RawRequest(unsigned short port, const std::string& request) {
    int fd = Connect(port);
    if (fd < 0) return {};
    // The result is not checked: a host may answer and close before it has taken the whole
    // request, and that answer is still wanted.
    SendAll(fd, request);
    std::string answer = ReadAll(fd);
    close(fd);
    return answer;
}

int StatusOf(const std::string& response) {
    // In "HTTP/1.1 200" the status starts at offset 9 and ends at 12, hence the minimum length.
    // Anything else gives 0.
    if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
    return std::atoi(response.c_str() + 9);
}

// Returns the bytes as received, so a chunked body keeps its chunk sizes. Without the blank line
// after the headers the result is empty.
std::string BodyOf(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// 32-bit FNV-1a: the unsigned product wraps by design, and empty data gives the start value.
uint32_t Fingerprint(const std::string& data) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : data) hash = (hash ^ c) * 16777619u;
    return hash;
}
