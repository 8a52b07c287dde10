// zqc-server: the reference contribution server, HTTP over SQLite.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "server/contribution_store.h"
#include "server/http_server.h"
#include "server/request_handler.h"
#include "server/seed_library.h"
#include "server/server_options.h"

namespace {

using namespace zqc::server;

#ifndef ZQC_SEED_RELATIVE_PATH
#define ZQC_SEED_RELATIVE_PATH "../share/zqc-server/seed"
#endif

/// The sample library that belongs to this program: ZQC_SEED_RELATIVE_PATH
/// from the folder of the running executable (/proc/self/exe, else argv[0]),
/// so an install under any prefix or DESTDIR finds its own copy.
std::string DefaultSeedDirectory(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code code;
    fs::path self = fs::read_symlink("/proc/self/exe", code);
    if (code || self.empty()) self = fs::absolute(fs::path(argv0 ? argv0 : ""), code);
    return (self.parent_path() / ZQC_SEED_RELATIVE_PATH).lexically_normal().string();
}

void LogLine(const std::string& text) {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    const std::string line = std::string(stamp) + " " + text + "\n";
    // One write per line and no lock for the threads to queue on: the system
    // keeps a short write whole, on a file as on a pipe.
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t count = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
    }
}

// Holds the lock of the data directory until the process ends, so that a
// second server on it cannot sweep or write the files of the first. False with
// a message in error when another process holds it or the file cannot be made.
bool LockDataDirectory(const std::string& directory, std::string& error) {
    const std::string path = directory + "/zqc-server.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another zqc-server is running on the data directory " + directory
                                     : "cannot lock " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // The holder's process id, for whoever looks; the lock itself is what counts.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        const ssize_t written = write(fd, pid.data(), pid.size());
        static_cast<void>(written);
    }
    return true;
}

int Fail(const std::string& message) {
    std::cerr << "zqc-server: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "zqc-server: " << error << "\n" << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    if (options->version) {
        std::cout << VersionText();
        return 0;
    }
    // A file-size limit makes the write that passes it fail (and its request
    // get 500) instead of killing the server.
    std::signal(SIGXFSZ, SIG_IGN);
    // The database holds passwords: what the server creates is its owner's only.
    umask(077);
    // Each connection may hold a socket and a spool file: take every descriptor
    // the system allows this process.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    namespace fs = std::filesystem;
    const fs::path data(options->dataDirectory);
    const fs::path files = data / "upload";
    std::error_code code;
    fs::create_directories(data, code);
    if (!code) fs::create_directories(files, code);
    if (code || !fs::is_directory(files)) {
        return Fail("cannot use the data directory " + data.string() + ": " +
                    (code ? code.message() : std::string("not a directory")));
    }
    if (!LockDataDirectory(data.string(), error)) return Fail(error);
    auto store = ContributionStore::Open((data / "zqc.sqlite3").string(), files.string(), error);
    if (!store) return Fail("cannot open the database in " + data.string() + ": " + error);
    store->SetFailureLog([](const std::string& message) { LogLine("ERROR store: " + message); });
#ifdef ZQC_SERVER_STEP_HOOK
    // Test build only: dies at once right after the named file step, as a crash would.
    if (const char* step = std::getenv("ZQC_SERVER_KILL_AFTER")) {
        store->SetStepHook([stop = std::string(step)](std::string_view done) {
            if (done == stop) std::raise(SIGKILL);
        });
    }
#endif

    if (options->seed) {
        const std::string seedDirectory = options->seedDirectory.empty() ? DefaultSeedDirectory(argv[0]) : options->seedDirectory;
        const auto added = SeedStore(*store, seedDirectory, error);
        if (!added) return Fail("cannot load the sample library: " + error);
        LogLine("INFO sample library: " + std::to_string(*added) + " contributions added");
    }

    RequestHandler handler(*store, options->maxUpload, options->handler);
    HttpServerOptions http = options->http;
    http.spoolDirectory = data.string();
    HttpServer server(handler, http, [](const RequestLogEntry& entry) { LogLine(FormatLogLine(entry)); });
    if (!server.Bind(error)) return Fail(error);
    // Tests and scripts read the port from this line.
    std::cout << "listening on " << server.BoundAddress() << std::endl;
    server.Run(true);
    LogLine("INFO stopped");
    return 0;
}
