#pragma once
// A scripted TCP server on 127.0.0.1 for tests: it records what each client
// sends and answers with canned bytes, in chunks, late, or not at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_socket.h"

namespace zqc::test {

/// Bytes the server sends, after a pause.
struct AnswerChunk {
    std::string bytes;
    std::chrono::milliseconds pauseBefore{0};
};

/// How the server treats one accepted connection, in three steps: read the
/// request, send the answer chunks, then end.
struct ConnectionScript {
    enum class Read {
        HeaderEnd,      ///< until the blank line that ends the header
        HeaderAndBody,  ///< the header, then as many bytes as its Content-Length says
        UntilClose,     ///< until the client closes or readLimit passes
        Nothing,        ///< reads no byte at all, not even when ending
    };
    enum class End {
        Close,        ///< closes its sending side, then waits for the client to close
        HoldOpen,     ///< sends nothing more but keeps the connection open
        CloseAtOnce,  ///< closes without waiting; unread bytes turn it into a reset
        Reset,        ///< resets the connection (an abortive close) once the answer is out
    };

    Read read = Read::HeaderEnd;
    /// Reading the request gives up after this long.
    std::chrono::milliseconds readLimit{3000};
    std::vector<AnswerChunk> answer;
    End end = End::Close;
    /// After the answer (Close, HoldOpen), the server waits this long at most
    /// for the client to close, recording the bytes that still come (unless
    /// Read::Nothing); it also bounds each stalled send of the answer.
    std::chrono::milliseconds holdLimit{3000};
};

/// A script that answers bytes in one piece once the request header is in.
ConnectionScript CannedAnswer(std::string bytes);

/// What one connection brought.
struct ServedConnection {
    std::string received;       ///< every byte the client sent, in order
    bool requestRead = false;   ///< the read step is over
    bool clientClosed = false;  ///< the client closed before the script gave up
    bool ended = false;         ///< the script has run to its end
};

/// Listens on 127.0.0.1 at a port that the system picks and serves every
/// connection on a thread of its own. Every wait is bounded; the destructor
/// stops all of them and joins the threads.
class LoopbackServer {
public:
    /// Serves every connection with script.
    explicit LoopbackServer(ConnectionScript script);
    /// Serves the k-th connection with scripts[k]; the last script serves the
    /// ones beyond. scripts must not be empty.
    explicit LoopbackServer(std::vector<ConnectionScript> scripts);
    /// A server of script as above, on the IPv6 loopback address ::1; null
    /// where this machine has no IPv6 loopback.
    static std::unique_ptr<LoopbackServer> OnIpv6(ConnectionScript script);
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    /// The port the server listens on.
    std::uint16_t Port() const { return port_; }

    /// Waits up to limit until at least expected connections were accepted and
    /// every accepted one has ended, then returns them in order of acceptance.
    std::vector<ServedConnection> Served(std::size_t expected = 1,
                                         std::chrono::milliseconds limit = std::chrono::seconds{5});

    /// What the first connection received by the end of its read step, waiting
    /// up to limit for a connection to come and for that step to end.
    std::string FirstRequest(std::chrono::milliseconds limit = std::chrono::seconds{5});

private:
    LoopbackServer(ConnectionScript script, loopback::Socket listener, std::uint16_t port);
    void Start();
    void AcceptLoop();
    void Serve(loopback::Socket socket, std::size_t index);
    bool WaitFor(loopback::Socket socket, loopback::Event event, loopback::Clock::time_point deadline) const;
    void Record(std::size_t index, const char* bytes, std::size_t count);

    std::vector<ConnectionScript> scripts_;
    loopback::Alarm stop_;
    loopback::Socket listener_ = loopback::kNoSocket;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ServedConnection> served_;

    std::vector<std::thread> connectionThreads_;  // touched by the accept thread only
    std::thread acceptThread_;
};

/// A loopback port on which nothing listens: a connection to it is refused.
std::uint16_t UnusedLoopbackPort();

/// Listens on 127.0.0.1 with the smallest backlog and never accepts, so once
/// its queue is full further connection attempts get no reply.
class SilentListener {
public:
    SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    ~SilentListener();

    std::uint16_t Port() const { return port_; }

private:
    loopback::Socket listener_ = loopback::kNoSocket;
    std::uint16_t port_ = 0;
};

}  // namespace zqc::test
