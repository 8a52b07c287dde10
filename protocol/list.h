#pragma once
// The contribution list: its request, the parse of the answer, the counts,
// the contributor names and the sort.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp.h"
#include "protocol/contribution.h"
#include "protocol/server_config.h"

namespace zqc {

inline constexpr char RecordSeparator = '\xA4';
inline constexpr char FieldSeparator = '\xAF';
inline constexpr std::chrono::milliseconds ListWaitBeforeReading{200};

/// The list request: POST /zqc/zqcxmllist.php?&version=118 with the form
/// Content-Type line and the Host line.
std::string BuildListRequest(const ServerConfig& server);

/// "dd mm yyyy (hh:ii)" for a count of seconds since 1970-01-01 00:00:00, with
/// no time-zone correction.
std::string FormatContributionDate(std::int32_t seconds);

/// The records of a list answer, one per piece in piece order. When the answer
/// begins with "HTTP/", the status line and headers up to the first empty line
/// are skipped. Adds to the code-only count and the category counts of library
/// and registers the contributors; library.Contributions is not touched.
std::vector<Contribution> ParseListAnswer(std::string_view answer, ContributionLibrary& library);

/// Ascending by hostfile, A to Z compared as a to z; oldest first.
void SortContributions(std::vector<Contribution>& contributions);

/// Ascending, A to Z compared as a to z.
void SortContributors(Contributors& contributors);

/// After a successful exchange: parses answer, replaces Contributions, sets the
/// count of entry 0, sorts the records and the contributor names. The counts
/// must have been reset before (ResetCounts), as a load does before it connects.
void ApplyListAnswer(ContributionLibrary& library, std::string_view answer);

enum class ListLoadResult { Loaded, NotConnected };

/// A whole list load without windows: resets the counts, exchanges the list
/// request and, when the server answered, applies the answer. On NotConnected
/// the records and contributor names stay as they were and the counts stay 0.
ListLoadResult LoadContributionList(ContributionLibrary& library, const ServerConfig& server,
                                    const platform::TcpTimeouts& timeouts = {});

}  // namespace zqc
