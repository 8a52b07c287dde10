/*
 * Starts the server as a child process and talks raw HTTP to it, so that tests see what a client
 * would see. The constructor forks, sends the child's standard error to a log file and its
 * standard output to a pipe, and learns host and port from the line that arrives there. The
 * request builders return plain bytes for Exchange, and SplitAnswer cuts what comes back into
 * status, head and body. The life-cycle methods share pid_: once it is -1, nothing is signalled or
 * waited for any more.
 */
#include "server/tests/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/text.h"
#include "platform/tcp.h"
#include "protocol/list.h"
#include "protocol/transport.h"
#include "server/names.h"

namespace zqc::test {

namespace {

// The pointers lead into the strings of arguments, so that vector must outlive the result and stay
// unchanged until execv, which also needs the closing null pointer.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

ServerConfig Loopback() {
    ServerConfig server;
    server.host = "127.0.0.1";
    return server;
}

}  // namespace

ServerProcess::ServerProcess(ServerStart start) : logDirectory_(std::make_unique<TemporaryDirectory>()) {
    if (start.dataDirectory.empty()) {
        ownedDirectory_ = std::make_unique<TemporaryDirectory>();
        dataDirectory_ = ownedDirectory_->Path() + "/data";
    } else {
        dataDirectory_ = start.dataDirectory;
    }
    logPath_ = logDirectory_->File("server.log");

    // Port 0 lets the system pick a free port, so servers of tests that run side by side cannot
    // collide; the printed line is then how the port becomes known.
    std::vector<std::string> arguments = {start.binary.empty() ? std::string(ZQC_SERVER_BINARY) : start.binary,
                                          "--listen", "127.0.0.1:0", "--data", dataDirectory_};
    if (start.seed) {
        arguments.insert(arguments.end(), {"--seed", "--seed-dir", ZQC_SEED_DIRECTORY});
    }
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out[1], STDOUT_FILENO);
        if (log >= 0) ::dup2(log, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // Set in the child after the fork, so the cap binds the server and not the test process;
        // it survives execv and counts for the log file too.
        if (start.fileSizeLimit) {
            const rlimit cap{*start.fileSizeLimit, *start.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(126);
        }
        auto argv = Argv(arguments);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);

    // The first line of its output names the port.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{out[0], POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t count = ::read(out[0], buffer, sizeof buffer);
        // 0 means end of file: the parent has closed its own write end, so a server that dies
        // early ends the loop at once instead of after 20 seconds.
        if (count <= 0) break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(out[0]);
    const std::string prefix = "listening on ";
    // The last colon, because an IPv6 host has colons of its own: "[::1]:8080" gives the host
    // "[::1]" and the port 8080, where stoi stops at the line end.
    const std::size_t colon = line.rfind(':');
    if (!line.starts_with(prefix) || colon == std::string::npos) {
        // A constructor that throws gets no destructor call, so the child must be ended here; Kill
        // also waits for it, so Log then holds all it wrote.
        Kill();
        throw std::runtime_error("zqc-server did not start: " + line + Log());
    }
    host_ = line.substr(prefix.size(), colon - prefix.size());
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
}

// Asks with SIGTERM and polls up to 250 times 20 ms, about 5 seconds, before it falls back to
// SIGKILL. After Kill, or once Running has seen the end, pid_ is -1 and no exit status is checked.
ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int tries = 0; tries < 250; ++tries) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A sanitizer report or a crash shows here, whatever the test checked.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                // The number is the raw wait status: exit code 1 shows as 256, death by signal 6
                // without a core as 6.
                ADD_FAILURE() << "zqc-server ended with status " << status << ":\n" << Log();
            }
            return;
        }
        ::usleep(20'000);
    }
    ADD_FAILURE() << "zqc-server did not stop on SIGTERM";
    Kill();
}

std::string ServerProcess::Log() const { return ReadBytes(logPath_); }

// waitpid reaps an ended child, after which the system may give its number to another process;
// pid_ is reset so that Kill and the destructor cannot hit that one.
bool ServerProcess::Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Has no time limit, so the arguments must make the server end by itself. Output goes to a file,
// so the child never waits for a reader, and both streams share one file offset and keep their
// order. A death by signal gives -1, a failed execv 127.
std::pair<int, std::string> RunServerToEnd(const std::vector<std::string>& arguments) {
    TemporaryDirectory directory;
    const std::string outputPath = directory.File("output");
    std::vector<std::string> all = {ZQC_SERVER_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        auto argv = Argv(all);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(outputPath)};
}

// Reads until the peer closes and never looks at Content-Length, so a request should make the
// server close the connection. A failed connection gives an empty string, which SplitAnswer turns
// into status 0.
std::string Exchange(std::uint16_t port, std::string_view bytes, std::chrono::milliseconds limit) {
    const platform::TcpTimeouts timeouts{std::chrono::seconds(5), limit};
    auto connection = platform::TcpConnection::Open("127.0.0.1", port, timeouts);
    if (!connection) return {};
    connection->SendAll(bytes);
    std::string answer;
    char buffer[65536];
    while (true) {
        const std::ptrdiff_t count = connection->Receive(buffer, sizeof buffer);
        if (count <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    return answer;
}

std::string HttpAnswer::Header(std::string_view name) const {
    // Starts at the first line end and so skips the status line. SplitAnswer cut the head before
    // the blank line, so the last header has no line end: stop is npos there, the rest is taken
    // and the loop ends. The first match wins.
    for (std::size_t start = head.find("\r\n"); start != std::string::npos;) {
        start += 2;
        const std::size_t stop = head.find("\r\n", start);
        const std::string_view line =
            std::string_view(head).substr(start, stop == std::string::npos ? std::string::npos : stop - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsIgnoreAsciiCase(line.substr(0, colon), name)) {
            return std::string(TrimBlanksAndTabs(line.substr(colon + 1)));
        }
        start = stop;
    }
    return {};
}

HttpAnswer SplitAnswer(const std::string& raw) {
    HttpAnswer answer;
    const std::size_t end = raw.find("\r\n\r\n");
    answer.head = raw.substr(0, end);
    if (end != std::string::npos) answer.body = raw.substr(end + 4);
    // In "HTTP/1.1 201 Created" the code starts at offset 9 and atoi stops at the space; the size
    // check makes sure that three characters are there.
    if (raw.starts_with("HTTP/1.") && raw.size() >= 12) answer.status = std::atoi(raw.c_str() + 9);
    return answer;
}

// Pairs go out in the order of RecordKeys whatever the order of fields; an unknown key is dropped,
// and of a repeated key the last value counts.
std::string CreateRequest(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::vector<std::string> values(RecordFieldCount);
    for (const auto& [key, value] : fields) {
        for (std::size_t i = 0; i < RecordFieldCount; ++i) {
            if (RecordKeys[i] == key) values[i] = value;
        }
    }
    std::vector<QueryPair> pairs = {{"version", "125"}};
    for (std::size_t i = 0; i < RecordFieldCount; ++i) pairs.push_back({RecordKeys[i], values[i]});
    return BuildQueryRequest(Loopback(), "/zqc/zqcxmlcreate.php?", pairs, false);
}

std::string RemoveRequest(std::string_view xmlfile, std::string_view contributor, std::string_view password) {
    // Everything up to the last dot is kept: "C1500000000.000.xml" gives "C1500000000.000.bin".
    const std::string uploadfile = std::string(xmlfile.substr(0, xmlfile.rfind('.'))) + ".bin";
    return BuildQueryRequest(Loopback(), "/zqc/zqcxmlremove.php?",
                             {{"xmlfile", std::string(xmlfile)},
                              {"uploadfile", uploadfile},
                              {"contributor", std::string(contributor)},
                              {"password", std::string(password)}},
                             false);
}

std::string ListRequest() { return BuildListRequest(Loopback()); }

std::string UploadRequest(std::string_view copyPath, std::string_view content) {
    const std::string boundary = "-----------------------------306262331012750";
    const std::string head = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                             std::string(copyPath) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    // The line break before the closing boundary belongs to the boundary, not to the content, yet
    // Content-Length counts head, content and tail.
    const std::string tail = "\r\n--" + boundary + "--";
    return "POST /zqc/zqcupload.php HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" +
           boundary + "\r\nContent-Length: " + std::to_string(head.size() + content.size() + tail.size()) +
           "\r\n\r\n" + head + std::string(content) + tail;
}

std::string FileRequest(std::string_view path) {
    return "GET " + std::string(path) + " HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// stamp ties the record together: it is in both file names and is the date. The descriptions carry
// Latin-1 accents, a line break, &, %, quotes and +, which a request has to encode to bring them
// through.
std::vector<std::pair<std::string, std::string>> SampleFields(
    std::string_view stamp, std::string_view contributor, std::string_view password,
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    const std::string s(stamp);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"xmlfile", "C" + s + ".000.xml"},
        {"xmlsubv", "000"},
        {"hostfile", "C" + s + ".000.bin"},
        {"download", "0"},
        {"file", "horloge.zq"},
        {"date", s},
        {"contributor", std::string(contributor)},
        {"password", std::string(password)},
        {"zqversion", "4.60"},
        {"osx", " "},
        {"sdescription", "Horloge analogique \xE9l\xE9gante"},
        {"ldescription", "Dessine une horloge.\r\nDeux lignes & 100% \"cod\xE9\" + plus"},
        {"category", "C006"},
        {"tags", "clock time"},
        {"tagwindow", "1"},
        {"taglinux", "0"},
        {"tagmac", "1"},
        {"zqpostlink", ""},
    };
    for (const auto& [key, value] : overrides) {
        bool replaced = false;
        for (auto& field : fields) {
            if (field.first == key) {
                field.second = value;
                replaced = true;
            }
        }
        if (!replaced) fields.emplace_back(key, value);
    }
    return fields;
}

// Values follow RecordKeys, a missing one being empty: 18 fields have 17 field separators between
// them and one record separator after.
std::string ListRecord(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string record;
    for (std::size_t i = 0; i < RecordFieldCount; ++i) {
        if (i != 0) record += FieldSeparator;
        for (const auto& [key, value] : fields) {
            if (key == RecordKeys[i]) record += value;
        }
    }
    return record + RecordSeparator;
}

}  // namespace zqc::test
