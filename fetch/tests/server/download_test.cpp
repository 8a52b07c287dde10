/*
 * Downloads a seeded file from a live server process over the loopback, once to disk and once into
 * a string, and compares both with the bytes read straight from the server's file directory. A
 * request answered with 404 then goes to the same local directory, so the closing listing judges
 * all three calls together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fetch/download.h"
#include "platform/tests/file_temp_dir.h"
#include "protocol/tests/protocol_test_support.h"
#include "server/tests/server_process.h"

namespace zqc {
namespace {

// A contribution of the sample library with a stored file.
const std::string kSeededHostfile = "C1258398000.000.bin";

TEST(DownloadFromZqcServer, BringsTheStoredFileByteForByte) {
    test::ServerProcess server(test::ServerStart{}.Seeded());
    test::TemporaryDirectory dir;
    const std::string stored = test::ReadBytes(server.FileDirectory() + "/" + kSeededHostfile);
    // An empty stored file would let the comparisons below pass without any content having
    // travelled.
    ASSERT_FALSE(stored.empty());

    const DownloadResult result = DownloadFile(Loopback(server.Port()), Quick, kSeededHostfile, dir.Path() + "/",
                                               "premiers_pas.zq");
    ASSERT_EQ(result.status, DownloadStatus::Ok) << server.Log();
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.bodyBytes, stored.size());
    EXPECT_EQ(test::ReadBytes(dir.File("premiers_pas.zq")), stored);

    std::string text;
    ASSERT_TRUE(DownloadText(Loopback(server.Port()), Quick, kSeededHostfile, dir.Path() + "/", text).ok());
    EXPECT_EQ(text, stored);

    const DownloadResult missing = DownloadFile(Loopback(server.Port()), Quick, "C1.000.bin", dir.Path() + "/", "x.zq");
    EXPECT_EQ(missing.status, DownloadStatus::HttpError);
    EXPECT_EQ(missing.httpStatus, 404);
    // Neither the text download nor the failed request may leave a file behind.
    EXPECT_EQ(test::DirectoryNames(dir.Path()), std::vector<std::string>{"premiers_pas.zq"});
}

}  // namespace
}  // namespace zqc
