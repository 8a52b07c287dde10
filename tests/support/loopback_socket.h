#pragma once
// The few socket calls the loopback test server makes, over BSD sockets or
// Winsock (posix/ or win32/, chosen by CMake). Sockets handed out here are
// non-blocking once accepted.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zqc::test::loopback {

/// A socket descriptor or Winsock SOCKET; kNoSocket when there is none.
using Socket = std::intptr_t;
inline constexpr Socket kNoSocket = -1;

using Clock = std::chrono::steady_clock;

/// A socket bound to 127.0.0.1 at a port the system picks, its port in port.
/// Throws std::system_error when that fails.
Socket BindLoopback(std::uint16_t& port);

/// A socket bound to the IPv6 loopback address ::1 at a port the system
/// picks, its port in port; kNoSocket when this machine has no IPv6 loopback.
Socket BindLoopbackIpv6(std::uint16_t& port);

/// Makes socket listen with backlog; closes it and throws std::system_error on failure.
void Listen(Socket socket, int backlog);

/// The next connection on listener, non-blocking; kNoSocket when none was waiting.
Socket Accept(Socket listener);

/// Closes socket (kNoSocket is ignored).
void Close(Socket socket);

/// Sends a FIN: the peer reads the end of the stream.
void ShutdownSend(Socket socket);

/// Closes socket with a reset rather than a FIN, whatever was read of it
/// (an unread-bytes close does not reset on every system: Wine's does not).
void Reset(Socket socket);

inline constexpr std::ptrdiff_t kWouldBlock = -1;
inline constexpr std::ptrdiff_t kFailed = -2;

/// Reads what has arrived without waiting: the count, 0 when the peer has
/// closed, kWouldBlock when nothing is there yet, kFailed on a reset or error.
std::ptrdiff_t ReceiveNow(Socket socket, char* buffer, std::size_t capacity);

/// Sends without waiting: the count taken, kWouldBlock when there is no room,
/// kFailed when the peer has gone. Never raises SIGPIPE.
std::ptrdiff_t SendNow(Socket socket, const char* bytes, std::size_t count);

/// What a wait waits for.
enum class Event {
    Readable,    ///< bytes or the end of the stream can be read
    Writable,    ///< there is room to send
    PeerClosed,  ///< the peer has closed, told without reading any byte
};

/// A flag that every wait sees once raised; raised for good.
class Alarm {
public:
    Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm();

    /// Ends every wait on this alarm, the running ones and those to come.
    void Raise();

    Socket ReadSide() const { return read_; }

private:
    Socket read_ = kNoSocket;
    Socket write_ = kNoSocket;
};

/// Waits until socket shows event, the alarm is raised or deadline passes
/// (Clock::time_point::max() for no deadline). With kNoSocket it is a pause
/// that the alarm cuts short. True only when the event came and the alarm has
/// not been raised.
bool WaitFor(Socket socket, Event event, const Alarm& alarm, Clock::time_point deadline);

}  // namespace zqc::test::loopback
