#pragma once
// The server's endpoints over plain request and answer values, with no
// network: what each path does with the values a request carries.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "protocol/wire_format.h"
#include "server/client_budget.h"
#include "server/contribution_store.h"
#include "server/request_body.h"
#include "server/view_page.h"

namespace zqc::server {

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
    /// The request's Accept-Language value; empty when it has none.
    std::string acceptLanguage = {};
};

/// The bounds the endpoints keep against a client that floods them.
struct HandlerLimits {
    /// How long after its create a contribution takes an upload, from its creator only.
    std::chrono::minutes uploadWindow{10};
    /// The most contributions the library may hold; further creates are refused.
    std::size_t maxContributions = 100000;
    /// The most bytes one contribution takes in the list answer (its fields
    /// and separators): far above any real description, far below the whole
    /// request a create may be.
    std::uint64_t maxRecordBytes = 128 * 1024;
    /// The most bytes the list answer's body may hold: below the 256 MiB the
    /// clients take, so that the list served is always one they accept.
    std::uint64_t maxLibraryBytes = std::uint64_t{192} << 20;
    /// Accepted creates per minute, in requests and in the bytes of their
    /// records: per address, per network prefix and for all clients.
    BudgetLimits creates{{60, 2u << 20}, {120, 4u << 20}, {1200, 64u << 20}};
    /// Accepted updates of existing contributions per minute, apart from the creates.
    BudgetLimits edits{{60, 4u << 20}, {120, 8u << 20}, {}};
};

/// What to answer.
struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=iso-8859-1";
    std::shared_ptr<const std::string> body;
    /// Why a request was refused, for the log; never holds a request's values.
    std::string note;
    /// Seconds for a Retry-After line; 0 for none.
    int retryAfter = 0;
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
    HttpResponse View(std::string_view query, std::string_view acceptLanguage);
    HttpResponse File(std::string_view name);
    std::int64_t Seconds(std::chrono::system_clock::time_point time) const;

    ContributionStore& store_;
    std::size_t maxUpload_;
    HandlerLimits limits_;
    Clock clock_;

    ClientBudgets creates_;
    ClientBudgets edits_;

    ViewPageCache pages_;
};

/// The answer with status, a one-line plain-text body and the note for the log.
HttpResponse TextResponse(int status, std::string_view text, std::string note = {});

/// TextResponse with a Retry-After of seconds: the refusal passes.
HttpResponse RetryLater(int status, std::string_view text, std::string note, int seconds = 60);

}  // namespace zqc::server
