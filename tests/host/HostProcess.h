// Runs the web-server host as a child process on a free loopback port, and a raw HTTP client
// for the cases a library client will not produce (slow, cut-off, chunked, oversized).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class HostProcess {
public:
    // Extra command-line options follow the defaults (port 0, the echo extension, web folder).
    // https: the configuration (ORV_CONFIG) names a certificate, so the host also serves HTTPS.
    HostProcess(const std::string& webRoot, const std::vector<std::string>& options,
                int workers = 1, const std::string& extension = ORV_ECHO_EXT, bool https = false);
    ~HostProcess();
    unsigned short Port() const { return m_port; }
    unsigned short HttpsPort() const { return m_httpsPort; }
    // SIGTERM and wait; the exit status, or -1 when it did not end within the time.
    int Stop(int timeoutMs = 30000);

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    unsigned short m_httpsPort = 0;
};

// A connected loopback socket with a receive time-out; -1 on failure.
int Connect(unsigned short port, int timeoutMs = 10000);
bool SendAll(int fd, const std::string& data);
// Everything until the peer closes (or the time-out passes).
std::string ReadAll(int fd);
// One request on a fresh connection; the whole answer.
std::string RawRequest(unsigned short port, const std::string& request);
// The status line's code, or 0.
int StatusOf(const std::string& response);
std::string BodyOf(const std::string& response);
uint32_t Fingerprint(const std::string& data);
