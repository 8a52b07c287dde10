// The download of a stored file from a loopback HTTP server inside this
// program, against curl fetching the same address into a file in the same run.
// The closing lines give the time of each against curl's.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fetch/download.h"

// Times DownloadFile and a spawned curl process fetching the same bytes over loopback. Each
// benchmark has the server build its answer before the loop, adds up its own wall time and hands
// the total to Record. Once the run is over, main reads those means and prints a ratio for each
// size that has both rows. The server, the download directory and the table of means are function
// statics, made on first use and shared by the two benchmarks.
extern char** environ;

namespace zqc {
namespace {

// Also the divisor that turns a row's argument into its name: 16777216 / 1048576 gives 16, so the
// row is "zqc/16".
constexpr std::int64_t OneMiB = std::int64_t{1} << 20;

// Answers "GET /zqc/upload/<bytes>" with that many bytes and a Content-Length,
// one connection at a time, as a plain file server does.
class FileServer {
public:
    // Leaves sin_port at zero, so the system picks a free port, and getsockname then writes that
    // port back into address. A failed step throws before the thread exists.
    FileServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener_, 16) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        // Started last: Serve uses the listener at once, so it must already be listening.
        thread_ = std::thread([this] { Serve(); });
    }
    // The thread holds this, so the object must not be copied.
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;
    ~FileServer() {
        // Set before the shutdown, so that Serve finds it true when it next tests its loop
        // condition.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        // The join comes before the close, so the descriptor number cannot be reused while Serve
        // may still pass it to accept4.
        thread_.join();
        ::close(listener_);
    }

    std::uint16_t Port() const { return port_; }

    /// Makes the answer for a body of size bytes ready before any is timed.
    void Prepare(std::int64_t size) {
        // Both benchmarks call this, and the library may enter each of them several times; only
        // the first call for a size does the work.
        const std::lock_guard lock(mutex_);
        std::string& answer = answers_[size];
        // A finished answer has at least its header, so an empty string means a slot that
        // operator[] has just made, even for size 0.
        if (!answer.empty()) return;
        // Seeded with the size, so a given size has the same bytes in every run.
        std::mt19937 random(static_cast<unsigned>(size));
        std::string body(static_cast<std::size_t>(size), '\0');
        for (char& c : body) c = static_cast<char>(random() & 0xFF);
        answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(size) + "\r\n\r\n" + body;
    }

private:
    void Serve() {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                // A signal only interrupts the wait. Other failures end the thread, which is how
                // the destructor's shutdown gets it out of accept4.
                if (errno == EINTR) continue;
                return;
            }
            Answer(fd);
            ::close(fd);
        }
    }

    void Answer(int fd) {
        std::string request;
        char buffer[4096];
        // The request may arrive in several pieces; it is complete at the blank line that ends its
        // header.
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!Wait(fd, POLLIN)) return;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string prefix = "GET /zqc/upload/";
        const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        const std::string* answer = &notFound;
        {
            // An answer stays where it is once made; only the lookup needs the lock.
            const std::lock_guard lock(mutex_);
            // rfind at position 0 tests for a prefix. atoll stops at the space after the number,
            // so "GET /zqc/upload/1048576 HTTP/1.1" looks up 1048576. A size that was not prepared
            // keeps the 404.
            const auto found = request.rfind(prefix, 0) == 0
                                   ? answers_.find(std::atoll(request.c_str() + prefix.size()))
                                   : answers_.end();
            if (found != answers_.end()) answer = &found->second;
        }
        std::size_t sent = 0;
        // send may take only part of a large body, so the loop carries on from the count already
        // sent.
        while (sent < answer->size()) {
            if (!Wait(fd, POLLOUT)) return;
            // With MSG_NOSIGNAL a client that has gone away gives an error here instead of a
            // SIGPIPE that would end the whole benchmark.
            const ssize_t count = ::send(fd, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
            if (count <= 0) return;
            sent += static_cast<std::size_t>(count);
        }
        // The client closes once it has the whole body.
        ::shutdown(fd, SHUT_WR);
        // Reads until the peer closes, an error occurs or five seconds pass without data, so that
        // the socket is not closed under a client still reading.
        while (Wait(fd, POLLIN) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
    }

    // False after five seconds without the event or when poll fails. A hang-up or socket error
    // counts as ready, and the recv or send that follows reports it.
    static bool Wait(int fd, short events) {
        pollfd entry{fd, events, 0};
        return ::poll(&entry, 1, 5000) > 0;
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    // Written by the destroying thread and read by the serving one, hence atomic.
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::int64_t, std::string> answers_;
    std::thread thread_;
};

// Built on the first call and destroyed at program exit, which joins its thread.
FileServer& Server() {
    static FileServer server;
    return server;
}

const std::string& DownloadDirectory() {
    static const std::string directory = [] {
        // mkdtemp replaces the six X characters in place, so the string must be writable. The
        // slash added afterwards lets callers append a bare file name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zqc-fetch-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    return directory;
}

// Seconds per download of each row, for the closing comparison.
std::map<std::string, double>& SecondsPerDownload() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// Stores the mean for one row under a key such as "curl/16". The library may call a benchmark
// several times while it settles the iteration count; each call overwrites the last, so the final
// one counts.
void Record(const benchmark::State& state, const std::string& who, std::chrono::steady_clock::duration total) {
    if (state.iterations() == 0) return;
    SecondsPerDownload()[who + "/" + std::to_string(state.range(0) / OneMiB)] =
        std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
}

void BM_DownloadFile(benchmark::State& state) {
    FileServer& server = Server();
    server.Prepare(state.range(0));
    ServerConfig config;
    config.host = "127.0.0.1";
    config.port = server.Port();
    const std::string hostfile = std::to_string(state.range(0));
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const DownloadResult result = DownloadFile(config, {}, hostfile, DownloadDirectory(), "ours.bin");
        total += std::chrono::steady_clock::now() - start;
        // A short body counts as a failure too, since its time would flatter the result. Returning
        // here skips Record for this call.
        if (!result.ok() || result.bodyBytes != static_cast<std::uint64_t>(state.range(0))) {
            state.SkipWithError("download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    Record(state, "zqc", total);
}

void BM_Curl(benchmark::State& state) {
    FileServer& server = Server();
    server.Prepare(state.range(0));
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.Port()) + "/zqc/upload/" + std::to_string(state.range(0));
    const std::string file = DownloadDirectory() + "curl.bin";
    // argv points into these strings, so words must stay alive and unchanged until the last spawn.
    std::vector<std::string> words = {"curl", "-s", "-o", file, url};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = -1;
        int status = 0;
        // posix_spawnp looks curl up in PATH and returns zero on success. Waiting for the child
        // puts process start and exit into curl's time.
        const bool ran = ::posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) == 0 &&
                         ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        total += std::chrono::steady_clock::now() - start;
        if (!ran) {
            state.SkipWithError("curl is missing or failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    Record(state, "curl", total);
}

// Real time is needed because the server thread, and for curl another process, do much of the
// work; the CPU time of this thread would miss it.
BENCHMARK(BM_DownloadFile)->Arg(OneMiB)->Arg(16 * OneMiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl)->Arg(OneMiB)->Arg(16 * OneMiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zqc

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& seconds = zqc::SecondsPerDownload();
    // These must match the benchmark arguments in MiB, as Record builds its keys from them.
    for (const char* size : {"1", "16"}) {
        const auto ours = seconds.find(std::string("zqc/") + size);
        const auto curl = seconds.find(std::string("curl/") + size);
        // A row is absent when a command-line filter left it out or it never succeeded.
        if (ours == seconds.end() || curl == seconds.end()) continue;
        std::printf("%s MiB: zqc %.2f ms, curl %.2f ms, zqc/curl %.2f\n", size, ours->second * 1e3,
                    curl->second * 1e3, ours->second / curl->second);
    }
    // With an error_code a failed removal does not throw, and the exit status stays 0.
    std::error_code error;
    std::filesystem::remove_all(zqc::DownloadDirectory(), error);
    return 0;
}
