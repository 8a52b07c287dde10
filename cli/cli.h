#pragma once
// zqc-cli: the contribution list, the category list, the download of a
// contribution's file, and adding and removing contributions on a terminal.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tcp.h"
#include "protocol/server_config.h"
#include "protocol/list.h"
#include "workflow/server_access.h"

namespace zqc::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNotConnected = 3;
inline constexpr int ExitFetchFailed = 4;
/// The server refused a request, or a step after the first request failed.
inline constexpr int ExitRefused = 4;

/// A contributor's name and password on the server, Windows-1252.
using Credentials = zqc::Credentials;

/// What the command line does not carry.
struct CliEnvironment {
    std::optional<std::string> serverVariable;      ///< ZQC_SERVER, when set
    std::optional<std::string> preferencesServer;   ///< PreferenceServer of zqc.prefs, when present
    std::optional<int> preferencesLanguage;         ///< PreferenceLanguage of zqc.prefs, when present
    std::optional<std::int32_t> preferencesPostShow; ///< PreferencePostShow of zqc.prefs, when present
    bool userLanguageIsFrench = false;              ///< the system's user language
    platform::TcpTimeouts timeouts;
    std::optional<std::string> userVariable;      ///< ZQC_USER, when set and not empty (UTF-8)
    std::optional<std::string> passwordVariable;  ///< ZQC_PASSWORD, when set and not empty (UTF-8)
    std::istream* input = nullptr;                ///< standard input, for --password-stdin
    /// PreferenceUser of zqc.prefs and the stored password; asked only when no
    /// other source is given (so that the secret store is left alone).
    std::function<Credentials()> storedCredentials;
    /// The stamp of a new contribution; CurrentContributionStamp when empty.
    std::function<std::string()> contributionStamp;
    /// Readies the output for a file's bytes (fetch --to -); none in tests.
    std::function<void()> binaryOutput;
};

/// Runs the command line args (without the program name), writing results to out
/// and messages to err, UTF-8. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment);

/// ExitOk for a loaded list; ExitNotConnected when the server could not be
/// reached or did not answer in time; ExitRefused when it answered with an
/// error or with more than a list may hold.
int ListLoadExitStatus(const ListLoadOutcome& outcome);

/// A field for a TAB-separated line: Windows-1252 to UTF-8, with TAB, CR, LF and
/// backslash written as \t, \r, \n and \\, and every other byte below 0x20,
/// 0x7F and the bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
/// 0x90, 0x9D) as \xNN with upper-case hex digits.
std::string EscapeField(std::string_view text);

/// The message for a server setting that is not a server: the setting, where
/// it came from and what it must look like, UTF-8, beginning "zqc-cli: ".
std::string BadServerText(const ServerSetting& setting);

/// The usage text.
std::string UsageText();

}  // namespace zqc::cli
