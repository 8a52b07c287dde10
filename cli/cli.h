#pragma once
// zqc-cli: the contribution list, the category list and the download of a
// contribution's file on a terminal.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/tcp.h"

namespace zqc::cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitNotConnected = 3;
inline constexpr int ExitFetchFailed = 4;

/// What the command line does not carry.
struct CliEnvironment {
    std::optional<std::string> serverVariable;      ///< ZQC_SERVER, when set
    std::optional<std::string> preferencesServer;   ///< PreferenceServer of zqc.prefs, when present
    std::optional<int> preferencesLanguage;         ///< PreferenceLanguage of zqc.prefs, when present
    bool userLanguageIsFrench = false;              ///< the system's user language
    platform::TcpTimeouts timeouts;
};

/// Runs the command line args (without the program name), writing results to out
/// and messages to err, UTF-8. Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment);

/// A field for a TAB-separated line: Windows-1252 to UTF-8, with TAB, CR, LF and
/// backslash written as \t, \r, \n and \\.
std::string EscapeField(const std::string& text);

/// The usage text.
std::string UsageText();

}  // namespace zqc::cli
