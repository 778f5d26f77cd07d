// Settings of the web-server host, from its command line, and its HTTPS settings from the
// configuration store (shared with the extension, so that one file says how the system is
// reached).
#pragma once

#include <cstdint>
#include <string>

struct HostConfig {
    std::string address = "127.0.0.1";
    unsigned short port = 8080;           // 0: any free port (printed at start)
    std::string extensionPath;            // the extension library to load
    std::string webRoot;                  // static files and stylesheets
    std::string urlPrefix = "/";          // URL folder the web root is served under
    std::string startPage = "login.orv";  // where the bare site address leads
    int ioThreads = 4;
    int timeoutSeconds = 30;  // every read and write of a connection
    // How long a request may wait for a worker before it is answered that the help desk is
    // busy; -1: as long as timeoutSeconds, 0: not at all once every worker is taken.
    int workerWaitSeconds = -1;
    uint32_t maxHeaderBytes = 16384;  // request line and headers
    uint64_t maxBodyBytes = 64ull << 20;
    uint32_t preReadBytes = 48 * 1024;  // body bytes handed over with the request

    // HTTPS is served on httpsPort (0: any free port, printed at start) of the same address
    // when a certificate file is named.
    std::string certificateFile;  // PEM: the server's certificate, then any intermediates
    std::string privateKeyFile;   // PEM, unencrypted
    unsigned short httpsPort = 8443;
    // The reverse proxy in front of the host: only requests from this address may say, by
    // X-Forwarded-Proto, that their client used HTTPS, and name their client by X-Forwarded-For.
    std::string trustedProxy;

    bool Https() const { return !certificateFile.empty(); }
    int WorkerWaitSeconds() const {
        return workerWaitSeconds < 0 ? timeoutSeconds : workerWaitSeconds;
    }

    // Fills the settings from argv; false (with a message) on a bad option.
    bool Parse(int argc, char** argv, std::string& error);
    // Reads the HTTPS values of the configuration store; false (with a message) when they
    // cannot be used.
    bool ReadStore(std::string& error);
};
