#include "server/http_session.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "server/body_spool.h"
#include "server/client_budget.h"
#include "server/form_query.h"
#include "server/request_body.h"

namespace zqc::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Parser = SpoolParser;

// After the answer, what a client still sends is read and dropped for a while,
// so that closing does not reset the connection before the answer is read.
constexpr std::size_t DrainLimit = std::size_t{16} << 20;
// Connections refused for being one too many still get their 503 read; a few
// at a time, the others are closed at once.
constexpr unsigned MaxRefusing = 64;
// Creates whose target exceeds the header limit, read at once: each holds up to
// createTargetLimit bytes.
constexpr unsigned MaxLongHeaders = 32;
// What a read of a request header takes at most at a time.
constexpr std::size_t HeaderReadSize = 8 * 1024;
// An answer goes out in pieces of this size, each with its deadline.
constexpr std::size_t WritePiece = 256 * 1024;
// While a body comes, reads take this much at a time (the buffer otherwise
// stays at its small start and each read brings a few hundred bytes).
constexpr std::size_t BodyReadSize = 16 * 1024;

// Answers that need no allocation: for a connection refused for being one too
// many, and for a request that ran out of memory.
constexpr std::string_view TooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
    "Retry-After: 5\r\nX-Content-Type-Options: nosniff\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
    "Too many connections\n";
constexpr std::string_view OutOfMemory =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
    "X-Content-Type-Options: nosniff\r\nContent-Length: 14\r\nConnection: close\r\n\r\n"
    "Out of memory\n";

std::string ToString(beast::string_view text) { return std::string(text.data(), text.size()); }

std::string RemoteAddress(const tcp::endpoint& endpoint) {
    auto address = endpoint.address();
    // An IPv4 client of a dual-stack socket is the IPv4 address it came from.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

// The start of a request line that names the create path.
bool NamesCreate(std::string_view head) {
    const std::size_t space = head.find(' ');
    return space != std::string_view::npos && space < 16 && head.substr(space + 1).starts_with(CreatePath);
}

}  // namespace

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const tcp::endpoint& peer, Shared& shared)
        : stream_(std::move(socket)), shared_(shared), options_(shared.options), remote_(RemoteAddress(peer)) {
        hold_.address = remote_;
        hold_.prefix = NetworkPrefix(remote_);
    }
    ~Session() {
        ReleaseLongHeader();
        Unpin();
        shared_.slots.Leave(hold_);
    }

    asio::any_io_executor Executor() { return stream_.get_executor(); }

    /// This connection's slot; Start only once it holds one.
    Slots::Hold& SlotHold() { return hold_; }
    const std::string& Remote() const { return remote_; }
    /// Gives the socket back, for a connection that got no slot.
    tcp::socket TakeSocket() { return stream_.release_socket(); }

    /// Its slot went to a newer connection while this one sent no request:
    /// closed here, on its own thread.
    void Evict() {
        beast::error_code ignored;
        stream_.socket().close(ignored);
    }

    /// Called on the thread of the socket's io_context, which alone runs
    /// this session's handlers.
    void Start() {
        Guarded([&] { ReadHeader(); });
    }

private:
    // Runs step; a failed allocation fails this request alone, with 500 when
    // an answer can still go out.
    template <typename Step>
    void Guarded(Step&& step) {
        try {
            step();
        } catch (const std::exception&) {
            FailOutOfMemory();
        }
    }

    void FailOutOfMemory() {
        try {
            parser_.reset();
            body_.reset();
            stream_.expires_after(options_.writeTimeout);
            asio::async_write(stream_, asio::buffer(OutOfMemory.data(), OutOfMemory.size()),
                              [self = shared_from_this()](beast::error_code, std::size_t) {
                                  try {
                                      self->Log(500, 13, "out of memory");
                                  } catch (...) {
                                  }
                                  self->Close();
                              });
        } catch (...) {
            Close();
        }
    }

    // The per-read time-out, cut short by the request's deadline: after the
    // grace, the request must keep coming at the floor rate.
    void ExpireForReading(std::uint64_t received) {
        const std::uint64_t floor = std::max<std::uint64_t>(options_.floorRate, 1);
        deadline_ = requestStart_ + options_.requestTimeout + std::chrono::milliseconds(received * 1000 / floor);
        stream_.expires_at(std::min(Clock::now() + options_.readTimeout, deadline_));
    }

    void ReadHeader(std::size_t headerLimit = 0) {
        if (headerLimit == 0) {
            // Until its header is in, the connection gives its slot up when
            // slots run short.
            shared_.slots.Wait(hold_, weak_from_this());
            ReleaseLongHeader();
            // A long create's buffer is given back before the next request.
            if (buffer_.capacity() > options_.headerLimit * 2) buffer_.shrink_to_fit();
            requestStart_ = Clock::now();
        }
        parser_.emplace();
        parser_->get().body().directory = &shared_.spoolDirectory;
        headerLimit_ = headerLimit ? headerLimit : options_.headerLimit;
        parser_->header_limit(static_cast<std::uint32_t>(headerLimit_));
        // The limit depends on the target; it is set once the header is in.
        // (Not boost::none: this Beast compares a length with none as larger.)
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        ReadHeaderSome();
    }

    // The header is read a piece at a time, so that its deadline follows
    // what came; the parser takes it once it is whole (or too long), from
    // the buffer, without reading more.
    void ReadHeaderSome() {
        const auto data = buffer_.data();
        const std::string_view held(static_cast<const char*>(data.data()), data.size());
        const bool whole = held.find("\r\n\r\n") != std::string_view::npos || held.find("\n\n") != std::string_view::npos;
        if (whole || held.size() > headerLimit_) {
            stream_.expires_after(options_.readTimeout);
            http::async_read_header(stream_, buffer_, *parser_,
                                    [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                                        self->Guarded([&] { self->OnHeader(error, bytes); });
                                    });
            return;
        }
        ExpireForReading(held.size());
        stream_.async_read_some(buffer_.prepare(HeaderReadSize),
                                [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                    self->Guarded([&] {
                                        self->buffer_.commit(count);
                                        if (error) return self->OnHeader(error == asio::error::eof && self->buffer_.size() > 0
                                                                             ? http::error::partial_message
                                                                             : error == asio::error::eof ? http::error::end_of_stream : error,
                                                                         0);
                                        self->ReadHeaderSome();
                                    });
                                });
    }

    bool DeadlinePassed() const { return Clock::now() >= deadline_; }

    void OnHeader(beast::error_code error, std::size_t headerBytes) {
        started_ = Clock::now();
        if (!shared_.slots.StopWaiting(hold_)) {
            if (!(requests_ > 0 && !parser_->got_some() && buffer_.size() == 0)) {
                Log(0, 0, "dropped: no request header yet, its slot given to a newer connection");
            }
            return Close();
        }
        if (error == http::error::header_limit && !longHeader_) {
            // The header parser takes nothing from the buffer until the whole
            // header is in, so a create may be read again with its larger limit.
            const auto data = buffer_.data();
            const std::string_view head(static_cast<const char*>(data.data()), data.size());
            if (NamesCreate(head) && ++shared_.longHeaders <= MaxLongHeaders) {
                longHeader_ = true;
                return ReadHeader(options_.createTargetLimit + options_.headerLimit);
            }
            if (NamesCreate(head)) {
                --shared_.longHeaders;
                // Only room is lacking: the create may come again shortly.
                return Answer(RetryLater(503, "Too many long creates at once", "long creates busy", 5), false);
            }
        }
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
                    const bool late = error == beast::error::timeout;
                    Log(0, 0, nothingCame ? (late ? "dropped: nothing sent in time" : "dropped: closed without a request")
                              : late ? (DeadlinePassed() ? "dropped: request not complete in time"
                                                         : "dropped: silent while sending its header")
                                     : "dropped: request header cut off");
                }
                return Close();
            }
            return Answer(TextResponse(400, "Bad request", "malformed request: " + error.message()), false);
        }
        const auto& request = parser_->get();
        method_ = ToString(request.method_string());
        target_ = ToString(request.target());
        if (longHeader_ && (SplitRequestTarget(target_).path != CreatePath ||
                            target_.size() > options_.createTargetLimit ||
                            headerBytes - target_.size() > options_.headerLimit)) {
            return Answer(TextResponse(431, "Request header too large", "header too large"), false);
        }
        const std::size_t limit = shared_.handler.BodyLimit(target_);
        if (const auto length = parser_->content_length(); length && *length > limit) {
            return Answer(TextResponse(413, "Request body too large", "body too large"), false);
        }
        parser_->body_limit(limit);
        headerBytes_ = headerBytes;
        if (parser_->is_done()) return Dispatch();
        if (buffer_.capacity() < BodyReadSize) buffer_.reserve(BodyReadSize);
        ReadBody();
    }

    void ReadBody() {
        // Each piece must come within the time-out, and the whole by the deadline.
        ExpireForReading(headerBytes_ + parser_->get().body().size + buffer_.size());
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code error, std::size_t) {
                                  self->Guarded([&] { self->OnBody(error); });
                              });
    }

    void OnBody(beast::error_code error) {
        if (error == http::error::body_limit) {
            return Answer(TextResponse(413, "Request body too large", "body too large"), false);
        }
        if (const int code = parser_->get().body().writeError) {
            return Answer(TextResponse(500, "The request could not be stored",
                                       std::string("body spool failed: ") + std::strerror(code)),
                          false);
        }
        if (error) {
            if (error == beast::error::timeout && DeadlinePassed()) {
                Log(0, 0, "dropped: request not complete in time");
            } else {
                Log(0, 0, "dropped: body cut off (" + error.message() + ")");
            }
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
        plain.remoteAddress = remote_;
        plain.acceptLanguage = ToString(request[http::field::accept_language]);
        auto& spool = request.body();
        if (spool.size > 0) {
            plain.body = RequestBody::MapFile(spool.fd, spool.size);
            if (plain.body.empty()) {
                return Answer(TextResponse(500, "The request could not be read",
                                           std::string("body map failed: ") + std::strerror(errno)),
                              false);
            }
        }
        // HTTP/1.0 answers always close: the client reads until the server closes.
        const bool keepAlive = request.version() >= 11 && request.keep_alive();
        HttpResponse answer;
        try {
            answer = shared_.handler.Handle(plain);
        } catch (const std::bad_alloc&) {
            answer = TextResponse(500, "Internal error", "out of memory");
        } catch (const std::exception&) {
            // This request fails, the pool thread lives on.
            answer = TextResponse(500, "Internal error", "exception");
        }
        // An answer that would hold too much memory while it goes out to this
        // client waits for the client's earlier answers to be read.
        page_ = SplitRequestTarget(target_).path == ViewPath;
        if (!answer.body) answer.body = std::make_shared<const std::string>();
        pinned_ = shared_.pins.Pin(hold_, answer.body, page_);
        if (!pinned_) {
            answer = RetryLater(503, page_ ? "Too many pages on their way" : "Too many answers on their way to this client",
                                page_ ? "pages in flight" : "answers in flight", 5);
        }
        Answer(std::move(answer), keepAlive);
    }

    void Answer(HttpResponse answer, bool keepAlive) {
        const unsigned version = parser_ && parser_->is_header_done() && parser_->get().version() == 10 ? 10 : 11;
        // The request's spool file and buffers go before the answer is written.
        parser_.reset();
        ReleaseLongHeader();
        if (buffer_.size() == 0) buffer_.shrink_to_fit();
        body_ = answer.body ? answer.body : std::make_shared<const std::string>();
        // The header is written here rather than by a serializer: it is the
        // same few lines each time, and goes out with the body in one send.
        const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(answer.status));
        head_.assign(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
        head_ += std::to_string(answer.status);
        head_ += ' ';
        head_.append(reason.data(), reason.size());
        head_ += "\r\nContent-Type: ";
        head_ += answer.contentType;
        if (answer.retryAfter > 0) head_ += "\r\nRetry-After: " + std::to_string(answer.retryAfter);
        head_ += "\r\nX-Content-Type-Options: nosniff\r\nContent-Length: ";
        head_ += std::to_string(body_->size());
        head_ += keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
        status_ = answer.status;
        note_ = std::move(answer.note);
        keepAlive_ = keepAlive;
        sent_ = 0;
        answerStart_ = Clock::now();
        WriteSome();
    }

    // The answer goes out a piece at a time: after the grace, a client that
    // reads it slower than the floor rate is dropped.
    void WriteSome() {
        const std::array<asio::const_buffer, 2> pieces{asio::buffer(head_), asio::buffer(*body_)};
        const std::size_t total = head_.size() + body_->size();
        const std::size_t piece = std::min(total - sent_, WritePiece);
        const std::uint64_t floor = std::max<std::uint64_t>(options_.writeFloorRate, 1);
        stream_.expires_at(answerStart_ + options_.writeTimeout +
                           std::chrono::milliseconds((sent_ + piece) * 1000 / floor));
        beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(pieces);
        rest.consume(sent_);
        stream_.async_write_some(beast::buffers_prefix(piece, rest),
                                 [self = shared_from_this(), total](beast::error_code error, std::size_t count) {
                                     self->Guarded([&] {
                                         self->sent_ += count;
                                         if (!error && self->sent_ < total) return self->WriteSome();
                                         self->OnWritten(error);
                                     });
                                 });
    }

    void Unpin() {
        if (pinned_) shared_.pins.Unpin(hold_, body_, page_);
        pinned_ = false;
    }

    void OnWritten(beast::error_code error) {
        Unpin();
        ++requests_;
        Log(status_, body_->size(), error ? note_ + (note_.empty() ? "" : "; ") + "answer cut off" : note_);
        body_.reset();
        if (error) return Close();
        if (!keepAlive_) return Drain();
        ReadHeader();
    }

    void Drain() {
        // Waits for nothing of use: its slot may go to a newer connection.
        shared_.slots.Wait(hold_, weak_from_this());
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(options_.readTimeout);
        buffer_.clear();
        buffer_.shrink_to_fit();
        drain_ = std::make_unique<std::array<char, 16 * 1024>>();
        DrainSome();
    }

    void DrainSome() {
        stream_.async_read_some(asio::buffer(*drain_),
                                [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                    self->drained_ += count;
                                    if (error || self->drained_ > DrainLimit) return self->Close();
                                    self->DrainSome();
                                });
    }

    void Close() { stream_.close(); }

    void ReleaseLongHeader() {
        if (longHeader_) --shared_.longHeaders;
        longHeader_ = false;
    }

    void Log(int status, std::size_t bytes, std::string note) {
        if (shared_.logger) {
            RequestLogEntry entry;
            entry.remote = remote_;
            entry.method = method_.empty() ? "-" : method_;
            entry.path = target_.empty() ? "-" : std::string(SplitRequestTarget(target_).path);
            entry.status = status;
            entry.bytes = bytes;
            entry.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_);
            entry.note = std::move(note);
            shared_.logger(entry);
        }
        method_.clear();
        target_.clear();
    }

    beast::tcp_stream stream_;
    Shared& shared_;
    const HttpServerOptions& options_;
    std::string remote_;
    Slots::Hold hold_;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    bool longHeader_ = false;
    std::string method_;
    std::string target_;
    Clock::time_point started_ = Clock::now();
    Clock::time_point requestStart_ = Clock::now();
    Clock::time_point deadline_ = Clock::now();
    std::size_t headerBytes_ = 0;
    std::size_t headerLimit_ = 0;
    bool pinned_ = false;
    bool page_ = false;
    std::size_t sent_ = 0;
    Clock::time_point answerStart_ = Clock::now();
    std::shared_ptr<const std::string> body_;
    std::string head_;
    int status_ = 0;
    std::string note_;
    bool keepAlive_ = false;
    unsigned requests_ = 0;
    std::unique_ptr<std::array<char, 16 * 1024>> drain_;
    std::size_t drained_ = 0;
};

namespace {

// One connection too many: its 503 goes out, what it sent is read for a
// moment so that the close does not reset the answer away, then it closes.
class Refusal : public std::enable_shared_from_this<Refusal> {
public:
    Refusal(tcp::socket socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) { ++shared_.refusing; }
    ~Refusal() { --shared_.refusing; }

    void Start() {
        stream_.expires_after(std::chrono::seconds(2));
        asio::async_write(stream_, asio::buffer(TooManyConnections.data(), TooManyConnections.size()),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              if (error) return;
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              self->DrainSome();
                          });
    }

private:
    void DrainSome() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code error, std::size_t count) {
                                    self->drained_ += count;
                                    if (error || self->drained_ > 64 * 1024) return;
                                    self->DrainSome();
                                });
    }

    beast::tcp_stream stream_;
    Shared& shared_;
    std::array<char, 1024> drain_{};
    std::size_t drained_ = 0;
};

// Logs the refusal; the 503 goes out unless too many refusals are under way.
void Refuse(tcp::socket socket, const tcp::endpoint& peer, const char* note, Shared& shared) {
    if (shared.logger) {
        RequestLogEntry entry;
        entry.remote = RemoteAddress(peer);
        entry.method = "-";
        entry.path = "-";
        entry.status = 503;
        entry.note = note;
        shared.logger(entry);
    }
    if (shared.refusing.load() >= MaxRefusing) {
        beast::error_code ignored;
        socket.close(ignored);
        return;
    }
    std::make_shared<Refusal>(std::move(socket), shared)->Start();
}

}  // namespace

void ServeConnection(tcp::socket socket, const tcp::endpoint& peer, Shared& shared) {
    auto session = std::make_shared<Session>(std::move(socket), peer, shared);
    std::vector<std::shared_ptr<Session>> evicted;
    const Slots::Claim claim = shared.slots.Take(session->SlotHold(), evicted);
    for (auto& idle : evicted) {
        asio::post(idle->Executor(), [idle] { idle->Evict(); });
    }
    if (claim == Slots::Claim::Taken) {
        session->Start();
        return;
    }
    const char* note = claim == Slots::Claim::AddressFull  ? "too many connections from this address"
                       : claim == Slots::Claim::PrefixFull ? "too many connections from this network"
                                                           : "too many connections";
    Refuse(session->TakeSocket(), peer, note, shared);
}

}  // namespace zqc::server
