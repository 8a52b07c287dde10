/*
 * Turns the program's arguments into one action, and carries out those that need no window.
 * ParseCommandLine only records what it finds, without printing or exiting; RunWithoutWindows then
 * writes the text and gives the exit status, or nothing when the main window should open.
 */
#include "ui/app/command_line.h"

#include <ostream>
#include <string_view>

#include "core/version.h"

namespace zqc {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    bool help = false;
    bool version = false;
    // Keeps the first error only; later ones do not replace it.
    std::optional<std::string> error;
    constexpr std::string_view serverPrefix = "--server=";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--server") {
            if (i + 1 >= args.size()) {
                if (!error) error = "--server needs a value (HOST or HOST:PORT)";
            } else {
                // Takes the next argument whatever it looks like and steps past it: with
                // "--server", "h:81" at 0 and 1, i becomes 1 and the loop goes on at 2.
                result.server = args[++i];
            }
        } else if (arg.starts_with(serverPrefix)) {
            // "--server=h:81" leaves "h:81", and "--server=" an empty text, not an unset one. The
            // last server given wins.
            result.server = arg.substr(serverPrefix.size());
        } else if (!error) {
            error = "unknown argument '" + arg + "'";
        }
    }
    // Decided after the loop, so the order of arguments does not matter: "--bogus --help" gives
    // Help, with error left empty.
    if (help) {
        result.action = CommandLine::Action::Help;
    } else if (version) {
        result.action = CommandLine::Action::Version;
    } else if (error) {
        result.action = CommandLine::Action::Usage;
        result.error = *error;
    }
    return result;
}

std::string UsageText() {
    // Repeats the options that ParseCommandLine accepts, so the two must change together.
    return "usage: zqc [--server HOST[:PORT]]\n"
           "       zqc --help | --version\n"
           "Opens the Zorqa contribution library. The server is --server (also\n"
           "--server=HOST[:PORT]), else $ZQC_SERVER, else PreferenceServer in zqc.prefs,\n"
           "else localhost; HOST is a name or an address, an IPv6 address in brackets\n"
           "([::1]:8080); port 80 unless :PORT is given.\n"
           "--help (-h): this text. --version: the program's version.\n"
           "The preferences file is zqc.prefs in the current directory; on Windows, when\n"
           "that directory cannot be written, in %APPDATA%\\Zorqa Contribution.\n";
}

std::optional<int> RunWithoutWindows(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            out << UsageText();
            return ExitOk;
        case CommandLine::Action::Version:
            out << "zqc " << ProgramVersion << '\n';
            return ExitOk;
        case CommandLine::Action::Usage:
            err << "zqc: " << commandLine.error << '\n' << UsageText();
            return ExitUsage;
        case CommandLine::Action::Run:
            break;
    }
    return std::nullopt;
}

}  // namespace zqc
