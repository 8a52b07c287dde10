// The connection slots against one client that takes as many as it can: its
// share per address and per network, idle connections without a request
// header giving their slot up, and the others' requests still served.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/tests/server_process.h"

namespace zqc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connection to 127.0.0.1:port from the loopback address source, so that
// one machine stands for many clients; closed when destroyed.
class Client {
public:
    /// receiveBuffer: the socket's receive buffer, 0 for the system's.
    Client(std::uint16_t port, const char* source, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        const timeval wait{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { ::close(fd_); }

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // What comes until the server closes (or 10 s without a byte).
    std::string ReadToClose() {
        std::string answer;
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, std::size_t(got));
        return answer;
    }
    int Status(const std::string& request) { return Send(request) ? SplitAnswer(ReadToClose()).status : 0; }
    // The first byte of the answer: the server is writing it.
    bool FirstByte() {
        char byte;
        return ::recv(fd_, &byte, 1, 0) == 1;
    }

private:
    int fd_;
    bool connected_ = false;
};

// A create whose header is whole and whose body never comes: the connection
// holds a slot that no newcomer can take.
const std::string PendingBody = "POST /zqc/zqcxmlcreate.php?&xmlfile=x HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\n";

TEST(ServerSlots, OneAddressHoldsItsShareAndTheOthersAreServed) {
    ServerProcess server(ServerStart().With({"--max-connections", "12", "--max-connections-per-address", "4",
                                             "--max-connections-per-prefix", "6", "--threads", "1"}));
    // One thread takes the connections in the order they came.
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<Client>(server.Port(), "127.0.1.1"));
        ASSERT_TRUE(held.back()->Connected() && held.back()->Send(PendingBody));
    }
    // The fifth from that address, whatever it sends, is refused; a
    // neighbour of its network has room until the network's share is used.
    Client fifth(server.Port(), "127.0.1.1");
    EXPECT_EQ(fifth.Status(ListRequest()), 503) << server.Log();
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<Client>(server.Port(), "127.0.1.2"));
        ASSERT_TRUE(held.back()->Connected() && held.back()->Send(PendingBody));
    }
    Client neighbour(server.Port(), "127.0.1.3");
    EXPECT_EQ(neighbour.Status(ListRequest()), 503);
    // Clients of other networks are served meanwhile.
    for (const char* other : {"127.0.2.1", "127.0.3.1", "127.0.0.1"}) {
        Client probe(server.Port(), other);
        EXPECT_EQ(probe.Status(ListRequest()), 200) << other;
    }
    EXPECT_NE(server.Log().find("(too many connections from this address)"), std::string::npos) << server.Log();
    EXPECT_NE(server.Log().find("(too many connections from this network)"), std::string::npos) << server.Log();
}

TEST(ServerSlots, IdleConnectionsGiveTheirSlotsToRequests) {
    // Every slot is taken by connections that send nothing; each new one
    // takes the slot of the one that waited longest, so requests keep coming
    // through while the idle ones never hold the server.
    ServerProcess server(ServerStart().With({"--max-connections", "8", "--threads", "1"}));
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<Client>(server.Port(), "127.0.4.1"));
        ASSERT_TRUE(idle.back()->Connected());
    }
    for (int i = 0; i < 20; ++i) {
        Client probe(server.Port(), "127.0.5.1");
        EXPECT_EQ(probe.Status(ListRequest()), 200) << i;
        idle.push_back(std::make_unique<Client>(server.Port(), "127.0.4.1"));
    }
    EXPECT_NE(server.Log().find("its slot given to a newer connection"), std::string::npos) << server.Log();
}

// A library whose list is several megabytes, larger than what the sockets
// between a client and the server hold, so that an answer nobody reads stays
// on its way.
void FillLibrary(const ServerProcess& server, int count, int stamp = 1300000000) {
    for (int i = 0; i < count; ++i) {
        const auto fields = SampleFields(std::to_string(stamp + i), "Ann", "pw",
                                         {{"ldescription", std::string(150'000, 'd')}});
        ASSERT_EQ(SplitAnswer(Exchange(server.Port(), CreateRequest(fields))).status, 201) << i;
    }
}

const std::vector<std::string> RoomyCreates = {"--max-record-bytes", "200000", "--create-bytes", "100000000",
                                               "--prefix-create-bytes", "100000000", "--create-rate", "1000",
                                               "--prefix-create-rate", "1000"};

TEST(ServerPins, AnswersNobodyReadsPinOneAddressesBudgetOnly) {
    std::vector<std::string> arguments = RoomyCreates;
    arguments.insert(arguments.end(), {"--pinned-bytes-per-address", "9000000"});
    ServerProcess server(ServerStart().With(arguments));
    FillLibrary(server, 55);
    // A list asked for and never read, then the list of another generation:
    // two copies would pass the address's budget.
    Client unread(server.Port(), "127.0.6.1", 4096);
    ASSERT_TRUE(unread.Send(ListRequest()) && unread.FirstByte());
    FillLibrary(server, 1, 1400000000);
    Client second(server.Port(), "127.0.6.1", 4096);
    ASSERT_TRUE(second.Send(ListRequest()));
    const HttpAnswer refused = SplitAnswer(second.ReadToClose());
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.Header("Retry-After"), "5");
    // Another client's list comes whole meanwhile.
    Client other(server.Port(), "127.0.7.1");
    ASSERT_TRUE(other.Send(ListRequest()));
    const HttpAnswer whole = SplitAnswer(other.ReadToClose());
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(std::count(whole.body.begin(), whole.body.end(), '\xA4'), 56);
    EXPECT_NE(server.Log().find("(answers in flight)"), std::string::npos) << server.Log().substr(0, 2000);
}

TEST(ServerPins, AReaderSlowerThanTheFloorIsDroppedAfterTheGrace) {
    std::vector<std::string> arguments = RoomyCreates;
    arguments.insert(arguments.end(), {"--write-timeout", "0.5", "--write-floor-rate", "10000000"});
    ServerProcess server(ServerStart().With(arguments));
    FillLibrary(server, 55);
    Client unread(server.Port(), "127.0.6.1", 4096);
    ASSERT_TRUE(unread.Send(ListRequest()) && unread.FirstByte());
    bool dropped = false;
    for (const auto limit = Clock::now() + 30s; !dropped && Clock::now() < limit;) {
        dropped = server.Log().find("answer cut off") != std::string::npos;
        if (!dropped) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(dropped);
    // What still comes is less than the list: the rest was never sent.
    EXPECT_LT(unread.ReadToClose().size(), 55u * 150'000);
}

// Pages of different files, none read: their memory together is bounded, the
// page beyond the bound is told to come again, and a page of a file already
// on its way shares its buffer.
TEST(ServerPins, ViewPagesOnTheirWayAreBoundedTogether) {
    ServerProcess server(ServerStart().With({"--pinned-page-bytes", "9000000"}));
    const std::string lines(600'000, '\n');  // a page of several megabytes
    for (const char* stamp : {"1300000001", "1300000002", "1300000003"}) {
        ASSERT_EQ(SplitAnswer(Exchange(server.Port(), CreateRequest(SampleFields(stamp, "Ann", "pw")))).status, 201);
        const std::string copy = std::string("C:\\t\\C") + stamp + ".000.bin";
        ASSERT_EQ(SplitAnswer(Exchange(server.Port(), UploadRequest(copy, lines))).status, 201);
    }
    const auto view = [](const char* stamp) {
        return std::string("GET /zqc/zqcview.php?&file=C") + stamp + ".000.bin HTTP/1.0\r\nHost: h\r\n\r\n";
    };
    std::vector<std::unique_ptr<Client>> unread;
    std::vector<int> statuses;
    for (const char* stamp : {"1300000001", "1300000001", "1300000002", "1300000003"}) {
        unread.push_back(std::make_unique<Client>(server.Port(), "127.0.8.1", 4096));
        ASSERT_TRUE(unread.back()->Send(view(stamp)) && unread.back()->FirstByte());
    }
    Client refused(server.Port(), "127.0.9.1");
    EXPECT_EQ(refused.Status(view("1300000003")), 503) << "a third page would pass the bound";
    unread.clear();
    // Once they are gone, pages are served again.
    int status = 0;
    for (const auto limit = Clock::now() + 20s; status != 200 && Clock::now() < limit;) {
        Client again(server.Port(), "127.0.9.1");
        status = again.Status(view("1300000003"));
        if (status != 200) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 200);
    EXPECT_NE(server.Log().find("(pages in flight)"), std::string::npos);
}

}  // namespace
}  // namespace zqc::test
