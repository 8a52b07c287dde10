#include "server/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "server/form_query.h"

namespace zqc::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// After the answer, what a client still sends is read and dropped for a while,
// so that closing does not reset the connection before the answer is read.
constexpr std::size_t DrainLimit = std::size_t{16} << 20;

std::string ToString(beast::string_view text) { return std::string(text.data(), text.size()); }

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, RequestHandler& handler, const HttpServerOptions& options,
            const HttpServer::Logger& logger)
        : stream_(std::move(socket)), handler_(handler), options_(options), logger_(logger) {
        beast::error_code ignored;
        const auto endpoint = stream_.socket().remote_endpoint(ignored);
        if (!ignored) remote_ = endpoint.address().to_string();
    }

    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
    }

private:
    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(options_.headerLimit));
        // The limit depends on the target; it is set once the header is in.
        // (Not boost::none: this Beast compares a length with none as larger.)
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        stream_.expires_after(options_.readTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    self->OnHeader(error);
                                });
    }

    void OnHeader(beast::error_code error) {
        started_ = Clock::now();
        if (error) {
            if (error == http::error::header_limit) {
                return Answer(TextResponse(431, "Request header too large", "header too large"), false);
            }
            const bool nothingCame = !parser_->got_some() && buffer_.size() == 0;
            if (error == http::error::end_of_stream || error == beast::error::timeout ||
                error == asio::error::connection_reset || error == asio::error::eof ||
                error == http::error::partial_message) {
                // A kept-alive connection that simply ends is no request.
                if (!(nothingCame && requests_ > 0)) {
                    Log(0, 0, nothingCame ? (error == beast::error::timeout ? "dropped: nothing sent in time"
                                                                           : "dropped: closed without a request")
                                          : "dropped: request header cut off");
                }
                return Close();
            }
            return Answer(TextResponse(400, "Bad request", "malformed request: " + error.message()), false);
        }
        const auto& request = parser_->get();
        method_ = ToString(request.method_string());
        target_ = ToString(request.target());
        const std::size_t limit = handler_.BodyLimit(target_);
        if (const auto length = parser_->content_length(); length && *length > limit) {
            return Answer(TextResponse(413, "Request body too large", "body too large"), false);
        }
        parser_->body_limit(limit);
        if (parser_->is_done()) return Dispatch();
        ReadBody();
    }

    void ReadBody() {
        // Each piece must come within the time-out; a stalled upload is dropped.
        stream_.expires_after(options_.readTimeout);
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code error, std::size_t) {
                                  self->OnBody(error);
                              });
    }

    void OnBody(beast::error_code error) {
        if (error == http::error::body_limit) {
            return Answer(TextResponse(413, "Request body too large", "body too large"), false);
        }
        if (error) {
            Log(0, 0, "dropped: body cut off (" + error.message() + ")");
            return Close();
        }
        if (parser_->is_done()) return Dispatch();
        ReadBody();
    }

    void Dispatch() {
        stream_.expires_never();
        auto& request = parser_->get();
        HttpRequest plain;
        plain.method = method_;
        plain.target = target_;
        plain.contentType = ToString(request[http::field::content_type]);
        plain.body = std::move(request.body());
        plain.remoteAddress = remote_;
        // HTTP/1.0 answers always close: the client reads until the server closes.
        const bool keepAlive = request.version() >= 11 && request.keep_alive();
        HttpResponse answer;
        try {
            answer = handler_.Handle(plain);
        } catch (const std::exception&) {
            // Out of memory, for example: this request fails, the pool thread lives on.
            answer = TextResponse(500, "Internal error", "exception");
        }
        Answer(std::move(answer), keepAlive);
    }

    void Answer(HttpResponse answer, bool keepAlive) {
        const unsigned version = parser_ && parser_->is_header_done() && parser_->get().version() == 10 ? 10 : 11;
        body_ = answer.body ? answer.body : std::make_shared<const std::string>();
        auto response = std::make_shared<http::response<http::span_body<const char>>>();
        response->version(version);
        response->result(static_cast<unsigned>(answer.status));
        response->set(http::field::content_type, answer.contentType);
        response->body() = beast::span<const char>(body_->data(), body_->size());
        response->keep_alive(keepAlive);
        if (!keepAlive) response->set(http::field::connection, "close");
        response->prepare_payload();
        response_ = response;
        status_ = answer.status;
        note_ = std::move(answer.note);
        keepAlive_ = keepAlive;
        stream_.expires_after(options_.writeTimeout);
        http::async_write(stream_, *response,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->OnWritten(error);
                          });
    }

    void OnWritten(beast::error_code error) {
        ++requests_;
        Log(status_, body_->size(), error ? note_ + (note_.empty() ? "" : "; ") + "answer cut off" : note_);
        response_.reset();
        body_.reset();
        if (error) return Close();
        if (!keepAlive_) return Drain();
        ReadHeader();
    }

    void Drain() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(options_.readTimeout);
        DrainSome();
    }

    void DrainSome() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                    self->drained_ += count;
                                    if (error || self->drained_ > DrainLimit) return self->Close();
                                    self->DrainSome();
                                });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    void Log(int status, std::size_t bytes, std::string note) {
        if (!logger_) return;
        RequestLogEntry entry;
        entry.remote = remote_;
        entry.method = method_.empty() ? "-" : method_;
        entry.path = target_.empty() ? "-" : std::string(SplitRequestTarget(target_).path);
        entry.status = status;
        entry.bytes = bytes;
        entry.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
        entry.note = std::move(note);
        logger_(entry);
        method_.clear();
        target_.clear();
    }

    beast::tcp_stream stream_;
    RequestHandler& handler_;
    const HttpServerOptions& options_;
    const HttpServer::Logger& logger_;
    std::string remote_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string method_;
    std::string target_;
    Clock::time_point started_ = Clock::now();
    std::shared_ptr<const std::string> body_;
    std::shared_ptr<void> response_;
    int status_ = 0;
    std::string note_;
    bool keepAlive_ = false;
    unsigned requests_ = 0;
    std::array<char, 16 * 1024> drain_{};
    std::size_t drained_ = 0;
};

}  // namespace

struct HttpServer::Impl {
    Impl(RequestHandler& handlerIn, HttpServerOptions optionsIn, Logger loggerIn)
        : handler(handlerIn),
          options(std::move(optionsIn)),
          logger(std::move(loggerIn)),
          context(static_cast<int>(std::max(1u, options.threads))),
          acceptor(asio::make_strand(context)),
          retry(acceptor.get_executor()) {}

    void Accept() {
        acceptor.async_accept(asio::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted) return;
            if (error) {
                // Out of descriptors, for example: try again shortly rather than spin.
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](beast::error_code waitError) {
                    if (!waitError) Accept();
                });
                return;
            }
            std::make_shared<Session>(std::move(socket), handler, options, logger)->Start();
            Accept();
        });
    }

    RequestHandler& handler;
    HttpServerOptions options;
    Logger logger;
    asio::io_context context;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
};

HttpServer::HttpServer(RequestHandler& handler, HttpServerOptions options, Logger logger)
    : impl_(std::make_unique<Impl>(handler, std::move(options), std::move(logger))) {}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind(std::string& error) {
    beast::error_code code;
    const auto address = asio::ip::make_address(impl_->options.host, code);
    if (code) {
        error = "not an IP address: " + impl_->options.host;
        return false;
    }
    const tcp::endpoint endpoint(address, impl_->options.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), code);
    if (!code) acceptor.set_option(asio::socket_base::reuse_address(true), code);
    if (!code) acceptor.bind(endpoint, code);
    if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
        error = "cannot listen on " + impl_->options.host + ":" + std::to_string(impl_->options.port) + ": " +
                code.message();
        return false;
    }
    return true;
}

std::string HttpServer::BoundAddress() const {
    beast::error_code ignored;
    const auto endpoint = impl_->acceptor.local_endpoint(ignored);
    const std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                        : endpoint.address().to_string();
    return host + ":" + std::to_string(endpoint.port());
}

void HttpServer::Run(bool stopOnSignals) {
    asio::signal_set signals(impl_->context);
    if (stopOnSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](beast::error_code error, int) {
            if (!error) Stop();
        });
    }
    impl_->Accept();
    std::vector<std::thread> pool;
    const unsigned count = std::max(1u, impl_->options.threads);
    pool.reserve(count - 1);
    for (unsigned i = 1; i < count; ++i) pool.emplace_back([this] { impl_->context.run(); });
    impl_->context.run();
    for (std::thread& thread : pool) thread.join();
}

void HttpServer::Stop() { impl_->context.stop(); }

std::string FormatLogLine(const RequestLogEntry& entry) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string path;
    for (const char c : entry.path.substr(0, 200)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && c != '%') {
            path += c;
        } else {
            path += '%';
            path += Hex[byte >> 4];
            path += Hex[byte & 0x0F];
        }
    }
    std::string method;
    for (const char c : entry.method.substr(0, 16)) method += (c > 0x20 && c < 0x7F) ? c : '?';
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %zu %.3fms", entry.status, entry.bytes,
                  static_cast<double>(entry.elapsed.count()) / 1000.0);
    std::string line = (entry.remote.empty() ? "-" : entry.remote) + " " + method + " " + path + numbers;
    if (!entry.note.empty()) line += " (" + entry.note + ")";
    return line;
}

}  // namespace zqc::server
