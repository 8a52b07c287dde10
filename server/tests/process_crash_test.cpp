// A server killed with SIGKILL while clients create contributions keeps every
// contribution whose creation it had answered.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

using namespace std::chrono_literals;

TEST(ServerCrash, NoAnsweredCreateIsLost) {
    TemporaryDirectory directory;
    const std::string data = directory.File("data");
    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    {
        ServerProcess server(ServerStart().In(data));
        std::vector<std::thread> clients;
        for (int client = 0; client < 6; ++client) {
            clients.emplace_back([&, client] {
                for (int n = 0; !stop.load(); ++n) {
                    const std::string stamp = std::to_string(1400000000 + client * 100000 + n);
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
        server.Kill();
        stop = true;
        for (std::thread& thread : clients) thread.join();
    }
    ASSERT_GE(answered.size(), 20u) << "too few creates before the kill to show anything";

    ServerProcess restarted(ServerStart().In(data));
    const std::string list = SplitAnswer(Exchange(restarted.Port(), ListRequest())).body;
    std::set<std::string> listed;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\xA4', start);
        const std::string record = list.substr(start, end - start);
        listed.insert(record.substr(0, record.find('\xAF')));
        start = end + 1;
    }
    for (const std::string& xmlfile : answered) EXPECT_TRUE(listed.count(xmlfile)) << xmlfile << " lost";
    EXPECT_GE(listed.size(), answered.size());
    EXPECT_LE(listed.size(), static_cast<std::size_t>(attempts.load()));
    // The database is usable after the crash.
    EXPECT_EQ(SplitAnswer(Exchange(restarted.Port(), CreateRequest(SampleFields("1500000000", "Ann", "pw")))).status,
              201);
}

}  // namespace
}  // namespace zqc::test
