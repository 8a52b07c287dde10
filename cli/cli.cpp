#include "cli/cli.h"

#include <ostream>
#include <string_view>

#include "cli/cli_fetch.h"
#include "core/language.h"
#include "core/text.h"
#include "protocol/contribution.h"
#include "protocol/list.h"
#include "protocol/protocol_texts.h"
#include "protocol/server_config.h"
#include "ui/main/contribution_filter.h"

namespace zqc::cli {

namespace {

struct Options {
    std::optional<std::string> server;
    std::optional<std::int32_t> language;
    std::string command;
    ContributionFilter filter;
    std::optional<std::string> categoryName;
    bool codeOnly = false;
    std::optional<std::string> hostfile;     ///< fetch: Windows-1252
    std::optional<std::string> toDirectory;  ///< fetch: as the system gave it
};

struct UsageError {
    std::string message;
};

// Parses the numeric part of --limit strictly: a typo must not silently list everything.
std::optional<std::int32_t> ParseLimit(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    return ParseLeadingInt32(text);
}

std::optional<UsageError> ParseOsList(std::string_view list, ContributionFilter& filter) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string name = ToLowerAscii(list.substr(start, end - start));
        if (name == "windows") {
            filter.checkWindows = true;
        } else if (name == "linux") {
            filter.checkLinux = true;
        } else if (name == "mac") {
            filter.checkMac = true;
        } else {
            return UsageError{"unknown operating system '" + name + "' (windows, linux or mac)"};
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<UsageError> ParseArguments(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) -> std::optional<UsageError> {
            if (i + 1 >= args.size()) return UsageError{arg + " needs a value"};
            into = args[++i];
            return std::nullopt;
        };
        std::string text;
        if (arg == "--server") {
            if (auto e = value(text)) return e;
            options.server = text;
        } else if (arg == "--lang") {
            if (auto e = value(text)) return e;
            if (text == "fr") {
                options.language = LanguageFrench;
            } else if (text == "en") {
                options.language = LanguageEnglish;
            } else {
                return UsageError{"--lang takes fr or en"};
            }
        } else if (arg == "--os" && options.command == "list") {
            if (auto e = value(text)) return e;
            if (auto e = ParseOsList(text, options.filter)) return e;
        } else if (arg == "--contributor" && options.command == "list") {
            if (auto e = value(text)) return e;
            options.filter.contributor = Utf8ToCp1252(text);
        } else if (arg == "--category" && options.command == "list") {
            if (auto e = value(text)) return e;
            options.categoryName = Utf8ToCp1252(text);
        } else if (arg == "--code-only" && options.command == "list") {
            options.codeOnly = true;
        } else if (arg == "--limit" && options.command == "list") {
            if (auto e = value(text)) return e;
            const auto limit = ParseLimit(text);
            if (!limit) return UsageError{"--limit takes a whole number"};
            options.filter.postShow = *limit;
        } else if (arg == "--to" && options.command == "fetch") {
            if (auto e = value(text)) return e;
            if (text.empty()) return UsageError{"--to needs a directory"};
            options.toDirectory = text;
        } else if (options.command.empty() && (arg == "list" || arg == "categories" || arg == "fetch")) {
            options.command = arg;
        } else if (options.command == "fetch" && !options.hostfile && !arg.empty()) {
            options.hostfile = Utf8ToCp1252(arg);
        } else {
            return UsageError{"unexpected argument '" + arg + "'"};
        }
    }
    if (options.command.empty()) return UsageError{"no command given"};
    if (options.command == "fetch" && !options.hostfile) return UsageError{"fetch needs a HOSTFILE"};
    if (options.codeOnly && options.categoryName) {
        return UsageError{"--category and --code-only exclude each other"};
    }
    if (options.codeOnly) options.filter.categoryRow = CategoryRowCodeOnly;
    if (options.categoryName) {
        // A category is named by its name (any letter case) or by its code.
        int row = -1;
        for (std::size_t k = 0; k < CategoryTable.size(); ++k) {
            if (EqualsIgnoreAsciiCase(CategoryTable[k].name, *options.categoryName) ||
                CategoryTable[k].code == *options.categoryName) {
                row = CategoryRowFirst + static_cast<int>(k);
                break;
            }
        }
        if (row < 0) return UsageError{"unknown category '" + Cp1252ToUtf8(*options.categoryName) + "'"};
        options.filter.categoryRow = row;
    }
    return std::nullopt;
}

void PrintList(const ContributionLibrary& library, const ContributionFilter& filter, std::ostream& out) {
    for (int index : FilterContributions(library, filter)) {
        const Contribution& record = library.Contributions[static_cast<std::size_t>(index)];
        const std::vector<std::string> columns = ContributionRowColumns(record);
        for (const std::string& column : columns) out << EscapeField(column) << '\t';
        out << EscapeField(record.hostfile) << '\t' << EscapeField(record.file) << '\n';
    }
}

}  // namespace

std::string EscapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return Cp1252ToUtf8(out);
}

std::string UsageText() {
    return "usage: zqc-cli [--server HOST[:PORT]] [--lang fr|en] list [--os windows,linux,mac]\n"
           "               [--contributor NAME] [--category NAME | --code-only] [--limit N]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] categories\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] fetch HOSTFILE [--to DIR]\n"
           "The server is --server, else $ZQC_SERVER, else PreferenceServer in ./zqc.prefs,\n"
           "else localhost. --limit: how many recent contributions are considered (default 50,\n"
           "0 for all).\n"
           "fetch: downloads the stored file HOSTFILE into DIR (default the current directory)\n"
           "under the name of its contribution's file, and prints the path written; exit 4 when\n"
           "the download fails (nothing is left behind), 3 when the server cannot be reached.\n";
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << UsageText();
        return ExitOk;
    }
    Options options;
    if (auto error = ParseArguments(args, options)) {
        err << "zqc-cli: " << error->message << '\n' << UsageText();
        return ExitUsage;
    }

    const std::int32_t language = options.language.value_or(
        ResolveLanguage(environment.preferencesLanguage.value_or(LanguageAutomatic),
                        environment.userLanguageIsFrench));
    SetCurrentLanguage(language);

    const std::string setting =
        ChooseServerSetting(options.server, environment.serverVariable, environment.preferencesServer).text;
    const std::optional<ServerConfig> server = ParseServerSetting(setting);
    if (!server) {
        err << "zqc-cli: bad server '" << setting << "' (HOST or HOST:PORT)\n" << UsageText();
        return ExitUsage;
    }

    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    if (LoadContributionList(library, *server, environment.timeouts) == ListLoadResult::NotConnected) {
        err << Cp1252ToUtf8(ProtocolTexts::NotConnected()) << '\n';
        return ExitNotConnected;
    }

    if (options.command == "fetch") {
        return RunFetch(library, *server, environment.timeouts, *options.hostfile, options.toDirectory, out, err);
    }
    if (options.command == "categories") {
        for (const std::string& row : CategoryListRows(library)) out << Cp1252ToUtf8(row) << '\n';
    } else {
        PrintList(library, options.filter, out);
    }
    out.flush();
    return ExitOk;
}

}  // namespace zqc::cli
