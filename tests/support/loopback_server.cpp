#include "tests/support/loopback_server.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <string_view>

namespace zqc::test {

namespace {

using loopback::Clock;
using loopback::Event;

// Leaves everything but A to Z as it is, whatever the locale, so offsets in the lowered text match
// the original.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The Content-Length of a request header, 0 when it has none.
std::size_t ContentLength(std::string_view header) {
    std::string lowered(header);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    // The leading line break ties the match to the start of a line, so a field such as
    // X-Content-Length is not taken for it.
    const std::string_view name = "\r\ncontent-length:";
    const std::size_t at = lowered.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    std::size_t i = at + name.size();
    while (i < lowered.size() && (lowered[i] == ' ' || lowered[i] == '\t')) ++i;
    std::size_t length = 0;
    for (; i < lowered.size() && lowered[i] >= '0' && lowered[i] <= '9'; ++i) {
        // The cap is applied at each digit, so a long run of digits stays at 1u << 30 instead of
        // growing on. For "12" the length goes 1, then 1 * 10 + 2 = 12.
        length = std::min<std::size_t>(length * 10 + static_cast<std::size_t>(lowered[i] - '0'), 1u << 30);
    }
    return length;
}

/// True once request holds all that mode reads.
bool RequestComplete(ConnectionScript::Read mode, const std::string& request) {
    const std::size_t headerEnd = request.find("\r\n\r\n");
    switch (mode) {
        case ConnectionScript::Read::HeaderEnd:
            return headerEnd != std::string::npos;
        case ConnectionScript::Read::HeaderAndBody:
            // The first 2 bytes of the blank line stay in the substring, ending the last field's
            // line. With headerEnd at 40 and a Content-Length of 5, the request is complete at 40
            // + 4 + 5 = 49 bytes.
            return headerEnd != std::string::npos &&
                   request.size() >= headerEnd + 4 + ContentLength(request.substr(0, headerEnd + 2));
        case ConnectionScript::Read::UntilClose:
            // Never complete by content, so the loop in Serve ends through the client's close, the
            // read limit or the alarm.
            return false;
        case ConnectionScript::Read::Nothing:
            // True for the still empty request, so Serve skips its read loop without a single
            // receive.
            return true;
    }
    return true;
}

}  // namespace

ConnectionScript CannedAnswer(std::string bytes) {
    ConnectionScript script;
    script.answer.push_back({std::move(bytes), std::chrono::milliseconds{0}});
    return script;
}

LoopbackServer::LoopbackServer(ConnectionScript script)
    : LoopbackServer(std::vector<ConnectionScript>{std::move(script)}) {}

LoopbackServer::LoopbackServer(std::vector<ConnectionScript> scripts) : scripts_(std::move(scripts)) {
    // Serve indexes with scripts_.size() - 1, which would wrap around for an empty list.
    if (scripts_.empty()) {
        throw std::invalid_argument("LoopbackServer needs at least one script");
    }
    listener_ = loopback::BindLoopback(port_);
    Start();
}

// Takes over a listener that is already bound, with its port; the destructor closes it.
LoopbackServer::LoopbackServer(ConnectionScript script, loopback::Socket listener, std::uint16_t port)
    : scripts_{std::move(script)}, listener_(listener), port_(port) {
    Start();
}

std::unique_ptr<LoopbackServer> LoopbackServer::OnIpv6(ConnectionScript script) {
    std::uint16_t port = 0;
    const loopback::Socket listener = loopback::BindLoopbackIpv6(port);
    if (listener == loopback::kNoSocket) return nullptr;
    try {
        // The constructor is private, so std::make_unique could not call it.
        return std::unique_ptr<LoopbackServer>(new LoopbackServer(std::move(script), listener, port));
    } catch (const std::system_error&) {
        return nullptr;  // Listen closed the socket
    }
}

// Listens before the thread starts, so a client can connect as soon as the constructor returns:
// the system queues it until AcceptLoop gets there.
void LoopbackServer::Start() {
    loopback::Listen(listener_, 64);
    acceptThread_ = std::thread(&LoopbackServer::AcceptLoop, this);
}

LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    // The alarm stays raised, so every wait of every thread returns from now on.
    stop_.Raise();
    // The accept thread goes first because it alone adds to connectionThreads_; once it is joined,
    // the vector no longer changes and can be walked without a lock.
    acceptThread_.join();
    for (std::thread& thread : connectionThreads_) {
        thread.join();
    }
    loopback::Close(listener_);
}

std::vector<ServedConnection> LoopbackServer::Served(std::size_t expected, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Running into the limit is no error: the caller then gets a copy of what there is, possibly
    // fewer entries than expected or some with ended still false.
    changed_.wait_for(lock, limit, [&] {
        return served_.size() >= expected &&
               std::all_of(served_.begin(), served_.end(), [](const ServedConnection& c) { return c.ended; });
    });
    return {served_.begin(), served_.end()};
}

std::string LoopbackServer::FirstRequest(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return !served_.empty() && served_.front().requestRead; });
    // After a timeout this is whatever the first connection has sent so far, or an empty string if
    // none came.
    return served_.empty() ? std::string() : served_.front().received;
}

bool LoopbackServer::WaitFor(loopback::Socket socket, Event event, Clock::time_point deadline) const {
    return !stopping_ && loopback::WaitFor(socket, event, stop_, deadline);
}

void LoopbackServer::Record(std::size_t index, const char* bytes, std::size_t count) {
    std::lock_guard lock(mutex_);
    served_[index].received.append(bytes, count);
}

void LoopbackServer::AcceptLoop() {
    // Without a deadline, an idle server stays here until the alarm is raised.
    while (WaitFor(listener_, Event::Readable, Clock::time_point::max())) {
        const loopback::Socket socket = loopback::Accept(listener_);
        // The waiting connection may be gone again by the time it is accepted; the loop then just
        // waits for the next one.
        if (socket == loopback::kNoSocket) {
            continue;
        }
        std::size_t index = 0;
        {
            // Serve threads and the test's own thread use served_ at the same time, so growing it
            // and taking the index happen under the lock.
            std::lock_guard lock(mutex_);
            served_.emplace_back();
            index = served_.size() - 1;
        }
        connectionThreads_.emplace_back(&LoopbackServer::Serve, this, socket, index);
    }
}

void LoopbackServer::Serve(loopback::Socket socket, std::size_t index) {
    const ConnectionScript& script = scripts_[std::min(index, scripts_.size() - 1)];
    std::string request;
    bool clientClosed = false;

    // Reads what has come and records it; false once the client has gone.
    const auto receiveOnce = [&]() {
        char buffer[16384];
        const std::ptrdiff_t received = loopback::ReceiveNow(socket, buffer, sizeof buffer);
        if (received == loopback::kWouldBlock) {
            return true;
        }
        if (received <= 0) {
            clientClosed = true;
            return false;
        }
        request.append(buffer, static_cast<std::size_t>(received));
        Record(index, buffer, static_cast<std::size_t>(received));
        return true;
    };

    const auto readDeadline = Clock::now() + script.readLimit;
    while (!RequestComplete(script.read, request) && WaitFor(socket, Event::Readable, readDeadline) && receiveOnce()) {
    }
    {
        std::lock_guard lock(mutex_);
        served_[index].requestRead = true;
        changed_.notify_all();
    }

    for (const AnswerChunk& chunk : script.answer) {
        if (chunk.pauseBefore.count() > 0) {
            WaitFor(loopback::kNoSocket, Event::Readable, Clock::now() + chunk.pauseBefore);
        }
        std::string_view rest = chunk.bytes;
        while (!rest.empty() && WaitFor(socket, Event::Writable, Clock::now() + script.holdLimit)) {
            const std::ptrdiff_t sent = loopback::SendNow(socket, rest.data(), rest.size());
            if (sent >= 0) {
                rest.remove_prefix(static_cast<std::size_t>(sent));
            } else if (sent == loopback::kFailed) {
                break;  // the client has gone
            }
        }
    }

    if (script.end == ConnectionScript::End::Reset) {
        loopback::Reset(socket);
        socket = loopback::kNoSocket;
    } else if (script.end != ConnectionScript::End::CloseAtOnce) {
        if (script.end == ConnectionScript::End::Close) {
            loopback::ShutdownSend(socket);
        }
        // Closing only after the client has closed keeps unread bytes from
        // turning the close into a reset that could destroy the answer in flight.
        const auto holdDeadline = Clock::now() + script.holdLimit;
        if (script.read == ConnectionScript::Read::Nothing) {
            clientClosed = clientClosed || WaitFor(socket, Event::PeerClosed, holdDeadline);
        } else {
            while (!clientClosed && WaitFor(socket, Event::Readable, holdDeadline) && receiveOnce()) {
            }
        }
    }
    loopback::Close(socket);

    std::lock_guard lock(mutex_);
    served_[index].clientClosed = clientClosed;
    served_[index].ended = true;
    changed_.notify_all();
}

std::uint16_t UnusedLoopbackPort() {
    std::uint16_t port = 0;
    // Bound but never listening, then released: connections to it are refused.
    loopback::Close(loopback::BindLoopback(port));
    return port;
}

// Binding fills in port_. Nothing here calls Accept, so connections the system completes stay in
// its queue.
SilentListener::SilentListener() {
    listener_ = loopback::BindLoopback(port_);
    loopback::Listen(listener_, 0);
}

SilentListener::~SilentListener() { loopback::Close(listener_); }

}  // namespace zqc::test
