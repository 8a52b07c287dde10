// A server killed with SIGKILL while clients create contributions keeps every
// contribution whose creation it had answered; killed right after any step of
// an upload or a removal, it comes back with the old state or the new one,
// never with a record whose file is lost.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "server/tests/server_process.h"
#include "tests/support/scoped_environment.h"

namespace zqc::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Kills real server processes at bad moments, restarts them on the same data directory and
// compares what they serve with what clients were told before. The first test kills at a random
// point under load from several threads and checks a bound on each side: every answered create
// must be listed, and no more than were attempted. The second kills at named steps of an upload or
// a removal, one fresh directory per step. In both, the first server's scope must close before the
// restart, because the data directory takes one server at a time.
TEST(ServerCrash, NoAnsweredCreateIsLost) {
    TemporaryDirectory directory;
    const std::string data = directory.File("data");
    // Guards answered while the client threads run. After they are joined, the main thread reads
    // it without the lock.
    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    {
        // Every client speaks from loopback, so the per-address rate is lifted.
        ServerProcess server(ServerStart().In(data).With({"--create-rate", "1000000"}));
        std::vector<std::thread> clients;
        for (int client = 0; client < 6; ++client) {
            clients.emplace_back([&, client] {
                for (int n = 0; !stop.load(); ++n) {
                    // Gives each client its own range of 100000 stamps, so no two threads create
                    // the same name: client 2 at n = 3 uses 1400200003.
                    const std::string stamp = std::to_string(1400000000 + client * 100000 + n);
                    // Counted before the request is sent, because a create may be stored although
                    // the kill swallows its answer. Counting afterwards would make the upper bound
                    // below too low.
                    ++attempts;
                    const HttpAnswer answer =
                        SplitAnswer(Exchange(server.Port(), CreateRequest(SampleFields(stamp, "Ann", "pw")), 2s));
                    if (answer.status == 201) {
                        const std::lock_guard lock(mutex);
                        answered.insert("C" + stamp + ".000.xml");
                    }
                }
            });
        }
        // Kill once a good number are in, while the clients still send.
        for (int wait = 0; wait < 200; ++wait) {
            {
                const std::lock_guard lock(mutex);
                if (answered.size() >= 150) break;
            }
            std::this_thread::sleep_for(20ms);
        }
        // The kill comes before stop is set, so that it hits requests still under way. The clients
        // then get no 201 and leave their loops.
        server.Kill();
        stop = true;
        for (std::thread& thread : clients) thread.join();
    }
    ASSERT_GE(answered.size(), 20u) << "too few creates before the kill to show anything";

    ServerProcess restarted(ServerStart().In(data));
    const std::string list = SplitAnswer(Exchange(restarted.Port(), ListRequest())).body;
    std::set<std::string> listed;
    // Cuts the list at each \xA4 and takes the text up to the first \xAF, the record's first
    // field, which is its xmlfile.
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\xA4', start);
        const std::string record = list.substr(start, end - start);
        listed.insert(record.substr(0, record.find('\xAF')));
        start = end + 1;
    }
    for (const std::string& xmlfile : answered) EXPECT_TRUE(listed.count(xmlfile)) << xmlfile << " lost";
    // More may be listed than answered: a create can be stored just before the kill without its
    // answer going out.
    EXPECT_GE(listed.size(), answered.size());
    EXPECT_LE(listed.size(), static_cast<std::size_t>(attempts.load()));
    // The database is usable after the crash.
    EXPECT_EQ(SplitAnswer(Exchange(restarted.Port(), CreateRequest(SampleFields("1500000000", "Ann", "pw")))).status,
              201);
}

// Each case runs three servers in turn on one directory: one that sets up the old state, one that
// dies at the step, and one that shows what survived.
TEST(ServerCrash, AKillRightAfterAnyFileStepLeavesTheOldOrTheNewStateWhole) {
    struct Case {
        const char* step;
        bool removal;    ///< the step of a removal, else of an upload
        bool newState;   ///< the change must have happened
    };
    // The commit decides. A kill before it must give the old state, even when the file has already
    // been renamed or set aside; a kill after it must give the new state, even when the removed
    // file is not yet deleted.
    const Case cases[] = {
        {"upload-written", false, false},  {"upload-renamed", false, false}, {"upload-committed", false, true},
        {"remove-aside", true, false},     {"remove-committed", true, true}, {"remove-deleted", true, true},
    };
    const std::string xmlfile = "C1300000000.000.xml";
    const std::string hostfile = "C1300000000.000.bin";
    // The s suffix keeps the \0 inside the string; a plain literal would end there and the upload
    // would no longer cover binary content.
    const std::string content = "Procedure Horloge()\r\n  \xE9t\xE9\0\xFF\r\nEndProcedure\r\n"s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TemporaryDirectory directory;
        const std::string data = directory.File("data");
        {
            ServerProcess server(ServerStart().In(data));
            ASSERT_EQ(SplitAnswer(Exchange(server.Port(), CreateRequest(SampleFields("1300000000", "Ann", "pw"))))
                          .status,
                      201);
            if (c.removal) {
                ASSERT_EQ(SplitAnswer(Exchange(server.Port(), UploadRequest("C:\\t\\" + hostfile, content))).status,
                          201);
            }
        }
        {
            // Set before the server starts, so that it inherits the variable, and cleared at the
            // end of this block, so that the restarted server runs without it.
            const ScopedEnvironmentVariable killAfter("ZQC_SERVER_KILL_AFTER", c.step);
            ServerStart start = ServerStart().In(data);
            start.binary = ZQC_SERVER_STEPS_BINARY;
            ServerProcess doomed(start);
            const std::string request = c.removal ? RemoveRequest(xmlfile, "Ann", "pw")
                                                  : UploadRequest("C:\\t\\" + hostfile, content);
            // Status 0 means that no answer came. An answer here would tell the client the outcome
            // before the step was reached.
            EXPECT_EQ(SplitAnswer(Exchange(doomed.Port(), request)).status, 0) << "answered before the kill";
            for (int wait = 0; wait < 250 && doomed.Running(); ++wait) std::this_thread::sleep_for(20ms);
            // Gives up on the whole test, as a server still alive would make the checks below
            // prove nothing.
            ASSERT_FALSE(doomed.Running()) << "the server did not stop at the step";
        }

        ServerProcess restarted(ServerStart().In(data));
        const auto send = [&](const std::string& request) { return SplitAnswer(Exchange(restarted.Port(), request)); };
        const bool listed = send(ListRequest()).body.find(xmlfile) != std::string::npos;
        const HttpAnswer file = send(FileRequest("/zqc/upload/" + hostfile));
        // The file is there after a finished upload or an undone removal. For "upload-renamed"
        // that gives false, so 404 and an empty directory; for "remove-aside" it gives true.
        const bool hasFile = !c.removal ? c.newState : !c.newState;
        // The upload cases never touch the record itself, so it is missing only after a removal
        // that took effect.
        EXPECT_EQ(listed, !(c.removal && c.newState));
        EXPECT_EQ(file.status, hasFile ? 200 : 404);
        if (hasFile) {
            EXPECT_EQ(file.body, content);
        }
        // Compares the whole directory, so a temporary or set-aside file left from the cut change
        // fails the test even though no request would show it.
        EXPECT_EQ(DirectoryNames(restarted.FileDirectory()),
                  hasFile ? std::vector<std::string>{hostfile} : std::vector<std::string>{})
            << "nothing of the cut change is left behind";
        // The old state is whole: the change goes through now.
        if (!c.newState && !c.removal) {
            EXPECT_EQ(send(UploadRequest("C:\\t\\" + hostfile, content)).status, 201);
            EXPECT_EQ(send(FileRequest("/zqc/upload/" + hostfile)).body, content);
        }
        if (!c.newState && c.removal) {
            EXPECT_EQ(send(RemoveRequest(xmlfile, "Ann", "pw")).status, 200);
            EXPECT_TRUE(DirectoryNames(restarted.FileDirectory()).empty());
        }
    }
}

}  // namespace
}  // namespace zqc::test
