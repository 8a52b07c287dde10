#pragma once
// Test fixture: the built zqc-server binary running on a free loopback port
// with a data directory of its own, and raw HTTP exchanges with it.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tests/file_temp_dir.h"

namespace zqc::test {

struct ServerStart {
    bool seed = false;
    /// Empty: a fresh temporary directory, removed with the fixture.
    std::string dataDirectory;
    /// More command-line arguments, such as {"--timeout", "0.5"}.
    std::vector<std::string> arguments;
    /// The program to run; empty: the built zqc-server.
    std::string binary;
    /// The largest file the process may write (RLIMIT_FSIZE), when set.
    std::optional<unsigned long> fileSizeLimit;

    ServerStart& Seeded() {
        seed = true;
        return *this;
    }
    ServerStart& In(std::string directory) {
        dataDirectory = std::move(directory);
        return *this;
    }
    ServerStart& With(std::vector<std::string> more) {
        arguments = std::move(more);
        return *this;
    }
};

/// A running zqc-server. The constructor returns once the server has printed
/// its address (or throws with the server's output when it fails to start);
/// the destructor stops it.
class ServerProcess {
public:
    explicit ServerProcess(ServerStart start = {});
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    std::uint16_t Port() const { return port_; }
    /// The host part of the address it printed: "127.0.0.1", "[::1]".
    const std::string& Host() const { return host_; }
    const std::string& DataDirectory() const { return dataDirectory_; }
    /// Where uploaded files are kept.
    std::string FileDirectory() const { return dataDirectory_ + "/upload"; }
    /// What the server wrote on its standard error so far.
    std::string Log() const;
    /// True while the process has not ended.
    bool Running();
    /// Ends the process at once with SIGKILL and waits for it.
    void Kill();

private:
    std::unique_ptr<TemporaryDirectory> ownedDirectory_;
    std::unique_ptr<TemporaryDirectory> logDirectory_;
    std::string dataDirectory_;
    std::string logPath_;
    pid_t pid_ = -1;
    std::string host_;
    std::uint16_t port_ = 0;
};

/// Runs zqc-server with arguments to its end: its exit status and its output
/// (standard output and error together).
std::pair<int, std::string> RunServerToEnd(const std::vector<std::string>& arguments);

/// Sends bytes to 127.0.0.1:port and gathers the answer until the server
/// closes (or limit passes). A send that fails part way still reads what came.
std::string Exchange(std::uint16_t port, std::string_view bytes,
                     std::chrono::milliseconds limit = std::chrono::seconds{10});

/// An answer split into its parts.
struct HttpAnswer {
    int status = 0;  ///< 0 when no status line came
    std::string head;  ///< status line and header lines
    std::string body;
    /// The value of header name (without regard to case); empty when absent.
    std::string Header(std::string_view name) const;
};
HttpAnswer SplitAnswer(const std::string& raw);

/// The client's create request with the 19 pairs: version 125, then the
/// fields as given (missing ones empty), each value encoded as the client does.
std::string CreateRequest(const std::vector<std::pair<std::string, std::string>>& fields);

/// The client's removal request.
std::string RemoveRequest(std::string_view xmlfile, std::string_view contributor, std::string_view password);

/// The client's list request.
std::string ListRequest();

/// The client's upload request of content under the Windows path copyPath.
std::string UploadRequest(std::string_view copyPath, std::string_view content);

/// "GET path HTTP/1.1" with Connection: close, as the client's download sends it.
std::string FileRequest(std::string_view path);

/// The fields of a typical new contribution with stamp, owned by contributor
/// and password; overrides replace or add fields.
std::vector<std::pair<std::string, std::string>> SampleFields(
    std::string_view stamp, std::string_view contributor, std::string_view password,
    const std::vector<std::pair<std::string, std::string>>& overrides = {});

/// The list record (18 fields, 0xAF between them, then 0xA4) of fields as
/// SampleFields gives them.
std::string ListRecord(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace zqc::test
