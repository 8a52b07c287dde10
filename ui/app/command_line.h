#pragma once
// The command line of zqc. It is read before the toolkit starts, so that
// --help and --version work without a display.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zqc {

inline constexpr int ExitOk = 0;
inline constexpr int ExitUsage = 2;

struct CommandLine {
    enum class Action {
        Run,      ///< open the main window
        Help,     ///< print the usage text and end
        Version,  ///< print the version and end
        Usage,    ///< a bad argument: the usage text on the error stream, exit 2
    };
    Action action = Action::Run;
    std::optional<std::string> server;  ///< --server HOST[:PORT], as typed (UTF-8)
    std::string error;                  ///< what was wrong, for Usage
};

/// Reads the arguments after the program name: --server HOST[:PORT] (or
/// --server=HOST[:PORT]), --help (-h), --version. --help and --version win
/// over anything else; any other argument is a usage error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage text, ending with a line feed.
std::string UsageText();

/// For the actions that end the program before any window: prints what they
/// print (help and version to out, the error and the usage to err) and returns
/// the exit status. Nothing for Run.
std::optional<int> RunWithoutWindows(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

}  // namespace zqc
