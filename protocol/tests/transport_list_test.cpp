#include "protocol/list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "protocol/transport.h"
#include "tests/support/loopback_server.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;

/// One list record: 18 fields separated by 0xAF, then 0xA4.
std::string ListRecord(const std::string& hostfile, const std::string& file, const std::string& contributor,
                       const std::string& category) {
    const std::string fields[18] = {"x" + hostfile + ".xml", "1", hostfile, "/zqc/upload/" + hostfile, file,
                                    "1300000000", contributor, "pw", "4.60", "w", "short", "long",
                                    category, "tags", "1", "0", "0", ""};
    std::string record;
    for (const std::string& field : fields) {
        if (!record.empty()) {
            record += FieldSeparator;
        }
        record += field;
    }
    return record + RecordSeparator;
}

const std::string ListAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
                               ListRecord("C1300000000.000.bin", "tool.zq", "Ann", "C002") +
                               ListRecord("c1200000000.000.bin", "notes.txt", "Bob", "C002") +
                               ListRecord("C1250000000.000.bin", "lib.zqi", "Ann", "C032");

TEST(BuildListRequest, HostLineNamesThePortOnlyWhenNot80) {
    ServerConfig server;
    server.host = "zorqa.example";
    EXPECT_EQ(BuildListRequest(server),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: zorqa.example\r\n"
              "\r\n");
}

class LoadContributionListTest : public ::testing::Test {
protected:
    void SetUp() override { CopyCategoryTable(library.categories); }

    int CategoryCount(std::string_view code) const {
        return library.categories[static_cast<std::size_t>(FindCategory(library.categories, code))].count;
    }

    ContributionLibrary library;
};

TEST_F(LoadContributionListTest, SendsExactRequestAndAppliesTheAnswer) {
    test::LoopbackServer server(test::CannedAnswer(ListAnswer));
    // Counts left from an earlier load must not add up with the new ones.
    library.CodeOnlyCount = 5;
    library.categories[static_cast<std::size_t>(FindCategory(library.categories, "C002"))].count = 9;

    ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);

    EXPECT_EQ(server.FirstRequest(),
              "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n"
              "Content-Type: application/x-www-form-urlencoded; charset=iso-8859-1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"
              "\r\n");
    ASSERT_EQ(library.ContributionCount(), 3);
    EXPECT_EQ(library.Contributions[0].hostfile, "c1200000000.000.bin");
    EXPECT_EQ(library.Contributions[1].hostfile, "C1250000000.000.bin");
    EXPECT_EQ(library.Contributions[2].hostfile, "C1300000000.000.bin");
    EXPECT_EQ(library.categories[CategoryRowAll].count, 3);
    EXPECT_EQ(library.CodeOnlyCount, 2);
    EXPECT_EQ(CategoryCount("C002"), 2);
    EXPECT_EQ(CategoryCount("C032"), 1);
    EXPECT_EQ(library.contributors, (Contributors{"Ann", "Bob"}));
}

TEST_F(LoadContributionListTest, NotConnectedKeepsRecordsAndLeavesCountsAtZero) {
    {
        test::LoopbackServer server(test::CannedAnswer(ListAnswer));
        ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    }
    const ContributionLibrary before = library;

    EXPECT_EQ(LoadContributionList(library, Loopback(test::UnusedLoopbackPort()), Quick),
              ListLoadResult::NotConnected);

    ASSERT_EQ(library.ContributionCount(), before.ContributionCount());
    for (std::size_t i = 0; i < library.Contributions.size(); ++i) {
        EXPECT_EQ(library.Contributions[i].hostfile, before.Contributions[i].hostfile);
    }
    EXPECT_EQ(library.contributors, before.contributors);
    EXPECT_EQ(library.CodeOnlyCount, 0);
    for (int row = CategoryRowCodeOnly; row < CategoryRowCount; ++row) {
        EXPECT_EQ(library.categories[static_cast<std::size_t>(row)].count, 0) << "category row " << row;
    }
}

TEST_F(LoadContributionListTest, AnswerWithoutRecordsEmptiesTheList) {
    {
        test::LoopbackServer server(test::CannedAnswer(ListAnswer));
        ASSERT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    }
    test::LoopbackServer server(test::ConnectionScript{});
    EXPECT_EQ(LoadContributionList(library, Loopback(server.Port()), Quick), ListLoadResult::Loaded);
    EXPECT_EQ(library.ContributionCount(), 0);
    EXPECT_EQ(library.categories[CategoryRowAll].count, 0);
    EXPECT_EQ(library.CodeOnlyCount, 0);
}

}  // namespace
}  // namespace zqc
