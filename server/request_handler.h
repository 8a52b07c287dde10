#pragma once
// The server's endpoints over plain request and answer values, with no
// network: what each path does with the values a request carries.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/contribution_store.h"
#include "server/request_body.h"
#include "server/view_page.h"

namespace zqc::server {

/// The paths of the endpoints.
inline constexpr std::string_view ListPath = "/zqc/zqcxmllist.php";
inline constexpr std::string_view CreatePath = "/zqc/zqcxmlcreate.php";
inline constexpr std::string_view UploadPath = "/zqc/zqcupload.php";
inline constexpr std::string_view RemovePath = "/zqc/zqcxmlremove.php";
inline constexpr std::string_view ViewPath = "/zqc/zqcview.php";
inline constexpr std::string_view FilesPrefix = "/zqc/upload/";

/// The size the editor announces as the largest attached file.
inline constexpr std::size_t DefaultMaxUpload = std::size_t{1} << 20;

/// A request as it came: the raw target (path and query, undecoded).
struct HttpRequest {
    std::string method;
    std::string target;
    std::string contentType;
    RequestBody body;
    /// The client's IP address as text, without the port.
    std::string remoteAddress = {};
};

/// The bounds the endpoints keep against a client that floods them.
struct HandlerLimits {
    /// How long after its create a contribution takes an upload, from its creator only.
    std::chrono::minutes uploadWindow{10};
    /// The most creates one client address may make in a minute.
    unsigned createRate = 60;
    /// The most contributions the library may hold; further creates are refused.
    std::size_t maxContributions = 100000;
};

/// What to answer.
struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=iso-8859-1";
    std::shared_ptr<const std::string> body;
    /// Why a request was refused, for the log; never holds a request's values.
    std::string note;
};

class RequestHandler {
public:
    /// The time now; tests give one they can set.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// Serves from store; files above maxUpload bytes are refused, and limits
    /// bound what one client may do. Without a clock the system's is used.
    RequestHandler(ContributionStore& store, std::size_t maxUpload, HandlerLimits limits = {}, Clock clock = {});

    /// The most body bytes a request to target may carry, checked before the
    /// body is read.
    std::size_t BodyLimit(std::string_view target) const;

    /// The answer to request.
    HttpResponse Handle(const HttpRequest& request);

private:
    HttpResponse List();
    HttpResponse Create(std::string_view query, const std::string& address);
    HttpResponse Upload(const HttpRequest& request);
    HttpResponse Remove(std::string_view query);
    HttpResponse View(std::string_view query);
    HttpResponse File(std::string_view name);
    /// Counts a create of address now; false when it made its limit within the last minute.
    bool TakeCreate(const std::string& address, std::chrono::system_clock::time_point now);
    std::int64_t Seconds(std::chrono::system_clock::time_point time) const;

    ContributionStore& store_;
    std::size_t maxUpload_;
    HandlerLimits limits_;
    Clock clock_;

    std::mutex createMutex_;
    // The times of each address's creates of the last minute, oldest first.
    std::unordered_map<std::string, std::deque<std::chrono::system_clock::time_point>> recentCreates_;
    std::chrono::system_clock::time_point lastPrune_{};

    ViewPageCache pages_;
};

/// The answer with status, a one-line plain-text body and the note for the log.
HttpResponse TextResponse(int status, std::string_view text, std::string note = {});

}  // namespace zqc::server
