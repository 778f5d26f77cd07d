// The comparison server of the host benchmark: Boost.Beast with the host's connection handling
// (asynchronous, one strand per connection, header read with a time-out, keep-alive) answering
// the bytes the benchmark's extension answers, with no extension in between.
// Asio's coroutine support uses std::exchange without including <utility> itself, so <utility>
// comes first; include sorting would move it behind Asio.
// clang-format off
#include <utility>
// clang-format on

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Answers HTTP requests on a loopback port with one fixed text, over and over on the same
// connection. main opens the acceptor and lets a pool of threads run the io_context; Accept gives
// each new connection a Session, which takes turns between reading a header and writing kAnswer.
// Each pending operation holds a shared_ptr to its Session, so a connection ends once its last
// handler returns without starting another.
const std::string kAnswer =
    "HTTP/1.1 200 OK\r\nContent-type: text/plain\r\nContent-length: 5\r\n\r\nhello";

class Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(tcp::socket socket) : m_stream(std::move(socket)) {}
    void Read() {
        // A parser takes a single message, so each request gets a fresh one. m_buffer is kept,
        // since it may already hold the start of the next request.
        m_parser.emplace();
        // The deadline also covers the write of the answer, which sets none of its own; the next
        // Read renews it.
        m_stream.expires_after(std::chrono::seconds(30));
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    // A request that announces a body is not done after its
                                    // header, and its connection is closed without an answer.
                                    if (ec || !self->m_parser->is_done()) return self->Close();
                                    self->Answer();
                                });
    }

private:
    void Answer() {
        const bool keep = m_parser->get().keep_alive();
        net::async_write(m_stream, net::buffer(kAnswer),
                         [self = shared_from_this(), keep](beast::error_code ec, size_t) {
                             if (ec || !keep) return self->Close();
                             self->Read();
                         });
    }
    void Close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::buffer_body>> m_parser;
};

void Accept(tcp::acceptor& acceptor, net::io_context& io) {
    // The socket gets a strand of its own, so handlers of one connection never run at once
    // although several threads run io.
    acceptor.async_accept(net::make_strand(io), [&](beast::error_code ec, tcp::socket socket) {
        if (!ec) std::make_shared<Session>(std::move(socket))->Read();
        Accept(acceptor, io);
    });
}

}  // namespace

int main(int argc, char** argv) {
    unsigned short port = 0;
    int threads = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port"))
            port = static_cast<unsigned short>(std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--threads")) threads = std::max(1, std::atoi(argv[i + 1]));
    }
    net::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    // The first accept must be pending before the threads start: run() returns at once when there
    // is no work.
    Accept(acceptor, io);
    std::printf("bare server listening on 127.0.0.1:%u\n", acceptor.local_endpoint().port());
    // A piped stdout is fully buffered; without the flush a script waiting for the port would see
    // nothing.
    std::fflush(stdout);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) pool.emplace_back([&io] { io.run(); });
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    sigwait(&signals, &received);
    io.stop();
    for (auto& thread : pool) thread.join();
    return 0;
}
