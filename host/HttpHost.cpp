// Boost.Beast implementation of the host. Each connection reads one request at a time; a
// ".orv" request becomes an Exchange whose control-block callbacks, called synchronously from
// the extension's threads, run as asynchronous operations on the connection's strand.
#include "host/HttpHost.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OrvVersion.h"
#include "foundation/Utf8.h"
#include "host/BusyAnswer.h"
#include "host/WebFiles.h"
#include "platform/ProtectiveHeaders.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

constexpr size_t kMaxHostHeader = 255;
constexpr size_t kFileChunk = 65536;
// Body bytes held back before they go out in one write; the rest leaves when the extension ends
// the request.
constexpr size_t kPendingLimit = 65536;

// Set on the host's I/O threads: a blocking callback there would wait for itself.
thread_local bool t_onIoThread = false;

std::string PlainAnswer(int code, const char* reason, bool headOnly = false) {
    std::string body = std::string("<html><body><h1>") + std::to_string(code) + " " + reason +
                       "</h1></body></html>";
    std::string text =
        "HTTP/1.1 " + std::to_string(code) + " " + reason +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n" + ProtectiveHeaderLines() + "\r\n";
    if (!headOnly) text += body;
    return text;
}

// A redirect for a browser; the target is the host's own configuration, never the request's.
std::string RedirectAnswer(const std::string& location, bool headOnly) {
    const std::string body =
        "<html><body><a href=\"" + location + "\">" + location + "</a></body></html>";
    std::string text =
        "HTTP/1.1 302 Found\r\nLocation: " + location +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    if (!headOnly) text += body;
    return text;
}

std::string UpperVariableName(std::string_view header) {
    std::string name = "HTTP_";
    for (char c : header) name += c == '-' ? '_' : AsciiUpper(c);
    return name;
}

// An IPv4 client of a dual-stack socket as the IPv4 address it is.
net::ip::address Unmapped(net::ip::address address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    return address;
}

// One X-Forwarded-For entry: an address, perhaps with a port ("192.0.2.1:4711",
// "[2001:db8::1]:80").
std::optional<net::ip::address> ForwardedAddress(std::string_view entry) {
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
        entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (!entry.empty() && entry.front() == '[') {
        const size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        entry = entry.substr(1, close - 1);
    } else if (std::count(entry.begin(), entry.end(), ':') == 1) {
        entry = entry.substr(0, entry.find(':'));
    }
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(std::string(entry), ec);
    if (ec) return std::nullopt;
    return Unmapped(address);
}

// The client behind the trusted proxy: the right-most entry of the X-Forwarded-For lists that is
// not the proxy itself. Entries further left were written by the client, or by proxies nobody
// vouches for, and prove nothing; an entry that is no address ends the walk (none is found).
std::optional<net::ip::address> ForwardedClient(const std::vector<std::string_view>& lists,
                                                const net::ip::address& proxy) {
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const size_t comma = rest.rfind(',');
            const std::string_view entry =
                comma == std::string_view::npos ? rest : rest.substr(comma + 1);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
            if (entry.find_first_not_of(" \t") == std::string_view::npos) continue;
            const std::optional<net::ip::address> address = ForwardedAddress(entry);
            if (!address) return std::nullopt;
            if (*address != proxy) return address;
        }
    }
    return std::nullopt;
}

}  // namespace

class Connection;

// One ".orv" request while the extension holds it.
struct Exchange {
    std::shared_ptr<Connection> connection;
    EXTENSION_CONTROL_BLOCK ecb{};
    std::string method, query, path, contentType;
    std::vector<unsigned char> preRead;
    std::vector<std::pair<std::string, std::string>> variables;
    bool bodyComplete = false;  // every body byte has been read from the socket
    bool headerSent = false;
    // The header and the body bytes not yet on the socket. A page is written in many small
    // synchronous pieces; they leave together, so that a page costs the socket one write (and the
    // client one wake-up) rather than one per piece.
    std::string pending;
    bool keepConnection = false;
    std::atomic<bool> done{false};

    // Ready for the connection's next request; texts and buffers keep their room, which
    // spares a round of allocations per request.
    void Clear() {
        connection.reset();
        ecb = {};
        method.clear();
        query.clear();
        path.clear();
        contentType.clear();
        preRead.clear();
        variables.clear();
        bodyComplete = headerSent = keepConnection = false;
        pending.clear();
        done = false;
    }
};

using WaitClock = std::chrono::steady_clock;

struct HttpHost::Impl {
    HostConfig config;
    ExtensionApi extension;
    net::io_context io;
    tcp::acceptor acceptor{io};
    tcp::acceptor tlsAcceptor{io};
    std::optional<net::ssl::context> tls;  // set when the host serves HTTPS
    std::optional<net::ip::address> trustedProxy;
    std::vector<std::thread> threads;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::atomic<bool> stopping{false};

    // Requests the extension's queue had no room for, oldest first. They are handed over again
    // as earlier requests end (and on a short timer, since the worker that ended one takes its
    // next request from the queue a moment later); one that waited longer than the host lets a
    // request wait for a worker is answered that the help desk is busy.
    std::mutex waitLock;
    std::deque<std::pair<std::shared_ptr<Connection>, WaitClock::time_point>> waiting;
    std::atomic<size_t> waitingCount{0};
    net::steady_timer retryTimer{io};
    bool retryArmed = false;  // under waitLock

    void Accept(tcp::acceptor& from, bool secure);
    // Puts a request in line; `front` for one that was in line already and was refused again.
    void Wait(std::shared_ptr<Connection> connection, WaitClock::time_point since, bool front);
    // Hands the oldest waiting request to the extension again (answering those that waited too
    // long, or all of them once the host stops).
    void HandOverWaiting();
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, HttpHost::Impl& host, bool secure)
        : m_host(host), m_config(host.config) {
        if (secure)
            m_tls.emplace(std::move(socket), *host.tls);
        else
            m_plain.emplace(std::move(socket));
    }

    void Begin() {
        beast::error_code ignored;
        m_remote = Tcp().socket().remote_endpoint(ignored);
        m_local = Tcp().socket().local_endpoint(ignored);
        if (!m_tls) {
            net::dispatch(Tcp().get_executor(),
                          [self = shared_from_this()] { self->ReadHeader(); });
            return;
        }
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        m_tls->async_handshake(net::ssl::stream_base::server,
                               [self = shared_from_this()](beast::error_code ec) {
                                   if (ec) return self->Tcp().close();
                                   self->m_handshakeDone = true;
                                   self->ReadHeader();
                               });
    }

    // The request came over TLS to this host, or through the trusted proxy that says its
    // client used HTTPS.
    bool Secure(const std::string* forwardedProto) const {
        if (m_tls) return true;
        if (!FromTrustedProxy() || !forwardedProto) return false;
        return beast::iequals(*forwardedProto, "https");
    }

    bool FromTrustedProxy() const {
        return m_host.trustedProxy && Unmapped(m_remote.address()) == *m_host.trustedProxy;
    }

    // The client's address: the peer's own, or behind the trusted proxy the client's it forwards
    // (the proxy's own when it forwards none), so that every agent behind the proxy is not one
    // client to the login throttle, the IP ranges and the session checks.
    std::string ClientAddress(const std::vector<std::string_view>& forwardedFor) const {
        const net::ip::address peer = Unmapped(m_remote.address());
        if (!FromTrustedProxy()) return peer.to_string();
        return ForwardedClient(forwardedFor, peer).value_or(peer).to_string();
    }

    // Runs op on the strand and waits for it to call its completion: for the extension's
    // synchronous callbacks.
    template <class Op>
    bool RunBlocking(Op op, size_t& transferred) {
        if (t_onIoThread) {
            errno = ERROR_INVALID_PARAMETER;
            return false;
        }
        std::promise<std::pair<beast::error_code, size_t>> promise;
        auto future = promise.get_future();
        net::post(Tcp().get_executor(), [this, &op, &promise, self = shared_from_this()] {
            op([&promise](beast::error_code ec, size_t n) { promise.set_value({ec, n}); });
        });
        auto [ec, n] = future.get();
        transferred = n;
        if (ec) {
            errno = ERROR_NETWORK_UNREACHABLE;
            m_broken = true;
            return false;
        }
        return true;
    }

    // Writes on the calling (extension) thread. While the extension holds a request nothing
    // else uses the socket, so the bytes go straight out without a trip to the I/O threads.
    bool Write(const std::string& head, const void* data, size_t length) {
        if (m_broken) {
            errno = ERROR_NETWORK_UNREACHABLE;
            return false;
        }
        if (m_tls) return WriteTls(head, data, length);
        iovec parts[2] = {{const_cast<char*>(head.data()), head.size()},
                          {const_cast<void*>(data), length}};
        iovec* next = parts;
        int count = 2;
        const int fd = Tcp().socket().native_handle();
        while (count > 0) {
            if (next->iov_len == 0) {
                ++next;
                --count;
                continue;
            }
            msghdr message{};
            message.msg_iov = next;
            message.msg_iovlen = count;
            const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                pollfd wait{fd, POLLOUT, 0};
                if (errno != EINTR && poll(&wait, 1, m_config.timeoutSeconds * 1000) <= 0) break;
                continue;
            }
            if (sent <= 0) break;
            size_t left = static_cast<size_t>(sent);
            while (count > 0 && left >= next->iov_len) {
                left -= next->iov_len;
                ++next;
                --count;
            }
            if (count > 0) {
                next->iov_base = static_cast<char*>(next->iov_base) + left;
                next->iov_len -= left;
            }
        }
        if (count == 0) return true;
        m_broken = true;
        errno = ERROR_NETWORK_UNREACHABLE;
        return false;
    }

    // Reads up to size body bytes; 0 at the end of the body.
    bool ReadBody(void* buffer, size_t size, size_t& got) {
        return RunBlocking(
            [this, buffer, size](auto complete) { ReadSome(buffer, size, std::move(complete)); },
            got);
    }

    // Ends the extension's hold. On the extension's own threads the next read starts right
    // here: nothing else uses the connection until then, its completion runs on the strand as
    // usual, and a trip to the I/O threads per request is saved. Called on an I/O thread (an
    // answer given inside the entry point) it goes by the strand, after Dispatch has returned.
    void Finish(bool keepConnection) {
        auto self = shared_from_this();  // EndExchange drops the exchange's reference
        if (t_onIoThread) {
            net::post(Tcp().get_executor(),
                      [self, keepConnection] { self->EndExchange(keepConnection); });
            return;
        }
        EndExchange(keepConnection);
    }

    void TransmitFile(HSE_TF_INFO info) {
        net::post(Tcp().get_executor(),
                  [self = shared_from_this(), info] { self->SendFileHead(info); });
    }

    tcp::endpoint Remote() const { return m_remote; }
    tcp::endpoint Local() const { return m_local; }

private:
    beast::tcp_stream& Tcp() { return m_tls ? beast::get_lowest_layer(*m_tls) : *m_plain; }
    const beast::tcp_stream& Tcp() const {
        return m_tls ? beast::get_lowest_layer(*m_tls) : *m_plain;
    }

    // Runs op with the stream the connection speaks through (TLS or plain TCP).
    template <class Op>
    void WithStream(Op&& op) {
        if (m_tls)
            op(*m_tls);
        else
            op(*m_plain);
    }

    // Every TLS record goes through the stream's state, so the bytes cannot go to the socket
    // directly as plain ones do: the write runs on the strand with the connection's time-out.
    // An answer given on an I/O thread (inside the entry point) is written there at once.
    bool WriteTls(const std::string& head, const void* data, size_t length) {
        const std::array<net::const_buffer, 2> buffers{net::buffer(head),
                                                       net::buffer(data, length)};
        beast::error_code ec;
        size_t written = 0;
        if (t_onIoThread) {
            net::write(*m_tls, buffers, ec);
        } else if (!RunBlocking(
                       [this, &buffers](auto complete) {
                           Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
                           net::async_write(*m_tls, buffers, std::move(complete));
                       },
                       written)) {
            return false;
        }
        if (!ec) return true;
        m_broken = true;
        errno = ERROR_NETWORK_UNREACHABLE;
        return false;
    }

    template <class Complete>
    void ReadSome(void* buffer, size_t size, Complete complete) {
        if (m_parser->is_done() || size == 0) return complete(beast::error_code{}, 0);
        auto& body = m_parser->get().body();
        body.data = buffer;
        body.size = size;
        body.more = true;
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        WithStream([&](auto& stream) {
            http::async_read_some(
                stream, m_buffer, *m_parser,
                [this, buffer, size, complete = std::move(complete), self = shared_from_this()](
                    beast::error_code ec, size_t) mutable {
                    if (ec == http::error::need_buffer) ec = {};
                    const size_t got = size - m_parser->get().body().size;
                    if (ec) return complete(ec, 0);
                    if (got == 0 && !m_parser->is_done())
                        return ReadSome(buffer, size, std::move(complete));
                    complete(ec, got);
                });
        });
    }

    void ReadHeader() {
        m_parser.emplace();
        m_parser->header_limit(m_config.maxHeaderBytes);
        m_parser->body_limit(m_config.maxBodyBytes);
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        WithStream([&](auto& stream) {
            http::async_read_header(
                stream, m_buffer, *m_parser,
                [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
        });
    }

    void OnHeader(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == net::error::eof) return Close();
        if (ec == http::error::header_limit) return Refuse(431, "Request Header Fields Too Large");
        if (ec == http::error::body_limit) return Refuse(413, "Payload Too Large");
        if (ec == beast::error::timeout) return Refuse(408, "Request Timeout");
        if (ec) return Refuse(400, "Bad Request");
        auto& request = m_parser->get();
        const std::string_view target(request.target().data(), request.target().size());
        const size_t mark = target.find('?');
        const std::string query(mark == std::string_view::npos ? std::string_view{}
                                                               : target.substr(mark + 1));
        // A request that comes while the host stops is no more taken than one no worker takes.
        if (m_host.stopping)
            return Answer(BusyAnswer(WantsXmlAnswer(query), request.method() == http::verb::get));
        if (request[http::field::host].size() > kMaxHostHeader) return Refuse(400, "Bad Request");
        std::string path;
        if (!DecodeUrlPath(target.substr(0, mark), path) || path.empty() || path[0] != '/')
            return Refuse(400, "Bad Request");
        if (IsExtensionPath(path)) return BeginExchange(std::move(path), query);
        ServeStatic(path);
    }

    void ServeStatic(const std::string& path) {
        auto& request = m_parser->get();
        const bool head = request.method() == http::verb::head;
        if (request.method() != http::verb::get && !head) return Refuse(405, "Method Not Allowed");
        // The site's bare address is what people type and what the README gives: it leads to
        // the login page.
        if (path == m_config.urlPrefix || path + '/' == m_config.urlPrefix)
            return Answer(RedirectAnswer(m_config.urlPrefix + m_config.startPage, head));
        const std::string file =
            MapUrlToFile(m_host.config.webRoot, m_config.urlPrefix, path, true);
        // Stylesheets share the ".orv" ending and are never handed out as files.
        if (file.empty() || IsExtensionPath(file)) return Refuse(404, "Not Found", head);
        http::response<http::file_body> response{http::status::ok, request.version()};
        beast::error_code ec;
        response.body().open(file.c_str(), beast::file_mode::scan, ec);
        if (ec) return Refuse(404, "Not Found", head);
        response.set(http::field::content_type, std::string(ContentTypeFor(file)));
        for (const auto& [name, value] : kProtectiveHeaders) response.set(name, value);
        response.prepare_payload();
        const bool keep = request.keep_alive() && m_parser->is_done();
        response.keep_alive(keep);
        auto shared = std::make_shared<http::response<http::file_body>>(std::move(response));
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        auto done = [self = shared_from_this(), shared, keep](beast::error_code ec, size_t) {
            if (ec || !keep) return self->Close();
            self->ReadHeader();
        };
        WithStream([&](auto& stream) {
            if (head) {
                auto serializer =
                    std::make_shared<http::response_serializer<http::file_body>>(*shared);
                http::async_write_header(
                    stream, *serializer,
                    [serializer, done](beast::error_code ec, size_t n) mutable { done(ec, n); });
            } else {
                http::async_write(stream, *shared, done);
            }
        });
    }

    void BeginExchange(std::string path, std::string query) {
        auto& request = m_parser->get();
        if (m_exchange)
            m_exchange->Clear();
        else
            m_exchange = std::make_unique<Exchange>();
        Exchange& x = *m_exchange;
        x.method.assign(request.method_string().data(), request.method_string().size());
        x.path = std::move(path);
        x.query = std::move(query);
        const auto type = request[http::field::content_type];
        x.contentType.assign(type.data(), type.size());
        for (const auto& field : request)
            x.variables.emplace_back(UpperVariableName(std::string_view(
                                         field.name_string().data(), field.name_string().size())),
                                     std::string(field.value()));

        if (beast::iequals(request[http::field::expect], "100-continue") && !m_parser->is_done()) {
            auto text = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
            WithStream([&](auto& stream) {
                net::async_write(stream, net::buffer(*text),
                                 [self = shared_from_this(), text](beast::error_code ec, size_t) {
                                     if (ec) return self->Close();
                                     self->PreRead();
                                 });
            });
            return;
        }
        PreRead();
    }

    // A chunked body is read whole (its length must be known); of a body with a length only
    // the first piece is read, the extension reads the rest.
    void PreRead() {
        Exchange& x = *m_exchange;
        const auto length = m_parser->content_length();
        const size_t want = length ? std::min<uint64_t>(*length, m_config.preReadBytes)
                                   : static_cast<size_t>(m_config.maxBodyBytes);
        if (m_parser->is_done() || x.preRead.size() >= want) {
            x.bodyComplete = m_parser->is_done() || (length && x.preRead.size() == *length);
            return Dispatch(length ? *length : x.preRead.size());
        }
        const size_t old = x.preRead.size();
        const size_t piece = length ? want - old : std::min<size_t>(kFileChunk, want - old);
        x.preRead.resize(old + piece);
        ReadSome(x.preRead.data() + old, piece,
                 [this, old, self = shared_from_this()](beast::error_code ec, size_t got) {
                     Exchange& x = *m_exchange;
                     if (ec == http::error::body_limit) return Refuse(413, "Payload Too Large");
                     if (ec) return Close();
                     x.preRead.resize(old + got);
                     if (got == 0 && !m_parser->is_done()) return Close();
                     PreRead();
                 });
    }

    void Dispatch(uint64_t total) {
        Exchange& x = *m_exchange;
        x.connection = shared_from_this();
        auto& ecb = x.ecb;
        ecb.cbSize = sizeof ecb;
        ecb.ConnID = &x;
        ecb.lpszMethod = x.method.data();
        ecb.lpszQueryString = x.query.data();
        ecb.lpszPathInfo = x.path.data();
        ecb.lpszContentType = x.contentType.data();
        ecb.cbTotalBytes = static_cast<DWORD>(total);
        ecb.cbAvailable = static_cast<DWORD>(x.preRead.size());
        ecb.lpbData = x.preRead.data();
        ecb.GetServerVariable = &GetServerVariable;
        ecb.WriteClient = &WriteClient;
        ecb.ReadClient = &ReadClient;
        ecb.ServerSupportFunction = &ServerSupport;
        Tcp().expires_never();
        // Requests already waiting go first.
        if (m_host.waitingCount > 0)
            return m_host.Wait(shared_from_this(), WaitClock::now(), false);
        const DWORD status = m_host.extension.proc(&ecb);
        if (status == HSE_STATUS_PENDING) return;
        if (status == HSE_STATUS_ERROR)
            return m_host.Wait(shared_from_this(), WaitClock::now(), false);
        m_exchange->connection.reset();
        EndExchange(false);
    }

public:
    // A waiting request's next turn, on its strand.
    void HandOver(WaitClock::time_point since) {
        if (m_host.stopping) return GiveUp();
        const DWORD status = m_host.extension.proc(&m_exchange->ecb);
        if (status == HSE_STATUS_PENDING) return m_host.HandOverWaiting();  // room for more?
        if (status == HSE_STATUS_ERROR) return m_host.Wait(shared_from_this(), since, true);
        m_exchange->connection.reset();
        EndExchange(false);
    }

    // The request waited for a worker as long as it may: it is told the help desk is busy.
    void GiveUp() {
        m_exchange->connection.reset();
        Answer(BusyAnswer(WantsXmlAnswer(m_exchange->query), m_exchange->method == "GET"));
    }

    net::any_io_executor Executor() { return Tcp().get_executor(); }

private:
    void EndExchange(bool keepConnection) {
        const bool keep = keepConnection && m_exchange && m_exchange->bodyComplete && m_parser &&
                          m_parser->is_done() && !m_broken && m_parser->get().keep_alive() &&
                          !m_host.stopping;
        if (m_exchange) m_exchange->connection.reset();
        if (!keep) return Close();
        ReadHeader();
    }

    void SendFileHead(HSE_TF_INFO info) {
        auto head = std::make_shared<std::string>(static_cast<const char*>(info.pHead),
                                                  info.pHead ? info.HeadLength : 0);
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        WithStream([&](auto& stream) {
            net::async_write(
                stream, net::buffer(*head),
                [self = shared_from_this(), head, info](beast::error_code ec, size_t n) {
                    self->SendFileChunk(info, info.Offset, n, ec);
                });
        });
    }

    void SendFileChunk(HSE_TF_INFO info, uint64_t offset, uint64_t sent, beast::error_code ec) {
        auto chunk = std::make_shared<std::vector<char>>(kFileChunk);
        ssize_t got = ec ? -1 : pread(info.hFile, chunk->data(), chunk->size(), offset);
        const bool limited = info.BytesToWrite != 0;
        if (got > 0 && limited)
            got = std::min<ssize_t>(got, info.Offset + info.BytesToWrite - offset);
        if (got <= 0) {
            const DWORD error = ec || got < 0 ? ERROR_NETWORK_UNREACHABLE : 0;
            m_broken = true;  // the request ends with the connection
            // The completion routine may block in other callbacks, so it runs off the I/O threads.
            EXTENSION_CONTROL_BLOCK* ecb = &m_exchange->ecb;
            std::thread([info, ecb, sent, error] {
                if (info.pfnHseIO)
                    info.pfnHseIO(ecb, info.pContext, static_cast<DWORD>(sent), error);
            }).detach();
            return;
        }
        chunk->resize(got);
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        WithStream([&](auto& stream) {
            net::async_write(stream, net::buffer(*chunk),
                             [self = shared_from_this(), chunk, info, offset, sent](
                                 beast::error_code ec, size_t n) {
                                 self->SendFileChunk(info, offset + n, sent + n, ec);
                             });
        });
    }

    void Refuse(int code, const char* reason, bool headOnly = false) {
        Answer(PlainAnswer(code, reason, headOnly));
    }

    // Writes a whole answer and closes the connection.
    void Answer(std::string answer) {
        auto text = std::make_shared<std::string>(std::move(answer));
        Tcp().expires_after(std::chrono::seconds(m_config.timeoutSeconds));
        WithStream([&](auto& stream) {
            net::async_write(
                stream, net::buffer(*text),
                [self = shared_from_this(), text](beast::error_code, size_t) { self->Close(); });
        });
    }

    void Close() {
        if (m_tls && m_handshakeDone) {
            // The TLS close alert tells the client the answer is whole; a client that does not
            // answer it is not waited for long.
            m_handshakeDone = false;
            Tcp().expires_after(std::chrono::seconds(std::min(m_config.timeoutSeconds, 5)));
            m_tls->async_shutdown(
                [self = shared_from_this()](beast::error_code) { self->Tcp().close(); });
            return;
        }
        beast::error_code ignored;
        Tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
        Tcp().close();
    }

    static Exchange& From(HCONN conn) { return *static_cast<Exchange*>(conn); }
    static BOOL GetServerVariable(HCONN conn, const char* name, void* buffer, DWORD* size);
    static BOOL WriteClient(HCONN conn, const void* buffer, DWORD* bytes, DWORD flags);
    static BOOL ReadClient(HCONN conn, void* buffer, DWORD* size);
    static BOOL ServerSupport(HCONN conn, DWORD request, void* buffer, DWORD* size, DWORD* type);

    std::optional<beast::tcp_stream> m_plain;
    std::optional<TlsStream> m_tls;
    bool m_handshakeDone = false;
    beast::flat_buffer m_buffer;
    HttpHost::Impl& m_host;
    const HostConfig& m_config;
    std::optional<http::request_parser<http::buffer_body>> m_parser;
    std::unique_ptr<Exchange> m_exchange;
    tcp::endpoint m_remote, m_local;
    std::atomic<bool> m_broken{false};
};

namespace {

bool CopyVariable(const std::string& value, void* buffer, DWORD* size) {
    if (!size) {
        errno = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (!buffer || *size < value.size() + 1) {
        *size = static_cast<DWORD>(value.size() + 1);
        errno = ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    *size = static_cast<DWORD>(value.size() + 1);
    return true;
}

std::string AddressText(const tcp::endpoint& endpoint) {
    return Unmapped(endpoint.address()).to_string();
}

}  // namespace

BOOL Connection::GetServerVariable(HCONN conn, const char* name, void* buffer, DWORD* size) {
    if (!conn || !name) {
        errno = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    Exchange& x = From(conn);
    Connection& c = *x.connection;
    auto header = [&x](const char* variable) -> const std::string* {
        for (const auto& [key, value] : x.variables)
            if (key == variable) return &value;
        return nullptr;
    };
    const std::string variable = name;
    std::string value;
    if (variable == "REMOTE_ADDR" || variable == "REMOTE_HOST") {
        std::vector<std::string_view> forwardedFor;
        for (const auto& [key, list] : x.variables)
            if (key == "HTTP_X_FORWARDED_FOR") forwardedFor.push_back(list);
        value = c.ClientAddress(forwardedFor);
    } else if (variable == "REMOTE_PORT") {
        value = std::to_string(c.Remote().port());
    } else if (variable == "SERVER_PORT") {
        value = std::to_string(c.Local().port());
    } else if (variable == "LOCAL_ADDR") {
        value = AddressText(c.Local());
    } else if (variable == "SERVER_NAME") {
        const std::string* host = header("HTTP_HOST");
        if (!host || host->empty()) {
            value = AddressText(c.Local());
        } else if ((*host)[0] == '[') {
            value = host->substr(0, host->find(']') + 1);
        } else {
            value = host->substr(0, host->find(':'));
        }
    } else if (variable == "HTTPS") {
        value = c.Secure(header("HTTP_X_FORWARDED_PROTO")) ? "on" : "off";
    } else if (variable == "CONTENT_TYPE") {
        value = x.contentType;
    } else if (variable == "CONTENT_LENGTH") {
        value = std::to_string(x.ecb.cbTotalBytes);
    } else if (variable == "REQUEST_METHOD") {
        value = x.method;
    } else if (variable == "QUERY_STRING") {
        value = x.query;
    } else if (variable == "PATH_INFO" || variable == "URL" || variable == "SCRIPT_NAME") {
        value = x.path;
    } else if (variable == "SERVER_PROTOCOL") {
        value = "HTTP/1.1";
    } else if (variable == "SERVER_SOFTWARE") {
        value = std::string("orvhost/") + ORV_VERSION_TEXT;
    } else if (variable == "HTTP_COOKIE" || variable == "HTTP_USER_AGENT") {
        const std::string* found = header(variable.c_str());
        value = found ? *found : "";
    } else if (variable.rfind("HTTP_", 0) == 0) {
        const std::string* found = header(variable.c_str());
        if (!found) {
            errno = ERROR_INVALID_INDEX;
            return FALSE;
        }
        value = *found;
    } else {
        errno = ERROR_INVALID_INDEX;
        return FALSE;
    }
    return CopyVariable(value, buffer, size) ? TRUE : FALSE;
}

BOOL Connection::WriteClient(HCONN conn, const void* buffer, DWORD* bytes, DWORD) {
    if (!conn || !bytes || (!buffer && *bytes)) {
        errno = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    Exchange& x = From(conn);
    if (*bytes == 0) return TRUE;
    if (x.pending.size() + *bytes <= kPendingLimit) {
        x.pending.append(static_cast<const char*>(buffer), *bytes);
        return TRUE;
    }
    const bool written = x.connection->Write(x.pending, buffer, *bytes);
    x.pending.clear();
    if (!written) {
        *bytes = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL Connection::ReadClient(HCONN conn, void* buffer, DWORD* size) {
    if (!conn || !size || !buffer) {
        errno = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    Exchange& x = From(conn);
    size_t got = 0;
    if (!x.connection->ReadBody(buffer, *size, got)) {
        *size = 0;
        return FALSE;
    }
    *size = static_cast<DWORD>(got);
    if (x.connection->m_parser->is_done()) x.bodyComplete = true;
    return TRUE;
}

BOOL Connection::ServerSupport(HCONN conn, DWORD request, void* buffer, DWORD* size, DWORD*) {
    if (!conn) {
        errno = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    Exchange& x = From(conn);
    Connection& c = *x.connection;
    switch (request) {
        case HSE_REQ_SEND_RESPONSE_HEADER_EX: {
            const auto* info = static_cast<const HSE_SEND_HEADER_EX_INFO*>(buffer);
            if (!info) {
                errno = ERROR_INVALID_PARAMETER;
                return FALSE;
            }
            auto length = [](const char* text, DWORD given) {
                const size_t actual = text ? std::strlen(text) : 0;
                return given ? std::min<size_t>(given, actual) : actual;
            };
            x.headerSent = true;
            if (c.m_broken) {
                errno = ERROR_NETWORK_UNREACHABLE;
                return FALSE;
            }
            std::string& text = x.pending;  // leaves with the body
            text += "HTTP/1.1 ";
            if (info->pszStatus)
                text.append(info->pszStatus, length(info->pszStatus, info->cchStatus));
            else
                text += "200 OK";
            text += "\r\n";
            x.keepConnection = info->fKeepConn != FALSE;
            if (!x.keepConnection) text += "Connection: close\r\n";
            const size_t headerLength = length(info->pszHeader, info->cchHeader);
            if (headerLength)
                text.append(info->pszHeader, headerLength);
            else
                text += "\r\n";
            return TRUE;
        }
        case HSE_REQ_DONE_WITH_SESSION: {
            if (x.done.exchange(true)) return TRUE;
            // Without a header the client would wait for an answer that never comes.
            if (!x.headerSent) x.pending = PlainAnswer(500, "Internal Server Error");
            if (!x.pending.empty()) c.Write(x.pending, nullptr, 0);
            x.pending.clear();
            HttpHost::Impl& host = c.m_host;
            c.Finish(x.keepConnection && x.headerSent);
            // A place in the extension's queue is coming free.
            if (host.waitingCount > 0) host.HandOverWaiting();
            return TRUE;
        }
        case HSE_REQ_MAP_URL_TO_PATH: {
            if (!buffer || !size) {
                errno = ERROR_INVALID_PARAMETER;
                return FALSE;
            }
            char* text = static_cast<char*>(buffer);
            const size_t capacity = std::min<DWORD>(*size ? *size : ORV_MAX_PATH, ORV_MAX_PATH);
            const std::string url(text, strnlen(text, capacity));
            std::string mapped =
                MapUrlToFile(c.m_host.config.webRoot, c.m_config.urlPrefix, url, false);
            if (mapped.empty() || mapped.size() + 1 > capacity) {
                errno = ERROR_INSUFFICIENT_BUFFER;
                return FALSE;
            }
            std::memcpy(text, mapped.c_str(), mapped.size() + 1);
            *size = static_cast<DWORD>(mapped.size());
            return TRUE;
        }
        case HSE_REQ_TRANSMIT_FILE: {
            const auto* info = static_cast<const HSE_TF_INFO*>(buffer);
            if (!info || info->hFile < 0) {
                errno = ERROR_INVALID_PARAMETER;
                return FALSE;
            }
            // What was written before the file goes ahead of it.
            if (!x.pending.empty() && !c.Write(x.pending, nullptr, 0)) return FALSE;
            x.pending.clear();
            x.headerSent = true;
            x.keepConnection = false;
            c.TransmitFile(*info);
            return TRUE;
        }
        default:
            errno = ERROR_INVALID_PARAMETER;
            return FALSE;
    }
}

void HttpHost::Impl::Accept(tcp::acceptor& from, bool secure) {
    from.async_accept(
        net::make_strand(io), [this, &from, secure](beast::error_code ec, tcp::socket socket) {
            if (stopping || !from.is_open()) return;
            if (!ec) {
                // Header and body leave in separate writes; without this the second one waits
                // for the client's delayed acknowledgement.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<Connection>(std::move(socket), *this, secure)->Begin();
            }
            Accept(from, secure);
        });
}

void HttpHost::Impl::Wait(std::shared_ptr<Connection> connection, WaitClock::time_point since,
                          bool front) {
    std::lock_guard guard(waitLock);
    if (front)
        waiting.emplace_front(std::move(connection), since);
    else
        waiting.emplace_back(std::move(connection), since);
    ++waitingCount;
    if (retryArmed) return;
    retryArmed = true;
    retryTimer.expires_after(std::chrono::milliseconds(2));
    retryTimer.async_wait([this](beast::error_code ec) {
        {
            std::lock_guard guard(waitLock);
            retryArmed = false;
        }
        if (!ec) HandOverWaiting();
    });
}

void HttpHost::Impl::HandOverWaiting() {
    const auto expired = WaitClock::now() - std::chrono::seconds(config.WorkerWaitSeconds());
    std::lock_guard guard(waitLock);
    while (!waiting.empty()) {
        auto [connection, since] = std::move(waiting.front());
        waiting.pop_front();
        --waitingCount;
        Connection* c = connection.get();
        if (stopping || since < expired) {
            net::post(c->Executor(),
                      [connection = std::move(connection)] { connection->GiveUp(); });
            continue;
        }
        net::post(c->Executor(), [connection = std::move(connection), since = since] {
            connection->HandOver(since);
        });
        return;
    }
}

HttpHost::HttpHost(const HostConfig& config, const ExtensionApi& extension)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->config = config;
    m_impl->extension = extension;
}

HttpHost::~HttpHost() {
    Stop();
}

namespace {

bool Listen(tcp::acceptor& acceptor, const net::ip::address& address, unsigned short port,
            std::string& error) {
    beast::error_code ec;
    tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec)
        error = "cannot listen on " + address.to_string() + ":" + std::to_string(port) + ": " +
                ec.message();
    return !ec;
}

// Only TLS 1.2 and later; the key file is read once, at start.
bool MakeTlsContext(const HostConfig& config, std::optional<net::ssl::context>& out,
                    std::string& error) {
    auto& context = out.emplace(net::ssl::context::tls_server);
    beast::error_code ec;
    context.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                            net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                            net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use,
                        ec);
    context.use_certificate_chain_file(config.certificateFile, ec);
    if (ec) {
        error = "cannot use the HTTPS certificate " + config.certificateFile + ": " + ec.message();
        return false;
    }
    context.use_private_key_file(config.privateKeyFile, net::ssl::context::pem, ec);
    if (ec) {
        error = "cannot use the HTTPS private key " + config.privateKeyFile + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool HttpHost::Start(std::string& error) {
    Impl& impl = *m_impl;
    beast::error_code ec;
    const auto address = net::ip::make_address(impl.config.address, ec);
    if (ec) {
        error = "bad listen address " + impl.config.address;
        return false;
    }
    if (!impl.config.trustedProxy.empty()) {
        impl.trustedProxy = Unmapped(net::ip::make_address(impl.config.trustedProxy, ec));
        if (ec) {
            error = "bad TrustedProxy address " + impl.config.trustedProxy;
            return false;
        }
    }
    if (!Listen(impl.acceptor, address, impl.config.port, error)) return false;
    if (impl.config.Https()) {
        if (!MakeTlsContext(impl.config, impl.tls, error) ||
            !Listen(impl.tlsAcceptor, address, impl.config.httpsPort, error)) {
            impl.acceptor.close(ec);
            return false;
        }
    }
    impl.work.emplace(impl.io.get_executor());
    impl.Accept(impl.acceptor, false);
    if (impl.tls) impl.Accept(impl.tlsAcceptor, true);
    for (int i = 0; i < std::max(1, impl.config.ioThreads); ++i)
        impl.threads.emplace_back([&impl] {
            t_onIoThread = true;
            impl.io.run();
        });
    return true;
}

unsigned short HttpHost::Port() const {
    beast::error_code ec;
    return m_impl->acceptor.local_endpoint(ec).port();
}

unsigned short HttpHost::HttpsPort() const {
    beast::error_code ec;
    return m_impl->tls ? m_impl->tlsAcceptor.local_endpoint(ec).port() : 0;
}

void HttpHost::Stop() {
    Impl& impl = *m_impl;
    if (impl.threads.empty()) return;
    impl.stopping = true;
    net::post(impl.io, [&impl] {
        beast::error_code ignored;
        impl.acceptor.close(ignored);
        impl.tlsAcceptor.close(ignored);
    });
    impl.HandOverWaiting();  // answers every waiting request: the extension is about to end
    // The I/O threads still run here, so the answers the extension writes while it ends
    // (to the requests it still had queued) reach their clients.
    if (impl.extension.terminate) impl.extension.terminate(0);
    impl.work.reset();
    // Connections still open (idle keep-alive, slow clients) are dropped.
    impl.io.stop();
    for (auto& thread : impl.threads) thread.join();
    impl.threads.clear();
}
