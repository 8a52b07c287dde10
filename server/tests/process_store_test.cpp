// zqc-server on a damaged database: it refuses to start on one, and a damage
// that comes while it runs fails the list with a 500 and SQLite's message in
// the log, never a shorter library.

#include <gtest/gtest.h>

#include "server/tests/damaged_file.h"
#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

class DamagedServerData : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeded and stopped, so that every record is in the database file.
        ServerProcess seeded(ServerStart().Seeded().In(data));
        for (int i = 0; i < 60; ++i) {
            const std::string stamp = std::to_string(1500000000 + i);
            ASSERT_EQ(SplitAnswer(Exchange(seeded.Port(), CreateRequest(SampleFields(stamp, "Ann", "pw", {
                                                              {"ldescription", std::string(2000, 'd')}}))))
                          .status,
                      201);
        }
    }
    TemporaryDirectory directory;
    const std::string data = directory.File("data");
    const std::string database = data + "/zqc.sqlite3";
};

TEST_F(DamagedServerData, TheServerRefusesToStartOnIt) {
    DamageFileTail(database, 0.5);
    const auto [status, output] = RunServerToEnd({"--listen", "127.0.0.1:0", "--data", data});
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("the database is damaged"), std::string::npos) << output;
    EXPECT_EQ(output.find("listening on"), std::string::npos) << output;
}

TEST_F(DamagedServerData, ADamageWhileItRunsFailsTheListInsteadOfShorteningIt) {
    ServerProcess server(ServerStart().In(data));
    DamageFileTail(database, 0.5);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HttpAnswer list = SplitAnswer(Exchange(server.Port(), ListRequest()));
        EXPECT_EQ(list.status, 500) << "attempt " << attempt << ": " << list.body.size() << " bytes listed";
    }
    const std::string log = server.Log();
    EXPECT_NE(log.find("ERROR store: list: cannot read the contributions: database disk image is malformed"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace zqc::test
