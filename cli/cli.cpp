/*
 * Runs one zqc-cli command, from its argument words to its exit status. RunCli settles the
 * language of the messages, has ParseArguments turn the words into one Options value, then chooses
 * and checks the server setting. Commands that change a contribution pick credentials and hand
 * over to their own functions; the others first load the contribution list and work on that copy.
 * Parsing helpers return an optional UsageError, where empty means success, and such an error ends
 * the run before anything is sent. Texts are compared and sent in Windows-1252 and turned into
 * UTF-8 for the terminal.
 */
#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <string_view>

#include "cli/cli_contribute.h"
#include "cli/cli_credentials.h"
#include "cli/cli_fetch.h"
#include "cli/cli_records.h"
#include "cli/cli_search.h"
#include "cli/cli_texts.h"
#include "cli/cli_usage.h"
#include "core/version.h"
#include "core/language.h"
#include "core/text.h"
#include "fetch/fetch_job.h"
#include "protocol/contribution.h"
#include "protocol/list.h"
#include "protocol/protocol_texts.h"
#include "protocol/server_config.h"
#include "listing/contribution_filter.h"

namespace zqc::cli {

namespace {

// An empty optional means the option was not given, which differs from one given with an empty
// value; edit depends on that difference. ParseArguments also reads command while it fills this,
// because the command decides which options are accepted next.
struct Options {
    bool showHelp = false;     ///< --help: the usage on standard output, nothing else done
    bool showVersion = false;  ///< --version outside add: the program's version, nothing else done
    std::optional<std::string> server;
    std::optional<std::int32_t> limit;  ///< list: --limit; PreferencePostShow, else 50, when not given
    std::string command;
    // Its initial postShow is the list length used when neither --limit nor the preferences give
    // one.
    ContributionFilter filter;
    // Windows-1252, converted while parsing, for list and search as well as add and edit.
    std::optional<std::string> categoryName;
    bool codeOnly = false;
    bool json = false;  ///< --json: JSON lines in place of text
    std::optional<std::string> query;  ///< search: Windows-1252
    FetchOptions fetch;
    CredentialOptions credentials;           ///< add, remove
    std::optional<std::string> xmlfile;      ///< remove: Windows-1252; show: its XMLFILE or HOSTFILE
    // add: what was given, UTF-8 as the terminal gave it
    std::optional<std::string> description;
    std::optional<std::string> longDescription;
    std::optional<std::string> version;
    std::optional<std::string> link;
    std::optional<std::string> tags;
    std::optional<std::string> osList;
    std::optional<std::string> file;
    // Filled by CompleteAdd once all words are read, with defaults for what was not given.
    NewContribution contribution;
    ContributionChanges changes;  ///< edit
};

// Parses --limit strictly: a typo must not silently list everything, and a
// negative count, which would list nothing, is no count the user means.
std::optional<std::int32_t> ParseLimit(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // One leading plus is allowed: "+20" and "0" pass, while "+", "-5" and "20x" are refused. The
    // loop checks digits only; the size of the number is left to ParseLeadingInt32.
    const std::size_t i = text[0] == '+' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    return ParseLeadingInt32(text);
}

// Turns on a check for each name in the comma-separated list, in any ASCII letter case, and never
// turns one off. "Windows,mac" sets checkWindows and checkMac; a name given twice changes nothing.
// An unknown name stops the reading, with the checks before it already set.
std::optional<UsageError> ParseOsList(std::string_view list, ContributionFilter& filter) {
    std::size_t start = 0;
    // The comparison includes the end so that an empty last piece is seen: "linux," has size 6,
    // start becomes 6, and the empty name is refused. An empty list is refused the same way, while
    // "linux" moves start to 6, past its size 5, and ends the loop.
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
            return UsageError{Localized("syst\xE8me inconnu '", "unknown operating system '") + Cp1252ToUtf8(name) +
                              Localized("' (windows, linux ou mac)", "' (windows, linux or mac)")};
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A category is named by its name (any letter case) or by its code.
std::optional<std::size_t> FindCategoryByName(const std::string& name) {
    // The name must be in Windows-1252, like the table. Letter case is ignored for ASCII letters
    // in the name only; the code must match exactly. The position returned serves both to read the
    // code and to compute the filter's category row.
    for (std::size_t k = 0; k < CategoryTable.size(); ++k) {
        if (EqualsIgnoreAsciiCase(CategoryTable[k].name, name) || CategoryTable[k].code == name) return k;
    }
    return std::nullopt;
}

// A name added here also needs its branch in RunCli: there, a command that no condition names
// falls through to the last branch and prints the filtered list.
bool IsCommand(const std::string& arg) {
    return arg == "list" || arg == "categories" || arg == "show" || arg == "search" || arg == "fetch" ||
           arg == "add" || arg == "edit" || arg == "remove";
}

// Takes the name in Windows-1252, as categoryName holds it, and converts it for the message.
UsageError UnknownCategory(const std::string& name) {
    return UsageError{Localized("cat\xE9gorie inconnue '", "unknown category '") + Cp1252ToUtf8(name) + "'"};
}

// Reads what add and edit were given: the texts in Windows-1252, the
// category's code, the systems and the version checked.
std::optional<UsageError> ReadChanges(const Options& options, ContributionChanges& changes) {
    // Only options that were given set a field of changes; the others stay empty. On an error the
    // fields read so far remain set, so a caller must drop changes when it gets one.
    if (options.categoryName) {
        const auto found = FindCategoryByName(*options.categoryName);
        if (!found) return UnknownCategory(*options.categoryName);
        changes.categoryCode = std::string(CategoryTable[*found].code);
    }
    if (options.version) {
        if (std::find(ZorqaVersions.begin(), ZorqaVersions.end(), *options.version) == ZorqaVersions.end()) {
            return UsageError{Localized("--version prend 4.51 ou 4.60", "--version takes 4.51 or 4.60")};
        }
        changes.zqversion = *options.version;
    }
    // Each row ties an option's name, for error messages, to its source and its target. The
    // members are references, so the loop writes straight into changes.
    const struct {
        const char* option;
        const std::optional<std::string>& given;
        std::optional<std::string>& into;
    } texts[] = {{"--description", options.description, changes.sdescription},
                 {"--long", options.longDescription, changes.ldescription},
                 {"--link", options.link, changes.link},
                 {"--tags", options.tags, changes.tags}};
    for (const auto& text : texts) {
        if (!text.given) continue;
        // The empty string is created first so that ToCp1252 has somewhere to write. An option
        // given as "" therefore ends up present and empty, not absent.
        text.into.emplace();
        if (auto e = ToCp1252(*text.given, text.option, *text.into)) return e;
    }
    if (options.osList) {
        // A throwaway filter, used only for its three checks. All three are stored, in the order
        // Windows, Linux, Mac: "--os linux" gives {false, true, false}, so systems not named are
        // switched off rather than left alone.
        ContributionFilter systems;
        if (auto e = ParseOsList(*options.osList, systems)) return e;
        changes.systems = std::array{systems.checkWindows, systems.checkLinux, systems.checkMac};
    }
    if (options.file) {
        // The path stays the system's text; only the name part is sent.
        changes.filePath = *options.file;
        changes.file.emplace();
        if (auto e = ToCp1252(FileNamePart(*options.file), "--file", *changes.file)) return e;
    }
    return std::nullopt;
}

// Turns what add was given into the editor's values.
std::optional<UsageError> CompleteAdd(Options& options) {
    // Unlike edit, add needs a value for every field, so the values read are completed with
    // defaults below.
    ContributionChanges changes;
    if (auto e = ReadChanges(options, changes)) return e;
    NewContribution& added = options.contribution;
    // The category is settled first because the link rule and the default systems both depend on
    // it.
    added.categoryCode = changes.categoryCode.value_or(std::string(CategoryTable[0].code));
    const bool link = added.categoryCode == LinkCategoryCode;
    // The rule is given changes, before any default is filled in: in values, an option given could
    // no longer be told from a default.
    if (auto e = CheckLinkRule(added.categoryCode, changes)) return UsageError{*e};
    ContributionForm& values = added.values;
    values.zqversion = changes.zqversion.value_or(std::string(ZorqaVersions[0]));
    values.sdescription = changes.sdescription.value_or("");
    values.ldescription = changes.ldescription.value_or("");
    values.link = changes.link.value_or("");
    values.tags = changes.tags.value_or("");
    // Without --os, a contribution is marked for Windows, or for no system in the Link category.
    // With --os the given set replaces this default whole, so "--os linux" leaves Windows off.
    const auto systems = changes.systems.value_or(std::array{!link, false, false});
    values.tagWindows = systems[0];
    values.tagLinux = systems[1];
    values.tagMac = systems[2];
    values.filePath = changes.filePath.value_or("");
    values.file = changes.file.value_or("");
    return std::nullopt;
}

// Reads the words once, from left to right, and returns the first error. Options that belong to a
// command are accepted only after the command word, since they are tested against options.command;
// --server and --lang may stand on either side of it. Rules that involve several options wait
// until the loop has ended.
std::optional<UsageError> ParseArguments(const std::vector<std::string>& args, Options& options) {
    // Serves twice: contains tells whether a word is one of the options of add and edit, and the
    // pointer tells where its value goes.
    const std::map<std::string, std::optional<std::string>*> addValues = {
        {"--description", &options.description}, {"--long", &options.longDescription},
        {"--category", &options.categoryName},    {"--version", &options.version},
        {"--link", &options.link},                {"--tags", &options.tags},
        {"--os", &options.osList},                {"--file", &options.file},
    };
    // Needed because fetch.hostfile is a plain string and cannot itself say whether it was given.
    bool hostfileGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is "--name value" written as one word.
        std::string arg = args[i];
        std::optional<std::string> attached;
        // Only words starting with "--" are split, at their first equals sign: "--tags=a=b"
        // becomes "--tags" with the value "a=b", while a search text such as "a=b" stays whole.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // edit takes add's options, --version included.
        const bool adds = options.command == "add" || options.command == "edit";
        // search takes the list's filters, but looks at every contribution.
        const bool lists = options.command == "list" || options.command == "search";
        const bool contributes = adds || options.command == "remove";
        // Takes the attached value if there is one, else the next word, and moves i past it so
        // that the loop does not read it again. The next word is taken whatever it looks like: in
        // "--server --json" the server is "--json". "--server=" gives an empty value, which is not
        // a missing one.
        auto value = [&](std::string& into) -> std::optional<UsageError> {
            if (attached) {
                into = *attached;
                attached.reset();
            } else if (i + 1 >= args.size()) {
                return UsageError{arg + Localized(" attend une valeur", " needs a value")};
            } else {
                into = args[++i];
            }
            return std::nullopt;
        };
        const bool flag = arg == "--help" || arg == "-h" || arg == "-V" || arg == "--code-only" || arg == "--force" || arg == "--json" ||
                          arg == "--password-stdin" || (arg == "--version" && !adds);
        // Refused here because the branches for flags never call value, so "--json=1" would
        // otherwise lose its value unnoticed.
        if (flag && attached) return UsageError{arg + Localized(" ne prend pas de valeur", " takes no value")};
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Returning at once skips the words that follow and the checks after the loop, so
            // --help works without a command. An error in an earlier word is still reported first.
            options.showHelp = true;
            return std::nullopt;
        } else if ((arg == "--version" && !adds) || arg == "-V") {
            options.showVersion = true;
            return std::nullopt;
        } else if (arg == "--server") {
            if (auto e = value(text)) return e;
            options.server = text;
        } else if (arg == "--lang") {
            if (auto e = value(text)) return e;
            // Read before the rest (LanguageOption); only checked here.
            if (text != "fr" && text != "en") {
                return UsageError{Localized("--lang prend fr ou en", "--lang takes fr or en")};
            }
        } else if (arg == "--os" && lists) {
            if (auto e = value(text)) return e;
            // Goes into the same filter each time, so "--os linux --os mac" selects both.
            if (auto e = ParseOsList(text, options.filter)) return e;
        } else if (arg == "--contributor" && lists) {
            if (auto e = value(text)) return e;
            options.filter.contributor.emplace();
            if (auto e = ToCp1252(text, arg, *options.filter.contributor)) return e;
        } else if (arg == "--category" && lists) {
            if (auto e = value(text)) return e;
            options.categoryName.emplace();
            if (auto e = ToCp1252(text, arg, *options.categoryName)) return e;
        } else if (arg == "--code-only" && lists) {
            options.codeOnly = true;
        } else if (arg == "--limit" && options.command == "list") {
            if (auto e = value(text)) return e;
            const auto limit = ParseLimit(text);
            if (!limit) {
                return UsageError{Localized("--limit prend un nombre entier, 0 ou plus",
                                            "--limit takes a whole number, 0 or more")};
            }
            options.limit = *limit;
        } else if (arg == "--to" && options.command == "fetch") {
            if (auto e = value(text)) return e;
            if (text.empty()) return UsageError{Localized("--to attend un dossier", "--to needs a directory")};
            options.fetch.directory = text;
        } else if (arg == "--json" && (lists || options.command == "categories" || options.command == "show")) {
            options.json = true;
        } else if (arg == "--force" && options.command == "fetch") {
            options.fetch.force = true;
        } else if (contributes && arg == "--user") {
            if (auto e = value(text)) return e;
            options.credentials.user = text;
        } else if (contributes && arg == "--password-stdin") {
            // Only noted here; no password is read while parsing.
            options.credentials.passwordFromInput = true;
        } else if (adds && addValues.contains(arg)) {
            if (auto e = value(text)) return e;
            // The category is converted at once because categoryName is kept in Windows-1252. The
            // other values stay as the terminal gave them until ReadChanges converts them.
            if (arg == "--category") {
                options.categoryName.emplace();
                if (auto e = ToCp1252(text, arg, *options.categoryName)) return e;
            } else {
                *addValues.at(arg) = text;
            }
        } else if (!attached && options.command.empty() && IsCommand(arg)) {
            // Only the first command name is the command: in "search list" the second word reaches
            // the search branch and becomes the TEXT.
            options.command = arg;
        } else if (!attached && options.command == "fetch" && !hostfileGiven && !arg.empty()) {
            hostfileGiven = true;
            if (auto e = ToCp1252(arg, "HOSTFILE", options.fetch.hostfile)) return e;
        } else if (!attached && options.command == "search" && !options.query && !arg.starts_with("--")) {
            // The text must be one argument; a second word is refused as unexpected. One leading
            // dash is allowed here, two are not.
            options.query.emplace();
            if (auto e = ToCp1252(arg, "TEXT", *options.query)) return e;
        } else if (!attached && (options.command == "remove" || options.command == "show" || options.command == "edit") &&
                   !options.xmlfile &&
                   !arg.empty() && arg[0] != '-') {
            // A leading dash is refused so that a mistyped option is not taken for the
            // contribution to remove, edit or show.
            options.xmlfile.emplace();
            if (auto e = ToCp1252(arg, "XMLFILE", *options.xmlfile)) return e;
        } else if (arg.rfind("--password", 0) == 0) {
            // Whatever follows may be the password itself: never repeat it.
            return UsageError{Localized("le mot de passe se lit sur l'entr\xE9" "e standard avec --password-stdin",
                                        "the password is read from standard input with --password-stdin")};
        } else if (attached) {
            // arg was cut at the equals sign, so the message repeats the option's name but not its
            // value. The password branch has to stay above this one and the next, since both
            // repeat arg.
            return UsageError{Localized("option inattendue '", "unexpected option '") + arg + "'"};
        } else {
            return UsageError{Localized("argument inattendu '", "unexpected argument '") + arg + "'"};
        }
    }
    if (options.command.empty()) return UsageError{Localized("aucune commande", "no command given")};
    if (options.command == "fetch" && !hostfileGiven) {
        return UsageError{Localized("fetch attend un HOSTFILE", "fetch needs a HOSTFILE")};
    }
    if ((options.command == "remove" || options.command == "edit") && !options.xmlfile) {
        return UsageError{Localized(options.command + " attend un XMLFILE", options.command + " needs an XMLFILE")};
    }
    // Uses the same SearchWords as RunCli, so a TEXT that yields no words is stopped here and the
    // search always has at least one.
    if (options.command == "search" && (!options.query || SearchWords(*options.query).empty())) {
        return UsageError{Localized("search attend un TEXT d'au moins un mot", "search needs a TEXT of one word or more")};
    }
    if (options.command == "show" && !options.xmlfile) {
        return UsageError{Localized("show attend un XMLFILE ou un HOSTFILE", "show needs an XMLFILE or a HOSTFILE")};
    }
    // Either both are given or neither. With neither, the choice is left to ChooseCredentials;
    // commands that take no credentials have both unset and pass.
    if (options.credentials.user.has_value() != options.credentials.passwordFromInput) {
        return UsageError{Localized("--user et --password-stdin vont ensemble", "--user and --password-stdin go together")};
    }
    // add and edit return here, their category being handled by ReadChanges. What follows sets the
    // filter of list and search.
    if (options.command == "add") return CompleteAdd(options);
    if (options.command == "edit") return ReadChanges(options, options.changes);
    // Tested after the loop because the two options may come in either order.
    if (options.codeOnly && options.categoryName) {
        return UsageError{Localized("--category et --code-only s'excluent", "--category and --code-only exclude each other")};
    }
    if (options.codeOnly) options.filter.categoryRow = CategoryRowCodeOnly;
    if (options.categoryName) {
        const auto found = FindCategoryByName(*options.categoryName);
        if (!found) return UnknownCategory(*options.categoryName);
        // The table position is an offset from the first category row: the third category,
        // position 2, gives CategoryRowFirst + 2.
        options.filter.categoryRow = CategoryRowFirst + static_cast<int>(*found);
    }
    return std::nullopt;
}

// The indexes are positions in library.Contributions and are printed in the order given. As text,
// each record is one line: the row's columns, then the stored file's name and the contribution's
// file name. Every field goes through EscapeField, so a tab or line end inside one cannot break
// the columns.
void PrintList(const ContributionLibrary& library, const std::vector<int>& indexes, bool json, std::ostream& out) {
    for (int index : indexes) {
        const Contribution record = library.Contributions[static_cast<std::size_t>(index)];
        if (json) {
            out << ContributionJson(record) << '\n';
            continue;
        }
        const std::vector<std::string> columns = ContributionRowColumns(record);
        for (const std::string& column : columns) out << EscapeField(column) << '\t';
        out << EscapeField(record.hostfile) << '\t' << EscapeField(record.file) << '\n';
    }
}

}  // namespace

// Separates a server that gave no answer in time from one whose answer cannot be used, so a script
// can tell the two apart by the status.
int ListLoadExitStatus(const ListLoadOutcome& outcome) {
    switch (outcome.result) {
        case ListLoadResult::Loaded: return ExitOk;
        case ListLoadResult::NotConnected:
        case ListLoadResult::TimedOut: return ExitNotConnected;
        case ListLoadResult::ErrorStatus:
        case ListLoadResult::TooLarge:
        case ListLoadResult::Incomplete: return ExitRefused;
    }
    // Reached only for a value that no case names; it counts as refused.
    return ExitRefused;
}

// Works on the Windows-1252 bytes and converts last. The other order would fail: in UTF-8 a
// capital A with an acute accent is C3 81, and its second byte would be taken for the undefined
// 0x81. The backslash is doubled so that an escape written here differs from the same characters
// in the text.
std::string EscapeField(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative: they would all count as below
        // 0x20, and the shift would give a negative index into Hex.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default:
                // A server's text must not reach the terminal as a control: ESC
                // would start an escape sequence. The five bytes that Windows-1252
                // leaves undefined would become C1 controls in UTF-8.
                if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
                    byte == 0x90 || byte == 0x9D) {
                    // Always two digits: ESC, 0x1B, gives 1 and 11, written as \x1B.
                    out += "\\x";
                    out += Hex[byte >> 4];
                    out += Hex[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    return Cp1252ToUtf8(out);
}

// Names where the setting came from, so the user knows what to correct. Only the text from the
// preferences is converted from Windows-1252; the others are shown as they were given.
std::string BadServerText(const ServerSetting& setting) {
    std::string source;
    std::string text = setting.text;
    switch (setting.source) {
        case ServerSettingSource::CommandLine: source = "--server"; break;
        case ServerSettingSource::Variable: source = "ZQC_SERVER"; break;
        case ServerSettingSource::Preferences:
            source = Localized("PreferenceServer de zqc.prefs", "PreferenceServer of zqc.prefs");
            text = Cp1252ToUtf8(text);
            break;
        case ServerSettingSource::Default: source = Localized("le d\xE9" "faut", "the default"); break;
    }
    return "zqc-cli: " + Localized("r\xE9glage de serveur incorrect '", "bad server setting '") + text +
           Localized("' (de ", "' (from ") + source +
           Localized(") : il doit \xEAtre HOST, HOST:PORT, [IPV6] ou [IPV6]:PORT, avec un port de 1 \xE0 65535",
                     "): it must be HOST, HOST:PORT, [IPV6] or [IPV6]:PORT, with a port from 1 to 65535");
}

// Printed as it stands, so its accented letter is written as the UTF-8 pair C3 A9, unlike the
// single Windows-1252 bytes handed to Localized. Options and defaults are spelled out by hand: a
// change in ParseArguments or CompleteAdd needs one here too.
std::string UsageText() {
    return "usage: zqc-cli --help | --version | -V\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] list [--os windows,linux,mac]\n"
           "               [--contributor NAME] [--category NAME | --code-only] [--limit N] [--json]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] categories [--json]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] search TEXT [--os windows,linux,mac]\n"
           "               [--contributor NAME] [--category NAME | --code-only] [--json]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] show XMLFILE|HOSTFILE [--json]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] fetch HOSTFILE [--to DIR|-] [--force]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] add --description TEXT [--long TEXT]\n"
           "               [--category NAME] [--version 4.51|4.60] [--link URL] [--tags TEXT]\n"
           "               [--os windows,linux,mac] [--file PATH] [--user NAME --password-stdin]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] edit XMLFILE [add's options]\n"
           "       zqc-cli [--server HOST[:PORT]] [--lang fr|en] remove XMLFILE [--user NAME --password-stdin]\n"
           "--help: this text. --version, -V: the program's version (after add, --version is the\n"
           "Zorqa version of the new contribution). An option's value may follow it as the\n"
           "next word or after '=' (--server=HOST:PORT).\n"
           "The server is --server, else $ZQC_SERVER, else PreferenceServer in ./zqc.prefs,\n"
           "else localhost; HOST is a name or an address, an IPv6 address in brackets\n"
           "([::1]:8080); the port is 80 unless :PORT is given. --lang: the language of the\n"
           "messages (default PreferenceLanguage of ./zqc.prefs, else the system's).\n"
           "list: one line per contribution, TAB-separated. --os, --contributor, --category,\n"
           "--code-only: the main window's filters. --limit: how many recent contributions are\n"
           "considered, 0 for all (default PreferencePostShow of ./zqc.prefs, else 50).\n"
           "categories: the category list with its counts.\n"
           "show: every field of one contribution, one 'Name: value' line each, the long\n"
           "description last; exit 4 when the server lists no such contribution.\n"
           "search: the contributions, out of all, whose description, long description,\n"
           "tags, contributor or category hold every word of TEXT, letter case and accents\n"
           "aside (e finds \xC3\xA9), printed as list prints them; list's filters apply.\n"
           "--json: list, search, categories and show print JSON lines, one object per contribution\n"
           "or category, UTF-8 (the fields: man zqc-cli).\n"
           "search: the contributions, out of all, whose description, long description,\n"
           "tags, contributor or category hold every word of TEXT, letter case and accents\n"
           "aside (e finds \xC3\xA9), printed as list prints them; list's filters apply.\n"
           "--json: list, search, categories and show print JSON lines, one object per contribution\n"
           "or category, UTF-8 (the fields: man zqc-cli).\n"
           "fetch: downloads the stored file HOSTFILE into DIR (default the current directory)\n"
           "under the name of its contribution's file, and prints the path written; --to -\n"
           "writes the file alone to standard output. A file of that name is kept (exit 2)\n"
           "unless --force is given.\n"
           "add: a new contribution; --category defaults to the first category (Tutorials),\n"
           "--version to 4.51, --os to windows. Outside the Link category it needs\n"
           "--description and a --file of at most 1 MiB, uploaded after the record is created;\n"
           "the Link category needs --link and takes no --file, --tags or --os. Prints the\n"
           "new contribution's XMLFILE and HOSTFILE, TAB-separated.\n"
           "edit: changes one's own contribution XMLFILE as the editor's Edit does: only the\n"
           "options given change; a new --file is uploaded, then named (a server may keep a\n"
           "stored file from being replaced). Prints its XMLFILE and HOSTFILE, TAB-separated.\n"
           "remove: deletes the contribution XMLFILE at once, without a question.\n"
           "The contributor is --user with the password as one line of standard input\n"
           "(--password-stdin), else $ZQC_USER with $ZQC_PASSWORD, else PreferenceUser of\n"
           "./zqc.prefs with the password the desktop program stored; the first source\n"
           "given must hold both.\n"
           "Exit status: 0 done, 2 bad usage or input (nothing sent), 3 server unreachable or\n"
           "no whole answer in time, 4 refused by the server or failed (an error status, a list\n"
           "too large; the reason on standard error).\n";
}

// Results go to out and messages to err, so redirected output holds results only. Variables,
// preferences and timeouts come in through environment.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliEnvironment& environment) {
    // The messages of a bad command line are in its language already.
    const std::int32_t language = LanguageOption(args).value_or(
        ResolveLanguage(environment.preferencesLanguage.value_or(LanguageAutomatic),
                        environment.userLanguageIsFrench));
    // Has to precede ParseArguments, which builds its messages with Localized as it meets an
    // error.
    SetCurrentLanguage(language);

    Options options;
    if (auto error = ParseArguments(args, options)) {
        err << UsageErrorLine(*error) << '\n';
        return ExitUsage;
    }
    // Help and version are answered before the server setting is looked at, so a bad setting does
    // not block them.
    if (options.showHelp) {
        out << UsageText();
        return ExitOk;
    }
    if (options.showVersion) {
        out << "zqc-cli " << ProgramVersion << '\n';
        return ExitOk;
    }
    // The main list's length, unless the command line says otherwise.
    const std::int32_t listLength = environment.preferencesPostShow.value_or(options.filter.postShow);
    // --limit wins over the preferences, and those over the filter's own default. A given 0 still
    // counts as given: with "--limit 0" and a preference of 100 the result is 0.
    options.filter.postShow = options.limit.value_or(listLength);

    const ServerSetting setting =
        ChooseServerSetting(options.server, environment.serverVariable, environment.preferencesServer);
    const std::optional<ServerConfig> server = ParseServerSetting(setting.text);
    if (!server) {
        // A setting the user may not remember making: say where it is, not how
        // the command line goes.
        err << BadServerText(setting) << '\n';
        return ExitUsage;
    }

    if (options.command == "add" || options.command == "edit" || options.command == "remove") {
        // Credentials are settled before any of the three functions runs, so lacking ones end the
        // run with nothing sent.
        const CredentialChoice choice = ChooseCredentials(options.credentials, environment);
        if (!choice.credentials) {
            err << "zqc-cli: " << choice.error << '\n';
            return ExitUsage;
        }
        if (options.command == "add") {
            return RunAdd(options.contribution, *choice.credentials, *server, environment, out, err);
        }
        if (options.command == "edit") {
            // ParseArguments has refused edit and remove without an XMLFILE, which is why it is
            // read here without a test.
            return RunEdit(*options.xmlfile, options.changes, *choice.credentials, *server, environment, out, err);
        }
        // Gets no out: a removal has no result to print, only errors.
        return RunRemove(*options.xmlfile, *choice.credentials, *server, environment, err);
    }

    ContributionLibrary library;
    CopyCategoryTable(library.categories);
    // The outcome is kept in load, not just compared, because the message and the exit status are
    // both drawn from it.
    if (const ListLoadOutcome load = LoadContributionList(library, *server, environment.timeouts);
        load != ListLoadResult::Loaded) {
        err << ListFailureLine(load, *server) << '\n';
        return ListLoadExitStatus(load);
    }

    if (options.command == "fetch") {
        return RunFetch(library, *server, environment, options.fetch, out, err);
    }
    if (options.command == "show") {
        // The word may be an XMLFILE or a HOSTFILE. Finding none is reported as a refusal, not as
        // bad usage, since only the server's list could tell.
        const std::optional<Contribution> record = FindContribution(library, *options.xmlfile);
        if (!record) {
            err << Cp1252ToUtf8(CliTexts::NotInList(*options.xmlfile)) << '\n';
            return ExitRefused;
        }
        // The JSON text gets its line end here, as in PrintList; ShowText is printed as returned.
        out << (options.json ? ContributionJson(*record) + "\n" : ShowText(*record));
    } else if (options.command == "categories" && options.json) {
        out << CategoriesJson(library);
    } else if (options.command == "categories") {
        for (const std::string& row : CategoryListRows(library)) out << Cp1252ToUtf8(row) << '\n';
    } else {
        std::vector<int> indexes;
        if (options.command == "search") {
            // Lifts the length limit set above. Otherwise, with a length of 50, the words would be
            // looked for among the 50 recent contributions only.
            options.filter.postShow = 0;
            indexes = SearchContributions(library, FilterContributions(library, options.filter),
                                          SearchWords(*options.query));
        } else {
            indexes = FilterContributions(library, options.filter);
        }
        // No match prints nothing and still ends with ExitOk.
        PrintList(library, indexes, options.json, out);
    }
    out.flush();
    return ExitOk;
}

}  // namespace zqc::cli
