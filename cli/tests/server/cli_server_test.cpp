/*
 * Takes contributions through their whole life, from add through list, show, search, fetch and
 * edit to remove, along with the refusals on the way. Each test starts its own seeded server
 * process and talks to it through the command line alone, so what one command stores is checked by
 * what another reads. The fixture's environment supplies the user, the password and a fixed stamp,
 * which makes the names of added contributions predictable. The tests of a refused upload start a
 * second server with a small size limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/tests/cli_run.h"
#include "platform/tests/file_temp_dir.h"
#include "server/tests/server_process.h"
#include "tests/support/scoped_environment.h"

namespace zqc::cli {
namespace {

using namespace std::chrono_literals;

// Frédéric's seeded tutorial, which has a stored file.
const std::string kSeeded = "C1258398000.000.xml";

// zqc-cli against the real zqc-server with its sample library; the contributor
// is "Zed" unless a test says otherwise.
class CliAgainstZqcServer : public ::testing::Test {
protected:
    CliAgainstZqcServer() {
        environment_.timeouts = {2000ms, 5000ms};
        // With both variables set, add, edit and remove need no --user or password option. A test
        // that wants another identity passes the options, which take precedence.
        environment_.userVariable = "Zed";
        environment_.passwordVariable = "zed pw";
        // Both adds of a test fall in this second: the second must not replace the first.
        environment_.contributionStamp = [] { return std::string("1600000000"); };
    }

    // The common options go in front, so a test may give its own --lang after them and the later
    // one counts. The input is empty unless the test passes a password.
    CliRun Call(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {"--server", "127.0.0.1:" + std::to_string(server_.Port()), "--lang", "en"});
        return RunWithInput(args, environment_, input);
    }

    // The list lines that name xmlfile's hostfile (the list prints hostfiles).
    std::size_t Listed(const std::string& hostfile) {
        // A limit of 0 lists everything, so a record cannot be missed for being old. The tab on
        // each side makes the name match a whole column and not a part of some other text.
        const CliRun list = Call({"list", "--limit", "0"});
        EXPECT_EQ(list.status, ExitOk) << list.err;
        std::size_t count = 0;
        std::istringstream lines(list.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\t" + hostfile + "\t") != std::string::npos) ++count;
        }
        return count;
    }

    test::ServerProcess server_{test::ServerStart{}.Seeded()};
    test::TemporaryDirectory files_;
    test::TemporaryDirectory cache_;
    // Declared after cache_ because it needs that directory's path, and so undone before the
    // directory object is destroyed. It moves the program's cache to a place where the tests can
    // see what is left behind.
    test::ScopedEnvironmentVariable cacheVariable_{"XDG_CACHE_HOME", cache_.Path()};
    CliEnvironment environment_;
};

TEST_F(CliAgainstZqcServer, AddedContributionsAreListedFetchableAndRemoved) {
    // The length is given because the text holds a zero byte: 18 characters, a line end of 2, the
    // zero and two high bytes make 23. Without it the string would stop after 20, and the transfer
    // would not be tried on bytes that are not text.
    const std::string bytes("Procedure Cercle()\r\n\0\xE9\xFF", 23);
    test::WriteBytes(files_.File("cercle.zq"), bytes);
    const CliRun added = Call({"add", "--description", "Un cercle \xC3\xA9l\xC3\xA9gant", "--category", "Graphics",
                               "--version", "4.60", "--os", "linux", "--file", files_.File("cercle.zq")});
    ASSERT_EQ(added.status, ExitOk) << added.err << server_.Log();
    // The names are made from the stamp, 1600000000. The steps below use them, so the test stops
    // here if they differ.
    ASSERT_EQ(added.out, "C1600000000.000.xml\tC1600000000.000.bin\n");
    // Nothing the upload put in the cache may remain once it has succeeded.
    EXPECT_TRUE(test::DirectoryNames(cache_.Path() + "/zqc").empty());

    const CliRun link = Call({"add", "--category", "link", "--link", "http://zorqa.invalid/?a=1&b=2",
                              "--description", "Le site"});
    ASSERT_EQ(link.status, ExitOk) << link.err << server_.Log();
    // The stamp function returns the same second again. As that name is taken, the contribution
    // gets the next one, 1600000001.
    ASSERT_EQ(link.out, "C1600000001.000.xml\tC1600000001.000.bin\n");

    const CliRun list = Call({"list", "--contributor", "Zed", "--limit", "0"});
    // The stamps are 12:26:40 and 12:26:41, which print as the same minute, yet the link is one
    // second newer and comes first. It has no version and no file, so those columns are empty.
    EXPECT_EQ(list.out,
              "13 09 2020 (12:26)\t\tLe site\tZed\tLink\tC1600000001.000.bin\t\n"
              "13 09 2020 (12:26)\t4.60\tUn cercle \xC3\xA9l\xC3\xA9gant\tZed\tGraphics\tC1600000000.000.bin\tcercle.zq\n");

    test::TemporaryDirectory downloads;
    // The file is saved in the directory under the name its contributor gave it, not under the
    // HOSTFILE used to ask for it.
    const CliRun fetched = Call({"fetch", "C1600000000.000.bin", "--to", downloads.Path()});
    ASSERT_EQ(fetched.status, ExitOk) << fetched.err;
    EXPECT_EQ(test::ReadBytes(downloads.File("cercle.zq")), bytes);

    // The password from standard input this time.
    environment_.userVariable.reset();
    // With neither variable set, only standard input can supply the password. The line end after
    // it is not part of it, while the space inside is.
    environment_.passwordVariable.reset();
    for (const std::string xmlfile : {"C1600000000.000.xml", "C1600000001.000.xml"}) {
        const CliRun removed = Call({"remove", xmlfile, "--user", "Zed", "--password-stdin"}, "zed pw\n");
        EXPECT_EQ(removed.status, ExitOk) << removed.err << server_.Log();
    }
    EXPECT_EQ(Listed("C1600000000.000.bin"), 0u);
    EXPECT_EQ(Listed("C1600000001.000.bin"), 0u);
    EXPECT_FALSE(test::DirectoryNames(server_.FileDirectory()).empty()) << "the seeded files stay";
    const CliRun gone = Call({"fetch", "C1600000000.000.bin", "--to", downloads.Path()});
    EXPECT_EQ(gone.status, ExitFetchFailed);
}

// What each reading command gives for the seeded tutorial, and its exit status.
TEST_F(CliAgainstZqcServer, ShowAndJsonReadTheServersRecords) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string part;  ///< in standard output, or standard error on a failure
    };
    // Each case gives a piece of the output that must appear. Literals are cut after "\xA9" where
    // a d or b follows, because that letter would be read as one more hexadecimal digit.
    const std::vector<Case> cases = {
        {{"show", kSeeded}, ExitOk, "XMLFILE: C1258398000.000.xml\nHOSTFILE: C1258398000.000.bin\n"},
        {{"show", "C1258398000.000.bin"}, ExitOk, "\nContributor: Fr\xC3\xA9" "d\xC3\xA9ric\nSystems: windows, linux, mac\n"},
        {{"show", kSeeded}, ExitOk, "\nDate (UTC): 2009-11-16T19:00:00Z\n"},
        {{"show", kSeeded}, ExitOk, "\nFile: premiers_pas.zq\nLong description: Un tutoriel pour d\xC3\xA9"
                                   "buter : variables, boucles et proc\xC3\xA9" "dures.\\r\\nChaque"},
        {{"--lang", "fr", "show", kSeeded}, ExitOk, "\nMots-cl\xC3\xA9s: d\xC3\xA9" "butant tutoriel\n"},
        {{"show", "C1.000.xml"}, ExitRefused, "No contribution C1.000.xml on the server\n"},
        {{"show", "C1.000.xml", "--json"}, ExitRefused, "No contribution C1.000.xml on the server\n"},
        {{"show"}, ExitUsage, "show needs an XMLFILE or a HOSTFILE; see zqc-cli --help\n"},
        {{"search", "DEBUTANT zorqa"}, ExitOk, "\tPremiers pas avec Zorqa\tFr\xC3\xA9" "d\xC3\xA9ric\t"},
        {{"search", "d\xC3\xA9" "butant", "--json"}, ExitOk, "\"xmlfile\":\"C1258398000.000.xml\""},
        {{"search", "zzzz-none"}, ExitOk, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = Call(c.args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.err;
        // A success is looked up in standard output and a failure in standard error.
        const std::string& where = c.status == ExitOk ? run.out : run.err;
        EXPECT_NE(where.find(c.part), std::string::npos) << ::testing::PrintToString(c.args) << where;
        if (c.status != ExitOk) {
            EXPECT_EQ(run.out, "");
        }
    }

    // Every line of --json parses, one per contribution of the text list, and
    // none holds a password.
    const CliRun text = Call({"list", "--limit", "0"});
    const CliRun json = Call({"list", "--limit", "0", "--json"});
    ASSERT_EQ(json.status, ExitOk) << json.err;
    std::vector<nlohmann::json> objects;
    std::istringstream lines(json.out);
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    // Line ends inside a field are escaped in the text list, so its number of newlines is its
    // number of contributions.
    EXPECT_EQ(objects.size(), static_cast<std::size_t>(std::count(text.out.begin(), text.out.end(), '\n')));
    // This is the password of the seeded tutorial's owner, the one the removal test below sends.
    EXPECT_EQ(json.out.find("fr3d"), std::string::npos);
    const auto seeded = std::find_if(objects.begin(), objects.end(),
                                     [](const nlohmann::json& o) { return o["xmlfile"] == kSeeded; });
    // Stops the test before the iterator is dereferenced when no record matched.
    ASSERT_NE(seeded, objects.end());
    EXPECT_EQ((*seeded)["contributor"], "Fr\xC3\xA9" "d\xC3\xA9ric");
    EXPECT_EQ((*seeded)["stamp"], 1258398000);
    EXPECT_EQ((*seeded)["date"], "2009-11-16T19:00:00Z");
    EXPECT_EQ((*seeded)["systems"], nlohmann::json::array({"windows", "linux", "mac"}));
    // Starts at 1 because each object is compared with the one before it. Equal stamps are allowed
    // in either order.
    for (std::size_t k = 1; k < objects.size(); ++k) {
        EXPECT_GE(objects[k - 1]["stamp"].get<std::int64_t>(), objects[k]["stamp"].get<std::int64_t>()) << "newest first";
    }
}

// Starts from a record with all its fields set, so that a field an edit drops would show.
TEST_F(CliAgainstZqcServer, EditChangesOnlyWhatIsGivenAndGivesAFileToARecordWithout) {
    test::WriteBytes(files_.File("old.zq"), "old");
    ASSERT_EQ(Call({"add", "--description", "Avant", "--long", "garde", "--tags", "t1", "--os", "linux", "--file",
                    files_.File("old.zq")}).status,
              ExitOk);
    const CliRun edited = Call({"edit", "C1600000000.000.xml", "--description", "Apr\xC3\xA8s"});
    ASSERT_EQ(edited.status, ExitOk) << edited.err << server_.Log();
    const CliRun shown = Call({"show", "C1600000000.000.xml"});
    for (const char* line : {"\nDescription: Apr\xC3\xA8s\n", "\nSystems: linux\n", "\nTags: t1\n", "\nFile: old.zq\n",
                             "\nLong description: garde\n"}) {
        EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
    }
    EXPECT_EQ(Listed("C1600000000.000.bin"), 1u) << "changed in place, not added";

    // This server keeps a stored file from being replaced: the record goes on
    // naming the file it holds.
    test::WriteBytes(files_.File("new.zq"), "new\r\nbytes");
    // The upload is refused as a whole: the status says so, the record still names old.zq, and a
    // fetch still returns the first bytes.
    const CliRun replaced = Call({"edit", "C1600000000.000.xml", "--file", files_.File("new.zq")});
    EXPECT_EQ(replaced.status, ExitRefused);
    EXPECT_NE(Call({"show", "C1600000000.000.xml"}).out.find("\nFile: old.zq\n"), std::string::npos);
    // A target of "-" writes the file to standard output, where it can be compared without a
    // directory.
    EXPECT_EQ(Call({"fetch", "C1600000000.000.bin", "--to", "-"}).out, "old");

    // The environment's user is not the owner of the seeded contribution, so even a change of its
    // description is refused.
    const CliRun notMine = Call({"edit", kSeeded, "--description", "x"});
    EXPECT_EQ(notMine.status, ExitRefused);
    EXPECT_EQ(notMine.err, "The contribution " + kSeeded + " is not yours\n");
}

TEST_F(CliAgainstZqcServer, EditGivesTheFileToARecordWhoseUploadWasRefused) {
    // A server whose limit is below the first file's size refuses its upload.
    test::ServerProcess small(test::ServerStart{}.With({"--max-upload", "10"}));
    // Does the work of Call for the second server. It shares the fixture's environment, so the
    // user and the stamp are the same and the first contribution is again C1600000000.
    const auto call = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--server", "127.0.0.1:" + std::to_string(small.Port()), "--lang", "en"});
        return RunWithInput(args, environment_, "");
    };
    test::WriteBytes(files_.File("big.zq"), std::string(11, 'b'));
    test::WriteBytes(files_.File("small.zq"), "small");
    // The file has 11 bytes and the limit is 10. Only the upload fails: the record is already on
    // the server, which is why the edit below finds it.
    ASSERT_EQ(call({"add", "--description", "d", "--file", files_.File("big.zq")}).status, ExitRefused);
    // No file is stored for this record yet, so the 5 bytes of small.zq are accepted, unlike the
    // replacement in the test above.
    const CliRun edited = call({"edit", "C1600000000.000.xml", "--file", files_.File("small.zq")});
    ASSERT_EQ(edited.status, ExitOk) << edited.err << small.Log();
    EXPECT_NE(call({"show", "C1600000000.000.xml"}).out.find("\nFile: small.zq\n"), std::string::npos);
    EXPECT_EQ(call({"fetch", "C1600000000.000.bin", "--to", "-"}).out, "small");
}

// The refusals come first and each checks that the record is still listed; the owner's removal
// ends the test because it takes the record away.
TEST_F(CliAgainstZqcServer, SomeoneElsesContributionIsNotRemoved) {
    const CliRun removed = Call({"remove", kSeeded});
    EXPECT_EQ(removed.status, ExitRefused);
    EXPECT_EQ(removed.err, "The server refused To remove the contribution (status 403)\n");
    EXPECT_EQ(Listed("C1258398000.000.bin"), 1u);

    // The owner's name with a wrong password fares no better.
    const CliRun wrong = Call({"remove", kSeeded, "--user", "Fr\xC3\xA9" "d\xC3\xA9ric", "--password-stdin"}, "fr3d!\n");
    EXPECT_EQ(wrong.status, ExitRefused);
    EXPECT_EQ(Listed("C1258398000.000.bin"), 1u);

    // The options override the environment's user and password. A Windows line end after the
    // password is dropped whole; a carriage return left on it would make the password wrong.
    const CliRun owner = Call({"remove", kSeeded, "--user", "Fr\xC3\xA9" "d\xC3\xA9ric", "--password-stdin"}, "fr3d\r\n");
    EXPECT_EQ(owner.status, ExitOk) << owner.err;
    EXPECT_EQ(Listed("C1258398000.000.bin"), 0u);
}

TEST_F(CliAgainstZqcServer, AnUploadTheServerRefusesLeavesTheRecordToRemove) {
    // A server whose limit is below the file's size refuses the upload.
    test::ServerProcess small(test::ServerStart{}.With({"--max-upload", "10"}));
    test::WriteBytes(files_.File("big.zq"), std::string(11, 'b'));
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli({"--server", "127.0.0.1:" + std::to_string(small.Port()), "--lang", "en", "add",
                               "--description", "d", "--file", files_.File("big.zq")},
                              out, err, environment_);
    EXPECT_EQ(status, ExitRefused);
    // Only the start of the message is fixed here, so further text may follow it.
    EXPECT_EQ(err.str().rfind("The server refused the file of the contribution (status 413)\n", 0), 0u) << err.str();
    // The cache must be empty after a refused upload too, not only after a successful one.
    EXPECT_TRUE(test::DirectoryNames(cache_.Path() + "/zqc").empty());
}

}  // namespace
}  // namespace zqc::cli
