/*
 * Runs ExchangeRequest over real loopback connections and checks the ExchangeResult it hands back:
 * the bytes that came plus the flags notConnected, timedOut, cut and incomplete. A test describes
 * one connection in a ConnectionScript (what the server reads, which chunks it sends after which
 * pauses, how it ends), starts a LoopbackServer with it and gives that server's port to the
 * exchange. The server must therefore be constructed before the exchange starts. Where the request
 * or the closing of the connection matters, the test asks the server afterwards what it saw.
 */
#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"
#include "protocol/tests/protocol_test_support.h"

namespace zqc {
namespace {

using namespace std::chrono_literals;
using test::AnswerChunk;
using test::ConnectionScript;
using test::LoopbackServer;

const platform::TcpTimeouts Quick{300ms, 1000ms};  // loose enough for a loaded machine
// Ends with the empty line that closes an HTTP header. The tests compare it byte for byte with
// what the server received, so ExchangeRequest must neither add to it nor rewrite it.
const std::string Request = "POST /zqc/test.php?&k=v HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";

/// Letters only, so no zero byte cuts it.
std::string Pattern(std::size_t size) {
    std::string text(size, 'a');
    for (std::size_t i = 0; i < size; ++i) {
        // Each letter depends on its position (index 0 is 'a', 25 is 'z', 26 is 'a' again), so a
        // lost, doubled or swapped piece changes the text unless it shifts it by a multiple of 26.
        text[i] = static_cast<char>('a' + i % 26);
    }
    return text;
}

// Sets the answer only. How the server reads the request and ends the connection stays at the
// defaults of ConnectionScript, which a caller can still change on the returned script.
ConnectionScript Chunked(std::vector<AnswerChunk> chunks) {
    ConnectionScript script;
    script.answer = std::move(chunks);
    return script;
}

TEST(ExchangeRequest, GathersTheWholeAnswerInOrder) {
    const std::string large = Pattern(200'000);
    struct Case {
        const char* label;
        std::vector<AnswerChunk> chunks;
        std::string answer;
    };
    // The last case splits 200,000 bytes into 70,000, 1 and 129,999, so the pieces differ greatly
    // in size and a single byte arrives on its own between two long ones.
    const Case cases[] = {
        {"several chunks with pauses",
         {{"HTTP/1.0 200 OK\r\n", 0ms}, {"Content-Type: text/plain\r\n\r\n", 40ms}, {"one,", 40ms},
          {"two", 40ms}},
         "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\none,two"},
        {"one send longer than a receive chunk", {{large, 0ms}}, large},
        {"long answer in uneven pieces",
         {{large.substr(0, 70'000), 0ms}, {large.substr(70'000, 1), 20ms}, {large.substr(70'001), 20ms}},
         large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server(Chunked(c.chunks));
        const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
        EXPECT_FALSE(result.notConnected);
        EXPECT_EQ(result.answer.size(), c.answer.size());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of up to 200,000
        // bytes; the size check before it gives the first hint instead.
        EXPECT_TRUE(result.answer == c.answer);

        const auto served = server.Served();
        // ASSERT stops the test here when no connection was recorded, since the next lines index
        // served[0].
        ASSERT_EQ(served.size(), 1u);
        EXPECT_EQ(served[0].received, Request) << "the request goes out unchanged";
        EXPECT_TRUE(served[0].clientClosed) << "the connection is closed after the exchange";
    }
}

TEST(ExchangeRequest, AnswerThatEndsWithTheConnectionIsWhole) {
    LoopbackServer server(test::CannedAnswer("HTTP/1.0 200 OK\r\n\r\nearly"));
    const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
    EXPECT_FALSE(result.notConnected);
    // An orderly close is the normal end of an answer without a Content-Length, so neither flag
    // may be raised by it.
    EXPECT_FALSE(result.timedOut);
    EXPECT_FALSE(result.cut);
    EXPECT_EQ(result.answer, "HTTP/1.0 200 OK\r\n\r\nearly");
}

TEST(ExchangeRequest, ServerClosingWithoutAnswerGivesEmptyAnswer) {
    // A default script sends nothing but still reads the request, which the last check relies on.
    // An empty answer alone is thus no sign of a failed connection; only notConnected tells the
    // two apart.
    LoopbackServer server(ConnectionScript{});
    const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
    EXPECT_FALSE(result.notConnected);
    EXPECT_EQ(result.answer, "");
    EXPECT_EQ(server.FirstRequest(), Request);
}

TEST(ExchangeRequest, UnreachableServerIsNotConnected) {
    struct Case {
        const char* label;
        ServerConfig server;
    };
    ServerConfig unresolvable;
    // The top-level name "invalid" is reserved and never resolves, so this case fails at the name
    // lookup, whereas the refused one fails at the connect.
    unresolvable.host = "no-such-host.invalid";
    const Case cases[] = {
        {"refused", Loopback(test::UnusedLoopbackPort())},
        {"unresolvable name", unresolvable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ExchangeResult result = ExchangeRequest(c.server, Request, Quick);
        EXPECT_TRUE(result.notConnected);
        EXPECT_EQ(result.answer, "");
    }
}

TEST(ExchangeRequest, SilentServerEndsTheAnswerWithWhatCame) {
    ConnectionScript script = test::CannedAnswer("HTTP/1.0 200 OK\r\n\r\nhalf of it");
    script.end = ConnectionScript::End::HoldOpen;
    // Must stay well above the limits in Quick. If the server let go first, the exchange would end
    // by the close and timedOut would not be set.
    script.holdLimit = 5s;
    LoopbackServer server(script);

    const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
    EXPECT_FALSE(result.notConnected);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.answer, "HTTP/1.0 200 OK\r\n\r\nhalf of it");
    const auto served = server.Served();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].clientClosed) << "the connection is closed after the time limit";
}

TEST(ExchangeRequest, AnswerBeyondTheLimitIsCutThere) {
    const std::string endless = Pattern(300'000);
    // The first chunk of 150,000 bytes already passes the limit of 100,000, so the cut falls
    // inside a chunk and the result must be trimmed to exactly 100,000 bytes.
    LoopbackServer server(Chunked({{endless.substr(0, 150'000)}, {endless.substr(150'000)}}));
    const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick, 100'000);
    EXPECT_FALSE(result.notConnected);
    EXPECT_TRUE(result.cut);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.answer, endless.substr(0, 100'000));
}

TEST(ExchangeRequest, ContentLengthSaysWhetherTheAnswerIsWhole) {
    // The announced length sizes the answer's memory and says whether the
    // close came too early; the answer is still what came until the close or
    // the limit, whatever the header claims.
    const std::string body = Pattern(600'000);
    // Builds a header with a single field line. With "Content-Length: 600000" it is 43 bytes long,
    // so the split case below, cut at 20 and 50, breaks off inside the field name and then 7 bytes
    // into the body.
    const auto head = [](std::string length) { return "HTTP/1.1 200 OK\r\n" + length + "\r\n\r\n"; };
    struct Case {
        const char* label;
        std::vector<AnswerChunk> chunks;
        std::size_t limit;
        std::string answer;
        bool cut;
        bool incomplete;
    };
    const std::string exact = head("Content-Length: 600000") + body;
    // Lower-case name, two blanks before the number and one after it: the field must be recognised
    // in this form too, and the 599,000 bytes beyond the announced 1000 are kept.
    const std::string shorter = head("content-length:  1000 ") + body;
    const std::string longer = head("Content-Length: 5000000") + body;
    // Memory sized straight from this number could not be allocated, so the limit has to bound it.
    const std::string hostile = head("Content-Length: 999999999999999999") + body;
    const std::string garbled = head("Content-Length: 12x") + body;
    // The huge length appears twice to separate the flags. With a limit of 100,000 the limit ends
    // the answer, giving cut and not incomplete; with 700,000 the whole text of just over 600,000
    // bytes fits, the close comes first, and the result is incomplete but not cut.
    const Case cases[] = {
        {"exact length", {{exact, 0ms}}, MaxAnswerBytes, exact, false, false},
        {"header split before the length",
         {{exact.substr(0, 20), 0ms}, {exact.substr(20, 30), 20ms}, {exact.substr(50), 20ms}},
         MaxAnswerBytes, exact, false, false},
        {"more bytes than announced", {{shorter, 0ms}}, MaxAnswerBytes, shorter, false, false},
        {"closed before the announced end", {{longer, 0ms}}, MaxAnswerBytes, longer, false, true},
        {"closed one byte short", {{exact.substr(0, exact.size() - 1), 0ms}}, MaxAnswerBytes,
         exact.substr(0, exact.size() - 1), false, true},
        {"length far beyond the limit", {{hostile, 0ms}}, 100'000, hostile.substr(0, 100'000), true, false},
        {"length beyond the limit, answer within it", {{hostile, 0ms}}, 700'000, hostile, false, true},
        {"length that is no number", {{garbled, 0ms}}, MaxAnswerBytes, garbled, false, false},
        {"no length: the close ends it", {{head("X-A: b") + body, 0ms}}, MaxAnswerBytes, head("X-A: b") + body,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server(Chunked(c.chunks));
        const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick, c.limit);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.cut, c.cut);
        EXPECT_EQ(result.incomplete, c.incomplete);
        EXPECT_EQ(result.answer.size(), c.answer.size());
        EXPECT_TRUE(result.answer == c.answer);
    }
}

TEST(ExchangeRequest, ResetBeforeTheWholeAnswerLeavesItIncomplete) {
    struct Case {
        const char* label;
        std::string answer;
    };
    // Unlike an orderly close, a reset makes the answer incomplete even when no length was
    // announced or nothing came. The answer text is not checked, because a reset may discard bytes
    // that were already on their way.
    const Case cases[] = {
        {"nothing came", ""},
        {"half of the announced body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345"},
        {"no length", "HTTP/1.1 200 OK\r\n\r\n12345"},
        {"half a header", "HTTP/1.1 200 OK\r\nConte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ConnectionScript script;
        script.read = ConnectionScript::Read::Nothing;
        // The pause gives the client time to send its request before the connection is reset.
        script.answer = {{c.answer, 50ms}};
        script.end = ConnectionScript::End::Reset;
        LoopbackServer server(script);
        const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
        EXPECT_FALSE(result.timedOut);
        EXPECT_TRUE(result.incomplete);
    }
}

TEST(ExchangeRequest, TrickledAnswerEndsAtTheAnswerDeadline) {
    // A byte every 50 ms keeps each receive short of its own limit, so only
    // the limit on the whole answer can end the exchange.
    std::vector<AnswerChunk> trickle(200, AnswerChunk{"x", 50ms});
    trickle.insert(trickle.begin(), AnswerChunk{"HTTP/1.0 200 OK\r\n\r\n", 0ms});
    ConnectionScript script = Chunked(trickle);
    script.holdLimit = 1s;
    LoopbackServer server(script);
    platform::TcpTimeouts timeouts = Quick;
    // At one byte per 50 ms about 8 of the 200 bytes fit into this limit.
    timeouts.answer = 400ms;

    const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, timeouts);

    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.notConnected);
    EXPECT_TRUE(result.answer.starts_with("HTTP/1.0 200 OK\r\n\r\nx"));
    // 19 is the length of the header, so the bound is the size of the full answer, 219 bytes.
    EXPECT_LT(result.answer.size(), 19u + 200u) << "the server's 10 s of bytes were not all waited for";
}

TEST(ExchangeRequest, ZeroByteEndsTheAnswer) {
    using namespace std::string_literals;
    struct Case {
        const char* label;
        std::vector<AnswerChunk> chunks;
        std::string answer;
    };
    // The s suffix keeps the length of each literal; built from a plain character pointer, the
    // string would stop at the zero byte and the server would never send it. In the second case
    // "abc" and "de" are joined, while the "f" behind the zero and the later chunk "ghi" are
    // dropped.
    const Case cases[] = {
        {"inside a chunk", {{"abc\0def"s, 0ms}}, "abc"},
        {"in a later chunk", {{"abc"s, 0ms}, {"de\0f"s, 40ms}, {"ghi"s, 40ms}}, "abcde"},
        {"first byte", {{"\0abc"s, 0ms}}, ""},
        {"beyond a receive chunk", {{Pattern(70'000) + "\0tail"s, 0ms}}, Pattern(70'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server(Chunked(c.chunks));
        const ExchangeResult result = ExchangeRequest(Loopback(server.Port()), Request, Quick);
        EXPECT_FALSE(result.notConnected);
        EXPECT_TRUE(result.answer == c.answer) << result.answer.size() << " bytes";
    }
}

}  // namespace
}  // namespace zqc
