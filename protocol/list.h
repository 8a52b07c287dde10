#pragma once
// The contribution list: its request, the parse of the answer, the counts,
// the contributor names and the sort.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"
#include "protocol/transport.h"
#include "protocol/wire_format.h"

namespace zqc {

/// The most records one list answer may make; an answer with more is refused
/// whole, so that no server can make the client hold more than that.
inline constexpr std::size_t MaxListRecords = 1'000'000;

/// The list request: POST /zqc/zqcxmllist.php?&version=118 with the form
/// Content-Type line and the Host line.
std::string BuildListRequest(const ServerConfig& server);

/// "dd mm yyyy (hh:ii)" for a count of seconds since 1970-01-01 00:00:00, with
/// no time-zone correction.
std::string FormatContributionDate(std::int32_t seconds);

/// The records of a list answer, one per piece in piece order (at most
/// MaxListRecords). When the answer begins with "HTTP/", the status line and
/// headers up to the first empty line are skipped. Adds to the code-only count
/// and the category counts of library and registers the contributors;
/// library.Contributions is not touched.
ContributionRecords ParseListAnswer(std::string answer, ContributionLibrary& library);

/// Ascending by hostfile, A to Z compared as a to z; oldest first.
void SortContributions(ContributionRecords& contributions);

/// Ascending, A to Z compared as a to z.
void SortContributors(Contributors& contributors);

/// After a successful exchange: parses answer (taken over, not copied),
/// replaces Contributions, sets the count of entry 0, sorts the records and the
/// contributor names. The counts must have been reset before (ResetCounts), as
/// a load does before it connects. Past MaxListRecords records the rest of the
/// answer is not read (a load refuses such an answer before).
void ApplyListAnswer(ContributionLibrary& library, std::string answer);

/// The number of records in answer's body, one per record separator, with no
/// limit (ApplyListAnswer stops at MaxListRecords).
std::size_t ListRecordCount(std::string_view answer);

enum class ListLoadResult {
    Loaded,
    NotConnected,  ///< no connection could be made; nothing was sent
    TimedOut,      ///< the answer did not come whole in time
    ErrorStatus,   ///< the status line holds a code outside 2xx
    TooLarge,      ///< the answer passed the size limit or MaxListRecords
    Incomplete,    ///< the connection ended before the whole answer had come
};

/// How a list load ended, with the answer's status code (0 without a status line).
struct ListLoadOutcome {
    ListLoadResult result = ListLoadResult::Loaded;
    int status = 0;

    bool operator==(ListLoadResult other) const { return result == other; }
};

/// What a list exchange means for the load: Loaded when its answer is to be
/// applied. An answer without a status line is taken as it is.
ListLoadOutcome CheckListExchange(const ExchangeResult& exchange);

/// The message that tells the user why a load failed; the not-connected text
/// for NotConnected, the others naming the server. Empty for Loaded.
std::string ListLoadFailureText(const ListLoadOutcome& outcome, const ServerConfig& server);

/// The list exchange of a load, started on a thread of its own so that the
/// caller can go on meanwhile (its get() waits for the answer). Where no thread
/// can be started, the exchange runs in get() instead.
std::future<ExchangeResult> StartListExchange(const ServerConfig& server, const platform::TcpTimeouts& timeouts = {});

/// True once a started exchange has its result, so that get() does not wait.
bool ExchangeAnswered(const std::future<ExchangeResult>& started);

/// A whole list load without windows: resets the counts, exchanges the list
/// request and, when CheckListExchange finds it fit, applies the answer. On any
/// failure the records and contributor names stay as they were and the counts
/// stay 0.
ListLoadOutcome LoadContributionList(ContributionLibrary& library, const ServerConfig& server,
                                     const platform::TcpTimeouts& timeouts = {});

}  // namespace zqc
