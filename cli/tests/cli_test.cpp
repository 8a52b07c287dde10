/*
 * Drives RunCli in-process and compares its exit status, standard output and standard error with
 * the expected text. The fixture serves one canned Windows-1252 answer of three contributions from
 * a loopback server, so the expected lines and JSON objects follow from those records. Fixture
 * tests go through Call, which can put the server option in front of the arguments and passes the
 * fixture's environment; a setting that a test changes there lasts for its later calls. Usage
 * errors, help and version run without a server. The folding, word-splitting and escaping helpers
 * are also called directly.
 */
#include "cli/cli.h"
#include "cli/cli_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

#include <nlohmann/json.hpp>

namespace zqc::cli {
namespace {

using namespace std::chrono_literals;

// Fields are joined with 0xAF and the record ends with 0xA4, so "a" and "b" become a, 0xAF, b,
// 0xA4. An empty field still gets its separator; without it the fields behind it would move up one
// place.
std::string Record(const std::vector<std::string>& fields) {
    std::string piece;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) piece += '\xAF';
        piece += fields[i];
    }
    return piece + '\xA4';
}

// Three contributions, listed out of order: a Link (2008), Graphics code (March
// 2011) and a Tools archive (July 2011, the newest).
std::string ListAnswer() {
    // The blank line ends the HTTP header, and the records follow with nothing between them. Their
    // text is Windows-1252, where 0xE9 is é. The fifteenth to seventeenth fields are the Windows,
    // Linux and Mac flags: 1, 1, 0 makes the Graphics record one for Windows and Linux.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
           Record({"C1300000000.000.xml", "000", "C1300000000.000.bin", "0", "demo.zq", "1300000000", "Bob",
                   "pw", "4.60", " ", "Draw\ta circle", "long", "C013", "2d", "1", "1", "0", ""}) +
           Record({"C1200000000.000.xml", "000", "C1200000000.000.bin", "0", "", "1200000000", "Zo\xE9", "pw",
                   "4.51", " ", "Back\\slash", "", "C901", "", "1", "0", "0", "http://example.invalid/"}) +
           Record({"C1310000000.000.xml", "000", "C1310000000.000.bin", "0", "tool.zip", "1310000000", "bob",
                   "pw", "4.60", " ", "Zip tool", "", "C028", "", "0", "1", "1", ""});
}

// The two streams are kept apart, so a test can require that one stays empty while the other holds
// the text.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// The waits are one and two seconds, so a connection that hangs ends the test soon instead of
// holding up the run.
CliEnvironment ShortTimeouts() {
    CliEnvironment environment;
    environment.timeouts = {1000ms, 2000ms};
    return environment;
}

class CliTest : public ::testing::Test {
protected:
    // The arguments are taken by value because the server option is inserted in front of them,
    // which leaves the command and its own options in the order the test wrote. Tests that choose
    // the server themselves, or want none reachable, pass false.
    CliRun Call(std::vector<std::string> args, bool withServer = true) {
        if (withServer) {
            args.insert(args.begin(), {"--server", "127.0.0.1:" + std::to_string(server_.Port())});
        }
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCli(args, out, err, environment_);
        return {status, out.str(), err.str()};
    }

    // Each test gets its own server on its own port, and it gives the same answer to every call
    // the test makes.
    test::LoopbackServer server_{test::CannedAnswer(ListAnswer())};
    CliEnvironment environment_ = ShortTimeouts();
};

// The columns are date, version, short description, contributor, category name, HOSTFILE and file
// name. The date is in UTC with the seconds cut off: stamp 1310000000 is 00:53:20 on 7 July 2011
// and prints as 00:53.
const std::string kTools = "07 07 2011 (00:53)\t4.60\tZip tool\tbob\tTools\tC1310000000.000.bin\ttool.zip\n";
// The tab inside the description is expected as a backslash and a t, so the line still splits into
// seven columns at its real tabs.
const std::string kGraphics =
    "13 03 2011 (07:06)\t4.60\tDraw\\ta circle\tBob\tGraphics\tC1300000000.000.bin\tdemo.zq\n";
// The link's version column is empty; its contributor's accent reaches the terminal as UTF-8.
const std::string kLink = "10 01 2008 (21:20)\t\tBack\\\\slash\tZo\xC3\xA9\tLink\tC1200000000.000.bin\t\n";

// The server sends Graphics, Link, Tools, so the expected order of Tools, Graphics, Link can only
// come from sorting by stamp.
TEST_F(CliTest, ListsNewestFirstWithEscapedUtf8Fields) {
    const CliRun run = Call({"--lang", "en", "list"});
    EXPECT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, kTools + kGraphics + kLink);
    EXPECT_EQ(run.err, "");
}

TEST_F(CliTest, ShowPrintsEveryFieldButThePasswordByEitherName) {
    const std::string graphics =
        "XMLFILE: C1300000000.000.xml\n"
        "HOSTFILE: C1300000000.000.bin\n"
        "Description: Draw\\ta circle\n"
        "Date: 13 03 2011 (07:06)\n"
        "Date (UTC): 2011-03-13T07:06:40Z\n"
        "Zorqa version: 4.60\n"
        "Category: Graphics\n"
        "Contributor: Bob\n"
        "Systems: windows, linux\n"
        "Link: \n"
        "Tags: 2d\n"
        "File: demo.zq\n"
        "Long description: long\n";
    // The XMLFILE and the HOSTFILE of one contribution must lead to the same text.
    for (const char* name : {"C1300000000.000.xml", "C1300000000.000.bin"}) {
        const CliRun run = Call({"--lang", "en", "show", name});
        EXPECT_EQ(run.status, ExitOk) << run.err;
        EXPECT_EQ(run.out, graphics) << name;
        EXPECT_EQ(run.out.find("pw"), std::string::npos);
    }
    // The link's accented contributor and the French labels both have to come out as UTF-8, and
    // its flags 1, 0, 0 leave Windows as the only system.
    const CliRun link = Call({"--lang", "fr", "show", "C1200000000.000.xml"});
    EXPECT_NE(link.out.find("\nContributeur: Zo\xC3\xA9\nSyst\xC3\xA8mes: windows\nLien: http://example.invalid/\n"),
              std::string::npos)
        << link.out;
    // A field without a value keeps its label and the space after it, here as the last line of the
    // output.
    EXPECT_TRUE(link.out.ends_with("\nDescription longue: \n")) << link.out;

    // A name that no record has is a refusal, not a usage error: the message goes to standard
    // error and standard output stays empty.
    const CliRun missing = Call({"--lang", "en", "show", "C1.000.xml"});
    EXPECT_EQ(missing.status, ExitRefused);
    EXPECT_EQ(missing.err, "No contribution C1.000.xml on the server\n");
    EXPECT_EQ(missing.out, "");
}

// Each line is parsed by itself, so an object spread over two lines, or a blank line, makes parse
// throw and the test fail. Empty text gives an empty vector.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    return objects;
}

TEST_F(CliTest, JsonLinesCarryEveryFieldButThePasswordInUtf8) {
    const CliRun list = Call({"--lang", "en", "list", "--json"});
    ASSERT_EQ(list.status, ExitOk) << list.err;
    EXPECT_EQ(list.out.find("pw"), std::string::npos) << "the password is never printed";
    const std::vector<nlohmann::json> records = JsonLines(list.out);
    // An assertion that stops the test here, because the lines below index records 0 to 2.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["xmlfile"], "C1310000000.000.xml");  // newest first, as the text list
    const nlohmann::json& graphics = records[1];
    EXPECT_EQ(graphics["hostfile"], "C1300000000.000.bin");
    EXPECT_EQ(graphics["date"], "2011-03-13T07:06:40Z");
    // The stamp is expected as a number, while the date is the same instant as ISO text in UTC,
    // this time with its seconds.
    EXPECT_EQ(graphics["stamp"], 1300000000);
    EXPECT_EQ(graphics["sdescription"], "Draw\ta circle") << "the text itself, not the list's escape";
    EXPECT_EQ(graphics["ldescription"], "long");
    EXPECT_EQ(graphics["category"], "C013");
    EXPECT_EQ(graphics["categorylabel"], "Graphics");
    EXPECT_EQ(graphics["tags"], "2d");
    EXPECT_EQ(graphics["zqversion"], "4.60");
    EXPECT_EQ(graphics["file"], "demo.zq");
    EXPECT_EQ(graphics["systems"], nlohmann::json::array({"windows", "linux"}));
    EXPECT_FALSE(graphics.contains("password"));
    const nlohmann::json& link = records[2];
    EXPECT_EQ(link["contributor"], "Zo\xC3\xA9");
    // The C++ literal holds a single backslash, which the text list doubles and JSON gives back as
    // it was.
    EXPECT_EQ(link["sdescription"], "Back\\slash");
    EXPECT_EQ(link["zqpostlink"], "http://example.invalid/");
    EXPECT_EQ(link["systems"], nlohmann::json::array({"windows"}));

    // The filters apply as to the text list; show gives the same object.
    EXPECT_EQ(JsonLines(Call({"list", "--json", "--os", "mac"}).out).size(), 1u);
    // Found by its HOSTFILE, and compared as a whole with the object from the list, so a field
    // that only one of the two commands writes fails here.
    const CliRun shown = Call({"show", "C1300000000.000.bin", "--json"});
    ASSERT_EQ(shown.status, ExitOk) << shown.err;
    EXPECT_EQ(JsonLines(shown.out), std::vector<nlohmann::json>{graphics});

    // There is one object for each category row, with or without contributions, so the count is 38
    // although the server holds only three records.
    const std::vector<nlohmann::json> categories = JsonLines(Call({"--lang", "fr", "categories", "--json"}).out);
    ASSERT_EQ(categories.size(), 38u);
    // The row for all contributions has no category code, hence null rather than an empty string.
    // The nested braces of name and value pairs build a JSON object.
    EXPECT_EQ(categories[0], nlohmann::json({{"row", 0}, {"code", nullptr}, {"name", "Tous"}, {"count", 3}}));
    // Row 1 counts code only. Of the categories C013, C901 and C028 in the answer, just C013 is
    // code, which gives 1.
    EXPECT_EQ(categories[1]["count"], 1);
    EXPECT_EQ(categories[17], nlohmann::json({{"row", 17}, {"code", "C013"}, {"name", "Graphics"}, {"count", 1}}));
    EXPECT_EQ(categories[37]["count"], 0);
}

// Each word must be found somewhere in the same contribution, though not in the same field.
// "circle zip" finds nothing because "circle" is in the Graphics record and "zip" in the Tools
// one.
TEST_F(CliTest, SearchFindsEveryWordWithCaseAndAccentsAside) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // Arguments arrive as UTF-8 and records as Windows-1252, and both are folded before they are
    // compared: "zoe" and "ZOÉ" each meet the stored "Zoé". The filters then narrow the result:
    // "bob" finds two records, and with --os windows only the Graphics one remains.
    const std::vector<Case> cases = {
        {{"search", "circle"}, kGraphics},
        {{"search", "CIRCLE draw"}, kGraphics},  // every word, in any order
        {{"search", "circle zip"}, ""},
        {{"search", "zoe"}, kLink},               // the contributor's é
        {{"search", "ZO\xC3\x89"}, kLink},
        {{"search", "graphics"}, kGraphics},      // the category's name
        {{"search", "2D"}, kGraphics},            // the tags
        {{"search", "long"}, kGraphics},          // the long description
        {{"search", "tool"}, kTools},
        {{"search", "bob"}, kTools + kGraphics},  // newest first
        {{"search", "bob", "--os", "windows"}, kGraphics},
        {{"search", "bob", "--code-only"}, kGraphics},
        {{"search", "slash", "--category", "link"}, kLink},
        {{"search", "\\"}, kLink},               // a backslash is text like any other
        {{"search", "demo.zq"}, ""},              // the file's name is not searched
        {{"search", "pw"}, ""},                   // nor the password
    };
    // Out of all the contributions, whatever the list's length.
    environment_.preferencesPostShow = 1;
    // With a preferred list length of 1, a search that followed it would see only the Tools
    // record, and "circle" or "zoe" would find nothing.
    for (const Case& c : cases) {
        const CliRun run = Call(c.args);
        EXPECT_EQ(run.status, ExitOk) << run.err;
        EXPECT_EQ(run.out, c.expected) << ::testing::PrintToString(c.args);
    }
    const std::vector<nlohmann::json> found = JsonLines(Call({"search", "bob", "--json"}).out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]["xmlfile"], "C1300000000.000.xml");
}

// The input is Windows-1252 and one byte may become two letters: 0x8C gives "oe", 0xDF "ss" and
// 0xFE "th". The multiplication sign 0xD7 stands among the accented capitals but is no letter, so
// it stays. Literals are cut after an escape such as "\xC9" because the C that follows would be
// read as one more hexadecimal digit.
TEST(FoldForSearch, SetsCaseAndAccentsAside) {
    EXPECT_EQ(FoldForSearch("\xC9" "COLE \x8C" "uvre Stra\xDF" "e \x9F \xC6 \xE7" "a \xD8 \xFE 1+1 \xD7"),
              "ecole oeuvre strasse y ae ca o th 1+1 \xD7");
    // Runs of blanks, tabs and line ends separate words and give no empty ones, also at both ends
    // of the text, and the words come back already folded.
    EXPECT_EQ(SearchWords(" a\tB\n \xC9t\xE9  "), (std::vector<std::string>{"a", "b", "ete"}));
}

// The request is compared byte for byte up to the blank line that ends its header, including the
// "?&" of the path, so a change to any header line or to their order fails here.
TEST_F(CliTest, SendsTheListRequestWithThePortInTheHostLine) {
    Call({"list"});
    EXPECT_EQ(server_.FirstRequest(),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server_.Port()) + "\r\n\r\n");
}

// Unlike search, --contributor compares case: "bob" leaves out the record by "Bob". Several
// systems in --os must all be supported, so "windows,linux" drops the link, which has Windows
// only. A category may be given by name in any case or by its code.
TEST_F(CliTest, FiltersLikeTheMainList) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The limit is applied before the other filters. With --limit 2 and --os windows the two
    // newest records, Tools and Graphics, are taken first and then only Graphics passes; filtering
    // first would have left Graphics and Link. A limit of 0 means no limit.
    const std::vector<Case> cases = {
        {{"list", "--os", "windows"}, kGraphics + kLink},
        {{"list", "--os", "windows,linux"}, kGraphics},
        {{"list", "--os", "mac"}, kTools},
        {{"list", "--contributor", "bob"}, kTools},
        {{"list", "--contributor", "Zo\xC3\xA9"}, kLink},
        {{"list", "--category", "graphics"}, kGraphics},
        {{"list", "--category", "C901"}, kLink},
        {{"list", "--code-only"}, kGraphics},
        {{"list", "--limit", "1"}, kTools},
        {{"list", "--limit", "2", "--os", "windows"}, kGraphics},
        {{"list", "--limit", "0"}, kTools + kGraphics + kLink},
        {{"list", "--category", "Tools", "--contributor", "Bob"}, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = Call(c.args);
        EXPECT_EQ(run.status, ExitOk) << run.err;
        EXPECT_EQ(run.out, c.expected) << ::testing::PrintToString(c.args);
    }
}

// The rows are compared as the program words them, so the two spaces after "Code Only" count. Rows
// with no contributions are printed too, with a zero.
TEST_F(CliTest, PrintsTheCategoryRowsInTheChosenLanguage) {
    const CliRun english = Call({"--lang", "en", "categories"});
    ASSERT_EQ(english.status, ExitOk) << english.err;
    std::vector<std::string> rows;
    std::istringstream lines(english.out);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows[0], "Alls (3)");
    EXPECT_EQ(rows[1], "Code Only  (1)");
    EXPECT_EQ(rows[2], "Tutorials (0)");
    EXPECT_EQ(rows[17], "Graphics (1)");
    EXPECT_EQ(rows[23], "Link (1)");
    EXPECT_EQ(rows[37], "XML (0)");

    const CliRun french = Call({"categories", "--lang", "fr"});
    // Only the text before the first "Tutorials" is compared, which is the first two rows. The
    // language option stands after the command here and must work just the same.
    EXPECT_EQ(french.out.substr(0, french.out.find("Tutorials")), "Tous (3)\nCode seul (1)\n");
}

// Nothing listens on the chosen port, so the connection is refused at once. The message names the
// host and port that were tried, and the language changes the wording but not the exit status.
TEST_F(CliTest, UnreachableServerExitsWithThreeAndTheSystemMessage) {
    const std::string refused = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
    const CliRun english = Call({"--server", refused, "--lang", "en", "list"}, false);
    EXPECT_EQ(english.status, ExitNotConnected);
    EXPECT_EQ(english.err, "Unable To connect To the server " + refused + "\n");
    EXPECT_EQ(english.out, "");
    const CliRun french = Call({"--lang", "fr", "--server", refused, "categories"}, false);
    EXPECT_EQ(french.status, ExitNotConnected);
    EXPECT_EQ(french.err, "Impossible de se connecter avec le serveur " + refused + "\n");
}

// One address answers and the other refuses, so the exit status alone tells which setting was
// used.
TEST_F(CliTest, ServerComesFromTheOptionThenTheVariableThenThePreferences) {
    const std::string live = "127.0.0.1:" + std::to_string(server_.Port());
    const std::string refused = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
    environment_.serverVariable = refused;
    environment_.preferencesServer = live;
    EXPECT_EQ(Call({"list"}, false).status, ExitNotConnected);   // the variable beats the preferences
    EXPECT_EQ(Call({"--server", live, "list"}, false).status, ExitOk);
    // The variable has to be unset, not merely changed, before the preferences are consulted.
    environment_.serverVariable.reset();
    EXPECT_EQ(Call({"list"}, false).status, ExitOk);             // then the preferences
}

// Each call fails to connect on purpose, because the wording of that message shows which language
// was chosen. The system's French applies first, and then preference 2 selects English over it.
TEST_F(CliTest, LanguageFollowsThePreferencesThenTheSystem) {
    const std::string refused = "127.0.0.1:" + std::to_string(test::UnusedLoopbackPort());
    const std::string french = "Impossible de se connecter avec le serveur " + refused + "\n";
    environment_.userLanguageIsFrench = true;
    EXPECT_EQ(Call({"--server", refused, "list"}, false).err, french);
    environment_.preferencesLanguage = 2;
    EXPECT_EQ(Call({"--server", refused, "list"}, false).err, "Unable To connect To the server " + refused + "\n");
    environment_.preferencesLanguage = 9;  // out of range: automatic, not silent
    EXPECT_EQ(Call({"--server", refused, "list"}, false).err, french);
}

// The faults are a missing or unknown command, an option without its value or with one it does not
// take, and an option the command does not have. A number must be valid to its end, so "5x" fails;
// a list may not end in a comma, so "windows," fails; and a search needs at least one word that is
// not blank.
TEST(CliUsage, BadCommandLinesExitWithTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"lst"},
        {"list", "--limit"},
        {"list", "--limit", "abc"},
        {"list", "--limit", "5x"},
        {"list", "--os", "beos"},
        {"list", "--os", "windows,"},
        {"list", "--category", "Nope"},
        {"list", "--category", "Tools", "--code-only"},
        {"--lang", "de", "list"},
        {"list", "--limit", "-1"},
        {"categories", "--limit", "3"},
        {"list", "categories"},
        // "--name=value" only where a value is taken.
        {"list", "--code-only=yes"},
        {"--version=2"},
        {"--help=all"},
        {"--lang=", "list"},
        {"--list=1"},
        {"fetch", "--hostfile=a"},
        {"remove", "--password-stdin=x", "C1.xml"},
        {"show"},
        {"show", "a", "b"},
        {"show", "a", "--limit", "1"},
        {"fetch", "a", "--json"},
        {"add", "--json"},
        {"list", "--json=1"},
        {"search"},
        {"search", " \t"},
        {"search", "a", "--limit", "1"},
        {"search", "a", "b"},
    };
    // The environment is a default one, so the outcome depends on the arguments alone. Standard
    // output must stay empty, which keeps an error out of a pipe.
    for (const auto& args : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(args, out, err, {}), ExitUsage) << ::testing::PrintToString(args);
        const std::string line = err.str();
        EXPECT_TRUE(line.starts_with("zqc-cli: ")) << line;
        EXPECT_TRUE(line.ends_with("; see zqc-cli --help\n")) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(out.str(), "");
    }
}

// The whole line is compared, down to the space French puts before its semicolon. An unknown
// language such as "de" cannot choose the wording, so that error comes in English.
TEST(CliUsage, UsageErrorsAreInTheLanguageOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--lang", "fr", "lst"}, "zqc-cli: argument inattendu 'lst' ; voir zqc-cli --help\n"},
        // --lang counts wherever it stands, also after the error.
        {{"list", "--limit", "x", "--lang=fr"},
         "zqc-cli: --limit prend un nombre entier, 0 ou plus ; voir zqc-cli --help\n"},
        {{"--lang", "en", "list", "--os", "beos"},
         "zqc-cli: unknown operating system 'beos' (windows, linux or mac); see zqc-cli --help\n"},
        {{"--lang", "fr", "list", "--category", "Nope"},
         "zqc-cli: cat\xC3\xA9gorie inconnue 'Nope' ; voir zqc-cli --help\n"},
        {{"--lang", "fr", "list", "--contributor", "\xF0\x9F\x98\x80"},
         "zqc-cli: --contributor contient '\xF0\x9F\x98\x80' (U+1F600), que Windows-1252 n'a pas ; voir zqc-cli "
         "--help\n"},
        {{"--lang", "de", "list"}, "zqc-cli: --lang takes fr or en; see zqc-cli --help\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(c.args, out, err, {}), ExitUsage) << ::testing::PrintToString(c.args);
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(out.str(), "");
    }
}

TEST(CliUsage, HelpGoesToStandardOutput) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--help"}, out, err, {}), ExitOk);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with this prefix.
    EXPECT_EQ(out.str().rfind("usage: zqc-cli", 0), 0u);
}

TEST_F(CliTest, OptionValuesMayFollowAnEqualsSign) {
    const std::string server = "--server=127.0.0.1:" + std::to_string(server_.Port());
    // The limit takes Tools and Graphics, and the system filter then drops Tools.
    const CliRun run = Call({server, "--lang=en", "list", "--limit=2", "--os=windows"}, false);
    EXPECT_EQ(run.status, ExitOk) << run.err;
    EXPECT_EQ(run.out, kGraphics);
    // A value that holds "=" keeps it: only the first one ends the name.
    EXPECT_EQ(Call({"list", "--contributor=bob=x"}).out, "");
}

// The preference replaces the default length only when --limit is absent. Its 0 shows everything
// and a negative number shows nothing, whereas a negative --limit is a usage error.
TEST_F(CliTest, ListLengthDefaultsToThePreferencesLikeTheMainList) {
    struct Case {
        std::optional<std::int32_t> postShow;
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1, {"list"}, kTools},
        {0, {"list"}, kTools + kGraphics + kLink},
        {-3, {"list"}, ""},  // the file's value as the main list takes it
        {1, {"list", "--limit", "0"}, kTools + kGraphics + kLink},
        {std::nullopt, {"list"}, kTools + kGraphics + kLink},  // 50
    };
    for (const Case& c : cases) {
        // Set again on each round, also to no value, because the environment outlives the call.
        environment_.preferencesPostShow = c.postShow;
        const CliRun run = Call(c.args);
        EXPECT_EQ(run.status, ExitOk) << run.err;
        EXPECT_EQ(run.out, c.expected) << ::testing::PrintToString(c.args) << " with "
                                       << c.postShow.value_or(50);
    }
}

// Help and version win over the rest of the line: "host:0" is not a valid server, yet --version
// after it still answers.
TEST(CliUsage, HelpAndVersionAnswerWithoutAServer) {
    struct Case {
        std::vector<std::string> args;
        std::string startOfOutput;
    };
    // After add, --version takes a value, the contribution's version, so "4.60" is consumed and
    // --help answers. After list it has no such meaning and prints the program's version.
    const std::vector<Case> cases = {
        {{"--help"}, "usage: zqc-cli"},
        {{"-h"}, "usage: zqc-cli"},
        {{"list", "--os", "mac", "--help"}, "usage: zqc-cli"},
        {{"add", "--version", "4.60", "--help"}, "usage: zqc-cli"},
        {{"--version"}, "zqc-cli 1.22\n"},
        {{"-V"}, "zqc-cli 1.22\n"},
        {{"list", "-V"}, "zqc-cli 1.22\n"},
        {{"--server", "host:0", "--version"}, "zqc-cli 1.22\n"},
        {{"list", "--version"}, "zqc-cli 1.22\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(c.args, out, err, {}), ExitOk) << ::testing::PrintToString(c.args);
        EXPECT_EQ(out.str().rfind(c.startOfOutput, 0), 0u) << ::testing::PrintToString(c.args) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

// A name counts as present wherever it stands in the text. An option added to the program needs an
// entry here as well as in the usage text.
TEST(CliUsage, HelpNamesEveryOption) {
    const std::string usage = UsageText();
    for (const char* option : {"--help", "--version", "--server", "--lang", "--os", "--contributor", "--category",
                               "--code-only", "--limit", "--to", "--force", "--description", "--long", "--link", "--tags",
                               "--file", "--user", "--password-stdin", "list", "categories", "fetch", "add",
                               "remove", "PreferencePostShow", "[::1]:8080"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// Other unexpected arguments are quoted in the error, as 'lst' is above, so this one needs its own
// treatment: an error line may end up in a log or on a shared screen.
TEST(CliUsage, APasswordGivenWithEqualsIsNeverRepeated) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"remove", "C1.xml", "--password=s3cret"}, out, err, {}), ExitUsage);
    EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << "a password is never repeated";
}

// A bad setting is an error in itself and does not fall through to the next source: the variable
// "my host" fails although the preference "fine" would do.
TEST(CliUsage, BadServerSettingNamesWhereItCameFromWithoutTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> variable;
        std::optional<std::string> preferences;
        std::string message;
    };
    // An option given with an empty value counts as given and is reported as ''. The preference is
    // read as Windows-1252, so its byte 0xF4 is printed as the two UTF-8 bytes of ô.
    const std::vector<Case> cases = {
        {{"--server", "host:0", "list"}, "elsewhere", std::nullopt, "'host:0' (from --server)"},
        {{"--server=", "list"}, std::nullopt, std::nullopt, "'' (from --server)"},
        {{"categories"}, "my host", "fine", "'my host' (from ZQC_SERVER)"},
        {{"list"}, std::nullopt, "[::1", "'[::1' (from PreferenceServer of zqc.prefs)"},
        {{"list"}, std::nullopt, "h\xF4te:x", "'h\xC3\xB4te:x' (from PreferenceServer of zqc.prefs)"},
    };
    for (const Case& c : cases) {
        CliEnvironment environment;
        environment.serverVariable = c.variable;
        environment.preferencesServer = c.preferences;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunCli(c.args, out, err, environment), ExitUsage) << c.message;
        EXPECT_EQ(err.str(), "zqc-cli: bad server setting " + c.message +
                                 ": it must be HOST, HOST:PORT, [IPV6] or [IPV6]:PORT, with a port from 1 to 65535\n");
        EXPECT_EQ(out.str(), "");
    }
}

TEST(CliServer, ReachesAnIPv6Server) {
    // The answer has a header and no records, which is a valid empty library, so the command still
    // succeeds.
    const auto listener = test::LoopbackServer::OnIpv6(test::CannedAnswer("HTTP/1.0 200 OK\r\n\r\n"));
    if (!listener) GTEST_SKIP() << "no IPv6 loopback here";
    CliEnvironment environment = ShortTimeouts();
    std::ostringstream out;
    std::ostringstream err;
    const std::string server = "[::1]:" + std::to_string(listener->Port());
    EXPECT_EQ(RunCli({"--server", server, "categories"}, out, err, environment), ExitOk) << err.str();
    // The Host line must keep the square brackets; without them the colons of the address could
    // not be told from the one before the port.
    EXPECT_NE(listener->FirstRequest().find("\r\nHost: " + server + "\r\n"), std::string::npos);
}

// The backslash is doubled so that a real tab, written as \t, differs from a backslash followed by
// a t, written as \\t. The input is Windows-1252: 0x80 is the euro sign and becomes three UTF-8
// bytes.
TEST(EscapeField, WritesControlsAndBackslashVisibly) {
    EXPECT_EQ(EscapeField("a\tb\rc\nd\\e"), "a\\tb\\rc\\nd\\\\e");
    EXPECT_EQ(EscapeField("\x80 \xE9"), "\xE2\x82\xAC \xC3\xA9");
}

}  // namespace
}  // namespace zqc::cli
