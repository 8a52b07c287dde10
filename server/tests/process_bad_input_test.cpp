// Broken, oversized, silent and cut requests: each gets its error or is
// dropped, nothing half-written stays, and the server keeps serving.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/tcp.h"
#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

using namespace std::chrono_literals;

// Sends damaged or unfinished requests as raw bytes to a real server process and checks the
// status, the file directory and the log. The fixture starts one server per test with a
// half-second time-out, so a client that goes quiet is dropped quickly. Tests that need only an
// answer go through Send, while those that must stall or hang up part way open their own
// TcpConnection. Most end with a good request, because surviving the bad one matters as much as
// refusing it. The ServerStartUp tests work without the fixture, as they choose their own
// arguments and data directories.
class BadInput : public ::testing::Test {
protected:
    HttpAnswer Send(const std::string& request) { return SplitAnswer(Exchange(server.Port(), request)); }
    void ExpectStillServing() {
        const HttpAnswer list = Send(ListRequest());
        EXPECT_EQ(list.status, 200);
    }

    ServerProcess server{ServerStart().With({"--timeout", "0.5"})};
};

TEST_F(BadInput, MalformedRequestsGetA400) {
    // The case with a NUL byte gives its length, because a string built from a plain literal would
    // end at the \0 and lose the rest of the line.
    const std::string cases[] = {
        "HELLO\r\n\r\n",
        "GET\r\n\r\n",
        "GET /zqc/zqcxmllist.php HTTP/9\r\n\r\n",
        "POST /zqc/zqc xmllist.php HTTP/1.0\r\n\r\n",
        "GET /zqc/zqcxmllist.php HTTP/1.0\r\nno colon here\r\n\r\n",
        std::string("GET /\0 HTTP/1.0\r\n\r\n", 20),
        "POST /zqc/zqcupload.php HTTP/1.1\r\nContent-Length: 12x\r\n\r\n",
    };
    for (const std::string& request : cases) {
        EXPECT_EQ(Send(request).status, 400) << request;
    }
    ExpectStillServing();
}

TEST_F(BadInput, AHeaderAbove64KiBIsRefused) {
    // Each filler line is 1012 bytes, so the loop stops a little above 70 * 1024 = 71680, clearly
    // past the limit of 65536. The blank line that ends the header is added only when sending.
    std::string request = "POST /zqc/zqcxmllist.php?&version=118 HTTP/1.0\r\n";
    while (request.size() < 70 * 1024) request += "X-Filler: " + std::string(1000, 'y') + "\r\n";
    EXPECT_EQ(Send(request + "\r\n").status, 431);

    // A long create request within the limit is fine.
    const auto fields = SampleFields("1300000000", "Ann", "pw", {{"ldescription", std::string(20000, '\xE9')}});
    // Each \xE9 takes three characters once escaped, so 20000 of them make about 60000. The two
    // size checks keep the request just under the limit; if SampleFields grows, they fail before
    // the test loses its meaning.
    const std::string create = CreateRequest(fields);
    ASSERT_GT(create.size(), 60000u);
    ASSERT_LT(create.size(), 64u * 1024);
    EXPECT_EQ(Send(create).status, 201);
    EXPECT_EQ(Send(ListRequest()).body, ListRecord(fields));
}

TEST_F(BadInput, ABadPercentEscapeIsRefusedAndStoresNothing) {
    // Two ways to break an escape: a % with no digits after it, and one followed by a G, which is
    // no hex digit. The rest of each request is complete, so only the escape can cause the 400.
    const std::string requests[] = {
        "POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C1300000000.000.xml&hostfile=C1300000000.000.bin"
        "&contributor=Ann&password=pw&sdescription=100% HTTP/1.0\r\nHost: h\r\n\r\n",
        "POST /zqc/zqcxmlcreate.php?&version=125&xmlfile=C1300000000.000.xml&hostfile=C1300000000.000.bin"
        "&contributor=Ann&password=pw&sdescription=%G1 HTTP/1.0\r\nHost: h\r\n\r\n",
    };
    for (const std::string& request : requests) EXPECT_EQ(Send(request).status, 400);
    EXPECT_EQ(Send(ListRequest()).body, "");
}

TEST_F(BadInput, ASilentClientIsDroppedAfterTheTimeOut) {
    const auto started = std::chrono::steady_clock::now();
    // The client itself waits up to 10 s, far longer than the server's 0.5 s. If the server never
    // hung up, Receive would still return, but too late for the 5 s check below.
    auto silent = platform::TcpConnection::Open("127.0.0.1", server.Port(), {1s, 10s});
    ASSERT_TRUE(silent);
    // Meanwhile others are served.
    ExpectStillServing();
    char byte;
    EXPECT_LE(silent->Receive(&byte, 1), 0) << "closed without an answer";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    // One that stops in the middle of its header is dropped too.
    auto half = platform::TcpConnection::Open("127.0.0.1", server.Port(), {1s, 10s});
    ASSERT_TRUE(half);
    ASSERT_TRUE(half->SendAll("POST /zqc/zqcxmllist.php HTTP/1.0\r\nHost:"));
    EXPECT_LE(half->Receive(&byte, 1), 0);
    ExpectStillServing();
    EXPECT_NE(server.Log().find("dropped: nothing sent in time"), std::string::npos) << server.Log();
}

TEST_F(BadInput, AnUploadCutOffLeavesNothingAndTheFileCanComeLater) {
    ASSERT_EQ(Send(CreateRequest(SampleFields("1300000000", "Ann", "pw"))).status, 201);
    const std::string upload = UploadRequest("C:\\t\\C1300000000.000.bin", std::string(500'000, 'z'));
    // The cuts fall in the middle of the body, one byte before its end, and within the first 100
    // bytes of the request.
    for (const std::size_t cut : {upload.size() / 2, upload.size() - 1, std::size_t{100}}) {
        auto connection = platform::TcpConnection::Open("127.0.0.1", server.Port(), {1s, 5s});
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->SendAll(std::string_view(upload).substr(0, cut)));
    }  // each connection closes here, part way through
    // The server learns of the closed connections in its own time; without this pause the checks
    // could run before it has dealt with them.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(DirectoryNames(server.FileDirectory()).empty());
    EXPECT_EQ(Send(FileRequest("/zqc/upload/C1300000000.000.bin")).status, 404);

    // A stalled one is dropped by the time-out.
    auto stalled = platform::TcpConnection::Open("127.0.0.1", server.Port(), {1s, 10s});
    ASSERT_TRUE(stalled);
    // Ten bytes are held back and the connection stays open, so here only the time-out can end the
    // request, not a hang-up.
    ASSERT_TRUE(stalled->SendAll(std::string_view(upload).substr(0, upload.size() - 10)));
    char byte;
    EXPECT_LE(stalled->Receive(&byte, 1), 0);
    EXPECT_TRUE(DirectoryNames(server.FileDirectory()).empty());

    // None of the cut uploads used up the contribution's one chance to receive its file, so the
    // whole upload is still accepted.
    EXPECT_EQ(Send(upload).status, 201);
    EXPECT_EQ(Send(FileRequest("/zqc/upload/C1300000000.000.bin")).body, std::string(500'000, 'z'));
    EXPECT_NE(server.Log().find("dropped: body cut off"), std::string::npos) << server.Log();
}

TEST_F(BadInput, AKeptAliveClientGetsSeveralAnswersOnOneConnection) {
    auto connection = platform::TcpConnection::Open("127.0.0.1", server.Port(), {1s, 5s});
    ASSERT_TRUE(connection);
    const std::string request = "GET /zqc/zqcxmllist.php HTTP/1.1\r\nHost: h\r\n\r\n";
    // Both requests go out in one piece, so the server must keep the bytes that follow the first
    // request and answer them as the second. HTTP/1.1 without "Connection: close" keeps the
    // connection open.
    ASSERT_TRUE(connection->SendAll(request + request));
    std::string answer;
    char buffer[4096];
    // Looks for a second status line after the first. With no first one, the inner find gives
    // npos, and npos + 1 wraps to 0, so the outer search starts at the beginning and finds nothing
    // either.
    while (answer.find("HTTP/1.1 200", answer.find("HTTP/1.1 200") + 1) == std::string::npos) {
        const auto count = connection->Receive(buffer, sizeof buffer);
        if (count <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_NE(answer.find("HTTP/1.1 200", answer.find("HTTP/1.1 200") + 1), std::string::npos) << answer;
}

TEST(ServerStartUp, FailsClearlyWhenItCannotListenOrStore) {
    ServerProcess running;
    // The second server gets a data directory of its own, so the taken port is the only thing that
    // can stop it.
    const auto [busyStatus, busyOutput] =
        RunServerToEnd({"--listen", "127.0.0.1:" + std::to_string(running.Port()), "--data",
                        running.DataDirectory() + "-other"});
    EXPECT_NE(busyStatus, 0);
    EXPECT_NE(busyOutput.find("cannot listen on 127.0.0.1:"), std::string::npos) << busyOutput;
    std::filesystem::remove_all(running.DataDirectory() + "-other");

    TemporaryDirectory directory;
    // A plain file stands where the data directory should be.
    WriteBytes(directory.File("a-file"), "x");
    const auto [dataStatus, dataOutput] = RunServerToEnd({"--listen", "127.0.0.1:0", "--data", directory.File("a-file")});
    EXPECT_NE(dataStatus, 0);
    EXPECT_NE(dataOutput.find("cannot use the data directory"), std::string::npos) << dataOutput;

    const auto [usageStatus, usageOutput] = RunServerToEnd({"--listen", "nowhere"});
    EXPECT_EQ(usageStatus, 2);
    EXPECT_NE(usageOutput.find("usage:"), std::string::npos);
}

TEST(ServerStartUp, SeedingTwiceDoesNotDuplicate) {
    TemporaryDirectory directory;
    const std::string data = directory.File("data");
    std::string first;
    {
        ServerProcess server(ServerStart().Seeded().In(data));
        first = SplitAnswer(Exchange(server.Port(), ListRequest())).body;
    }
    ServerProcess again(ServerStart().Seeded().In(data));
    EXPECT_EQ(SplitAnswer(Exchange(again.Port(), ListRequest())).body, first);
    std::size_t records = 0;
    // Each record of the list ends with \xA4, so counting that byte counts the records. The
    // minimum shows that the seeding did store something, as two empty lists would also be equal.
    for (const char c : first) records += c == '\xA4';
    EXPECT_GE(records, 50u);
}

}  // namespace
}  // namespace zqc::test
