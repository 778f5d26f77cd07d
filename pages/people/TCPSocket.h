// CTCPSocket / CTCPClientSocket: a small blocking IPv4 TCP client with connect, send and
// receive time-outs, used to place calls through a telephony server's HTTP interface.
#pragma once

#include <string>

class CTCPSocket {
public:
    // Throws std::runtime_error("INVALID_SOCKET") when no socket can be made.
    CTCPSocket();
    CTCPSocket(const CTCPSocket& other);
    CTCPSocket& operator=(const CTCPSocket&) = delete;
    virtual ~CTCPSocket();

    // Sends line plus one line feed; throws std::runtime_error on failure.
    void Send(const std::string& line);
    // One line with its line feed, what was read before the peer closed, or "" when the
    // connection is closed, failed or timed out.
    std::string ReceiveLine();

    static constexpr int kDefaultTimeoutMs = 10000;

protected:
    int m_socket = -1;
    int* m_useCount = nullptr;
    int m_timeoutMs = kDefaultTimeoutMs;
};

class CTCPClientSocket : public CTCPSocket {
public:
    // Resolves host (first IPv4 address) and connects within timeoutMs; throws
    // std::runtime_error with the system's description on failure.
    CTCPClientSocket(const std::string& host, int port, int timeoutMs = kDefaultTimeoutMs);
};
