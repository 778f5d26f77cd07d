// The TCP client of click-to-call. Every wait is bounded: a telephony server that accepts but
// never answers ends the call with an error instead of holding a worker thread.
#include "pages/people/TCPSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Opens an IPv4 stream socket and shares it between copies through a counter on the heap; the last
// copy destroyed closes it. CTCPClientSocket builds on this by resolving and connecting in its
// constructor, so Send and ReceiveLine are meant to be used on that derived object. Failures to
// open, connect or send are thrown, while a failed read comes back as an empty string.
CTCPSocket::CTCPSocket() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) throw std::runtime_error("INVALID_SOCKET");
    m_useCount = new int(1);
}

CTCPSocket::CTCPSocket(const CTCPSocket& other)
    : m_socket(other.m_socket), m_useCount(other.m_useCount), m_timeoutMs(other.m_timeoutMs) {
    // The copy uses the same descriptor and counter, so neither may be released until both objects
    // are gone.
    ++*m_useCount;
}

CTCPSocket::~CTCPSocket() {
    if (m_useCount && --*m_useCount == 0) {
        ::close(m_socket);
        delete m_useCount;
    }
}

void CTCPSocket::Send(const std::string& line) {
    const std::string data = line + "\n";
    size_t sent = 0;
    while (sent < data.size()) {
        // A send may take only part of the data, so the loop goes on from the first unsent byte.
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE could end the
        // process.
        const ssize_t n = ::send(m_socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::strerror(errno));
        sent += static_cast<size_t>(n);
    }
}

std::string CTCPSocket::ReceiveLine() {
    std::string line;
    for (;;) {
        char c = 0;
        // Reading one byte at a time never takes bytes beyond the line feed, so no buffer has to
        // be kept between calls.
        const ssize_t n = ::recv(m_socket, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};  // error or time-out
        if (n == 0) return line;
        line += c;
        if (c == '\n') return line;
    }
}

// The base part is complete before this body runs, so a throw from here still runs its destructor
// and closes the socket.
CTCPClientSocket::CTCPClientSocket(const std::string& host, int port, int timeoutMs) {
    m_timeoutMs = timeoutMs;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) throw std::runtime_error(::gai_strerror(rc));
    // Copied out because the list that holds it is freed next.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<uint16_t>(port));

    // Non-blocking mode lets poll bound the connect; the saved flags are put back afterwards so
    // that sends and reads block again.
    const int flags = ::fcntl(m_socket, F_GETFL, 0);
    ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) throw std::runtime_error(std::strerror(errno));
        pollfd p{m_socket, POLLOUT, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready == 0) throw std::runtime_error(std::strerror(ETIMEDOUT));
        // A refused connection also makes the socket ready, so SO_ERROR has to tell success from
        // failure.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
        if (ready < 0 || error != 0) throw std::runtime_error(std::strerror(error ? error : errno));
    }
    ::fcntl(m_socket, F_SETFL, flags);
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}
