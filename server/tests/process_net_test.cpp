// The network front against hostile or careless clients and operators: too
// many connections, requests that trickle, long creates, file-size limits, a
// second server on one data directory, and the command line's conventions.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/tcp.h"
#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Gives a null pointer when no connection is made, so callers test the result before use. The
// second of the three times is the wait for each read.
std::unique_ptr<platform::TcpConnection> Connect(std::uint16_t port, const std::string& host = "127.0.0.1") {
    return platform::TcpConnection::Open(host, port, {2s, 10s, 20s});
}

// Reads from connection until it closes (or 10 s pass): what came.
std::string ReadToClose(platform::TcpConnection& connection) {
    std::string answer;
    char buffer[4096];
    // One limit for the whole answer, not one per read: a server that keeps sending small pieces
    // cannot extend it. A time-out returns what came so far, just as a close does.
    const auto limit = Clock::now() + 10s;
    for (;;) {
        const auto got = connection.ReceiveBefore(buffer, sizeof buffer, limit);
        if (got.end != platform::TcpConnection::ReceiveEnd::Bytes) return answer;
        answer.append(buffer, got.count);
    }
}

HttpAnswer Send(std::uint16_t port, const std::string& request) { return SplitAnswer(Exchange(port, request)); }

// Returns 0 when the file cannot be examined, which matches none of the modes expected below. The
// mask keeps the permission bits and drops the file type.
unsigned Mode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Two connections whose request header is in (their body never comes), so
// that neither gives its slot up; tried again while the server had not read
// the headers yet when the third came (then it took a holder's slot).
HttpAnswer ThirdOfTwo(std::uint16_t port, std::unique_ptr<platform::TcpConnection>& first,
                      std::unique_ptr<platform::TcpConnection>& second) {
    // The header is complete and promises 9 bytes that are not sent here, so the server has to
    // keep waiting for this connection.
    const std::string pending = "POST /zqc/zqcxmlcreate.php HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\n";
    HttpAnswer third;
    for (const auto limit = Clock::now() + 20s; Clock::now() < limit;) {
        // Assigning to the pointers closes the pair of an earlier round, so the rounds do not pile
        // up connections.
        first = Connect(port);
        second = Connect(port);
        if (!first || !second || !first->SendAll(pending) || !second->SendAll(pending)) continue;
        // Usually long enough for the server to read both headers, but no guarantee, hence the
        // loop around it.
        std::this_thread::sleep_for(50ms);
        third = Send(port, ListRequest());
        if (third.status == 503) break;
    }
    // After 20 s without a 503 this is the last answer received, and the caller's check of the
    // status fails with its header shown.
    return third;
}

TEST(ServerConnections, OneTooManyGetsA503AndTheOthersAreServed) {
    // One thread takes the connections in the order they came.
    ServerProcess server(ServerStart().With({"--max-connections", "2", "--threads", "1"}));
    std::unique_ptr<platform::TcpConnection> first;
    std::unique_ptr<platform::TcpConnection> second;
    const HttpAnswer refused = ThirdOfTwo(server.Port(), first, second);
    EXPECT_EQ(refused.status, 503) << refused.head;
    EXPECT_EQ(refused.Header("Retry-After"), "5");
    EXPECT_EQ(refused.body, "Too many connections\n");
    EXPECT_EQ(refused.Header("X-Content-Type-Options"), "nosniff");

    // The connections that were let in are served.
    ASSERT_TRUE(second->SendAll(std::string(9, 'x')));
    // The 9 bytes sent complete the promised body. They are no valid create, so the answer is 400;
    // what counts is that the connection was still served after the third was turned away.
    EXPECT_EQ(SplitAnswer(ReadToClose(*second)).status, 400);

    // Once they are gone there is room again.
    first.reset();
    // The server learns of the closed connections only a little later, so the list is asked for
    // repeatedly until a slot is free, for at most 10 s.
    second.reset();
    int status = 0;
    for (const auto limit = Clock::now() + 10s; status != 200 && Clock::now() < limit;) {
        status = Send(server.Port(), ListRequest()).status;
        if (status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
    EXPECT_NE(server.Log().find(" 503 0 "), std::string::npos) << server.Log();
    EXPECT_NE(server.Log().find("(too many connections"), std::string::npos) << server.Log();
}

TEST(ServerDeadline, ARequestThatTricklesIsDroppedAtTheDeadline) {
    // Each piece comes well within the per-read time-out; only the whole
    // request's deadline can end these.
    ServerProcess server(ServerStart().With({"--request-timeout", "1", "--timeout", "5"}));
    // start is sent once, then piece again and again until the server closes the connection.
    struct Case {
        const char* name;
        std::string start;
        std::string piece;
    };
    // Neither request can ever complete within the test: the body gets single bytes of a promised
    // 100000, and the header gets whole lines but never the empty line that ends it.
    const Case cases[] = {
        {"body", "POST /zqc/zqcupload.php HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                 "Content-Length: 100000\r\n\r\n",
         "x"},
        {"header", "POST /zqc/zqcxmllist.php HTTP/1.0\r\n", "X-A: b\r\n"},
    };
    for (const Case& c : cases) {
        // Each wait for an answer lasts 200 ms: a piece goes out after each.
        auto connection = platform::TcpConnection::Open("127.0.0.1", server.Port(), {2s, 200ms, 20s});
        ASSERT_TRUE(connection) << c.name;
        const auto started = Clock::now();
        ASSERT_TRUE(connection->SendAll(c.start));
        char byte;
        // The loop ends when a send fails or a read reports the close. The 8 s only keep the test
        // from hanging if the server never drops the connection.
        while (Clock::now() - started < 8s) {
            if (!connection->SendAll(c.piece) || connection->Receive(&byte, 1) == 0) break;
        }
        const auto elapsed = Clock::now() - started;
        // The lower bound is the 1 s deadline less some slack for timing, so a connection dropped
        // at once fails too. The upper bound is the per-read time-out.
        EXPECT_GE(elapsed, 900ms) << c.name;
        EXPECT_LT(elapsed, 5s) << c.name << ": not dropped before the per-read time-out";
    }
    EXPECT_EQ(Send(server.Port(), ListRequest()).status, 200);
    const std::string log = server.Log();
    std::size_t drops = 0;
    // Searching on from at + 1 counts every occurrence; there must be two, one for each case.
    for (std::size_t at = log.find("request not complete in time"); at != std::string::npos;
         at = log.find("request not complete in time", at + 1)) {
        ++drops;
    }
    EXPECT_EQ(drops, 2u) << log;
}

TEST(ServerLongTargets, ACreateMayCarryAMegabyteInItsTargetOthers64KiB) {
    // Each \xE9 byte becomes three characters, %E9, in the target. 300000 of them make about
    // 900000 characters, still below 1 MiB, while the stored text has only 300000 bytes.
    const auto longFields =
        SampleFields("1300000000", "Ann", "pw", {{"ldescription", std::string(300'000, '\xE9')}});
    const std::string longCreate = CreateRequest(longFields);
    ASSERT_GT(longCreate.size(), 800'000u);
    {
        // By default a contribution is far smaller than its longest request.
        ServerProcess bounded;
        // 413 speaks of the size of the contribution; a target or header that is too long gets 431
        // below.
        EXPECT_EQ(Send(bounded.Port(), longCreate).status, 413);
        EXPECT_EQ(Send(bounded.Port(), ListRequest()).body, "");
    }
    // With the limit for a record raised to 1 MiB, the same request passes, so the default limit
    // and not the length of the target stopped it above.
    ServerProcess server(ServerStart().With({"--max-record-bytes", "1048576"}));
    EXPECT_EQ(Send(server.Port(), longCreate).status, 201);
    EXPECT_EQ(Send(server.Port(), ListRequest()).body, ListRecord(longFields));

    // Each line has 1012 bytes, so 71 of them pass 70 KiB and make 71852 bytes, above the 64 KiB
    // for lines other than a create's target.
    const std::string filler = [] {
        std::string lines;
        while (lines.size() < 70 * 1024) lines += "X-Filler: " + std::string(1000, 'y') + "\r\n";
        return lines;
    }();
    // Inserts the lines right after the request line. The request is taken by value, so longCreate
    // itself stays unchanged.
    const auto withFiller = [&filler](std::string request) { return request.insert(request.find("\r\n") + 2, filler); };
    struct Case {
        const char* name;
        std::string request;
    };
    // The first target has 400000 encoded bytes, about 1200000 characters, which is more than 1
    // MiB. The last two have targets within bounds and fail only through their other lines.
    const Case refused[] = {
        {"create target above 1 MiB",
         CreateRequest(SampleFields("1300000001", "Ann", "pw", {{"ldescription", std::string(400'000, '\xE9')}}))},
        {"list target above 64 KiB",
         "POST /zqc/zqcxmllist.php?&version=118&x=" + std::string(70 * 1024, 'a') + " HTTP/1.0\r\nHost: h\r\n\r\n"},
        {"long create with other lines above 64 KiB", withFiller(longCreate)},
        {"short create with other lines above 64 KiB",
         withFiller(CreateRequest(SampleFields("1300000002", "Ann", "pw")))},
    };
    for (const Case& c : refused) EXPECT_EQ(Send(server.Port(), c.request).status, 431) << c.name;
    EXPECT_EQ(Send(server.Port(), ListRequest()).body, ListRecord(longFields));
}

TEST(ServerLongTargets, CreatesBeyondTheLongOnesAtOnceAreToldToComeAgain) {
    ServerProcess server;
    // 32 creates with a long target each, whose header never ends.
    const std::string start = "POST /zqc/zqcxmlcreate.php?&xmlfile=C1.000.xml&ldescription=" + std::string(70 * 1024, 'd');
    // The connections must stay in this vector until the check is done: destroying one closes it
    // and frees its place among the long creates.
    std::vector<std::unique_ptr<platform::TcpConnection>> long_;
    for (int i = 0; i < 32; ++i) {
        long_.push_back(Connect(server.Port()));
        ASSERT_TRUE(long_.back() && long_.back()->SendAll(start));
    }
    // The server may not have read them all when the next comes: it is tried
    // until it meets them.
    const std::string next = CreateRequest(SampleFields("1300000000", "Ann", "pw", {{"ldescription", std::string(30'000, '\xE9')}}));
    HttpAnswer answer;
    // The request in next has 30000 bytes encoded as 90000 characters, above 64 KiB, so it counts
    // as a long create as well and competes for the same room.
    for (const auto limit = Clock::now() + 20s; answer.status != 503 && Clock::now() < limit;) {
        answer = Send(server.Port(), next);
        if (answer.status == 503) break;
        // It came before them and took one's room: one more takes its place.
        long_.push_back(Connect(server.Port()));
        ASSERT_TRUE(long_.back() && long_.back()->SendAll(start));
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(answer.status, 503) << server.Log().substr(0, 3000);
    // A 503 with Retry-After marks the refusal as temporary, unlike the 413 and 431 that the same
    // request would get again on every try.
    EXPECT_EQ(answer.Header("Retry-After"), "5");
    long_.clear();
}

// The header and body of a request may come slowly, as long as they keep
// coming at the floor rate after the grace.
TEST(ServerDeadline, ASlowButSteadyRequestIsServed) {
    // The grace is 0.3 s and the floor 4000 bytes per second, so the request below must outlast
    // the first while staying above the second.
    ServerProcess server(ServerStart().With({"--request-timeout", "0.3", "--floor-rate", "4000"}));
    const std::string create =
        CreateRequest(SampleFields("1300000000", "Ann", "pw", {{"ldescription", std::string(20'000, '\xE9')}}));
    ASSERT_GT(create.size(), 60'000u);
    auto connection = Connect(server.Port());
    ASSERT_TRUE(connection);
    // About 40 KB/s: ten times the floor, well past the grace in all.
    for (std::size_t at = 0; at < create.size(); at += 2000) {
        // Over 60000 bytes in pieces of 2000 make at least 31 pieces, or more than 1.5 s with the
        // pauses. The last piece may be shorter, as substr stops at the end.
        ASSERT_TRUE(connection->SendAll(std::string_view(create).substr(at, 2000)));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(SplitAnswer(ReadToClose(*connection)).status, 201) << server.Log();
}

TEST(ServerAnswers, EveryAnswerForbidsContentSniffing) {
    ServerProcess server;
    // The cases reach different ways of answering: a success, an unknown path, a line that is no
    // request, a body refused by its declared length alone, a missing page and a missing file.
    const std::pair<std::string, int> cases[] = {
        {ListRequest(), 200},
        {"GET /zqc/nothing.php HTTP/1.0\r\n\r\n", 404},
        {"HELLO\r\n\r\n", 400},
        {"POST /zqc/zqcxmllist.php HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", 413},
        {"GET /zqc/zqcview.php?&file=absent.zq HTTP/1.0\r\n\r\n", 404},
        {FileRequest("/zqc/upload/absent.bin"), 404},
    };
    for (const auto& [request, status] : cases) {
        const HttpAnswer answer = Send(server.Port(), request);
        EXPECT_EQ(answer.status, status) << request;
        EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff") << request;
    }
}

TEST(ServerFileSizeLimit, AWriteBeyondTheLimitFailsTheRequestNotTheServer) {
    ServerStart start;
    // 256 KiB is 262144 bytes. The upload of 400000 exceeds that but stays below the server's own
    // limit of 1 MiB, so it is the write that fails and not the check of the size.
    start.fileSizeLimit = 256 * 1024;
    ServerProcess server(start);
    ASSERT_EQ(Send(server.Port(), CreateRequest(SampleFields("1300000000", "Ann", "pw"))).status, 201);
    const std::string path = "C:\\t\\C1300000000.000.bin";
    EXPECT_EQ(Send(server.Port(), UploadRequest(path, std::string(400'000, 'z'))).status, 500);
    // On POSIX systems a write beyond a process's file-size limit raises SIGXFSZ, which ends the
    // process by default, so surviving is worth its own check.
    ASSERT_TRUE(server.Running());
    // The failed write must not count as the contribution's file, or this second upload would be
    // refused with 403.
    EXPECT_EQ(Send(server.Port(), UploadRequest(path, "small")).status, 201);
    EXPECT_EQ(Send(server.Port(), FileRequest("/zqc/upload/C1300000000.000.bin")).body, "small");
    EXPECT_NE(server.Log().find("ERROR 127.0.0.1 POST /zqc/zqcupload.php 500 "), std::string::npos) << server.Log();
}

TEST(ServerDataDirectory, OneServerPerDirectoryAndOnlyItsOwnerReadsIt) {
    TemporaryDirectory directory;
    // The directory belongs to the test and not to a server, so the data outlives the first
    // process and the second one can open it.
    const std::string data = directory.File("data");
    {
        ServerProcess server(ServerStart().In(data));
        ASSERT_EQ(Send(server.Port(), CreateRequest(SampleFields("1300000000", "Ann", "pw"))).status, 201);
        ASSERT_EQ(Send(server.Port(), UploadRequest("C:\\C1300000000.000.bin", "bytes")).status, 201);

        // The second server must end by itself with an error while the first still runs;
        // RunServerToEnd returns its exit status and output.
        const auto [status, output] = RunServerToEnd({"--listen", "127.0.0.1:0", "--data", data});
        EXPECT_EQ(status, 1);
        EXPECT_NE(output.find("another zqc-server is running on the data directory " + data), std::string::npos)
            << output;
        EXPECT_EQ(Send(server.Port(), ListRequest()).status, 200) << "the first one goes on";

        EXPECT_EQ(Mode(data), 0700u);
        EXPECT_EQ(Mode(data + "/upload"), 0700u);
        for (const std::string& file : {data + "/zqc.sqlite3", data + "/zqc-server.lock",
                                        data + "/upload/C1300000000.000.bin"}) {
            EXPECT_EQ(Mode(file), 0600u) << file;
        }
    }
    // The lock goes with its process.
    ServerProcess again(ServerStart().In(data));
    // The first server has ended with its scope, so the start succeeds, and the file uploaded
    // through it is still there.
    EXPECT_EQ(Send(again.Port(), FileRequest("/zqc/upload/C1300000000.000.bin")).body, "bytes");
}

TEST(ServerCommandLine, VersionHelpAndValuesAfterAnEqualsSign) {
    EXPECT_EQ(RunServerToEnd({"--version"}), std::make_pair(0, std::string("zqc-server 1.22\n")));
    const auto [helpStatus, help] = RunServerToEnd({"--help"});
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("--max-connections"), std::string::npos) << help;

    ServerProcess server(ServerStart().With({"--max-connections=1", "--threads=1", "--max-connections-per-address=1"}));
    // The holder sends nothing and still uses up its address's share of one. A newcomer from the
    // same address is refused instead of being given the idle connection's slot.
    auto holder = Connect(server.Port());
    ASSERT_TRUE(holder);
    EXPECT_EQ(Send(server.Port(), ListRequest()).status, 503) << "the address's share is one";
}

TEST(ServerListen, TakesHostNamesAndBracketedIPv6) {
    {
        // Port 0 lets the system choose a free one, which Port() then tells. The brackets keep the
        // colons of the address apart from the one before the port; connecting and the log use the
        // address without them.
        ServerProcess server(ServerStart().With({"--listen", "[::1]:0"}));
        EXPECT_EQ(server.Host(), "[::1]");
        auto connection = Connect(server.Port(), "::1");
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->SendAll(ListRequest()));
        EXPECT_EQ(SplitAnswer(ReadToClose(*connection)).status, 200);
        EXPECT_NE(server.Log().find(" ::1 POST /zqc/zqcxmllist.php 200 "), std::string::npos) << server.Log();
    }
    ServerProcess named(ServerStart().With({"--listen", "localhost:0"}));
    // localhost may stand for an IPv4 or an IPv6 address, so the client connects by the same name
    // the server was given.
    auto connection = Connect(named.Port(), "localhost");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->SendAll(ListRequest()));
    EXPECT_EQ(SplitAnswer(ReadToClose(*connection)).status, 200);

    TemporaryDirectory directory;
    // The top-level domain .invalid is reserved and never resolves, so this fails on any machine
    // with a conforming resolver.
    const auto [status, output] =
        RunServerToEnd({"--listen", "no-such-host.invalid:0", "--data", directory.File("data")});
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("cannot resolve no-such-host.invalid"), std::string::npos) << output;
}

TEST(ServerLog, EveryLineHasOneFormatWithALevel) {
    ServerProcess server(ServerStart().With({"--timeout", "0.3"}));
    EXPECT_EQ(Send(server.Port(), ListRequest()).status, 200);
    EXPECT_EQ(Send(server.Port(), "GET /zqc/zqcview.php?&file=secret-name.zq HTTP/1.0\r\n\r\n").status, 404);
    {
        auto silent = Connect(server.Port());
        ASSERT_TRUE(silent);
        // Sends nothing and waits until the server gives up after 0.3 s, which makes the third log
        // entry counted below.
        ReadToClose(*silent);
    }
    // The close can reach the client before the server has written its log line.
    std::this_thread::sleep_for(50ms);
    // After time and level comes either a request's entry, with client, method, path, two numbers,
    // a duration and an optional remark, or free text such as a message at startup.
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (INFO|WARN|ERROR) (\S+ \S+ \S+ \d+ \d+ \d+\.\d{3}ms( \(.*\))?|.+))");
    // The strict form for requests alone. A dash may stand for the method, and the path pattern
    // takes one too, for a connection that closed without sending a request.
    const std::regex request(R"(\S+Z (INFO|WARN|ERROR) 127\.0\.0\.1 (-|[A-Z]+) /?\S* \d+ \d+ \d+\.\d{3}ms( \(.*\))?)");
    std::istringstream lines(server.Log());
    std::string text;
    int requests = 0;
    while (std::getline(lines, text)) {
        EXPECT_TRUE(std::regex_match(text, line)) << text;
        // regex_match gives a bool, so each matching line adds one.
        requests += std::regex_match(text, request);
    }
    // The list, the missing page and the silent connection.
    EXPECT_EQ(requests, 3) << server.Log();
    EXPECT_NE(server.Log().find("INFO 127.0.0.1 POST /zqc/zqcxmllist.php 200 "), std::string::npos);
    EXPECT_NE(server.Log().find("INFO 127.0.0.1 GET /zqc/zqcview.php 404 "), std::string::npos);
    EXPECT_NE(server.Log().find("WARN 127.0.0.1 - - 0 0 "), std::string::npos);
    // The path is logged without its query, so the file name asked for does not appear.
    EXPECT_EQ(server.Log().find("secret-name"), std::string::npos);
}

}  // namespace
}  // namespace zqc::test
