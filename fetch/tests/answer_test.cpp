/*
 * Checks the answer parser on canned bytes, without a network. Cases lists answers with the state,
 * status and body they must give, and Parse runs each through a fresh parser in pieces of a chosen
 * size. The first test expects the same outcome for every piece size, which shows that no result
 * depends on where a read happens to end. The other two cover what is known once the header is in,
 * and a sink that refuses bytes.
 */
#include "fetch/download_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zqc {
namespace {

using State = DownloadAnswerParser::State;

// body is what the sink received, so it also holds bytes delivered before a failure, such as "hel"
// from a chunk cut short.
struct Outcome {
    State state;
    int status;
    std::string body;
};

// Feeds answer in pieces of at most step bytes (0: in one piece), then the
// end of the input when closed.
Outcome Parse(std::string_view answer, std::size_t step, bool closed) {
    DownloadAnswerParser parser;
    std::string body;
    const DownloadAnswerParser::BodySink sink = [&](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    // A zero step would keep the loop from advancing. One more than the size covers the answer in
    // a single piece and is nonzero even for an empty one.
    if (step == 0) step = answer.size() + 1;
    for (std::size_t at = 0; at < answer.size(); at += step) {
        // This sink accepts everything, so Feed must return true even for broken input, which is
        // reported through the state.
        EXPECT_TRUE(parser.Feed(answer.substr(at, step), sink));
    }
    if (closed) parser.EndOfInput();
    // Holds for failed parses too: the parser's count must match what the sink was given.
    EXPECT_EQ(parser.BodyBytes(), body.size());
    return {parser.state(), parser.Status(), body};
}

// The header is valid, so a case that breaks in the chunks expects status 200 with State::Broken,
// while a broken header expects 0.
std::string Chunked(std::string_view chunks) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(chunks);
}

struct Case {
    const char* what;
    std::string answer;
    bool closed;  // the server closed the connection after these bytes
    // The state after the last byte and, when closed is set, after EndOfInput. The same unfinished
    // body is Body while the connection is open and Cut once it has closed.
    State state;
    int status;
    std::string body;
};

std::vector<Case> Cases() {
    // The explicit length is needed because the first byte is zero: built from the pointer alone,
    // the string would be empty.
    const std::string binary("\0\xFF\r\n\x80z", 6);
    // The cases run from complete answers through unfinished ones to broken ones. In the one with
    // extensions and a trailer, the sizes 5, 1 and A give 5 + 1 + 10 = 16 body bytes. The endless
    // cases must exceed the parser's limits: 5000 is above MaxChunkLineBytes (4096) and 70000
    // above MaxHeadBytes (65536). If those limits are raised, these lengths must grow with them,
    // or the parser would just wait for more input.
    return {
        {"content-length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::Complete, 200, "hello"},
        {"bytes past the length are not the body", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", false,
         State::Complete, 200, "he"},
        {"binary body", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n" + binary, false, State::Complete, 200, binary},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Complete, 200, ""},
        {"names in any case, bare LF line ends", "HTTP/1.0 201 Created\ncontent-LENGTH:3\nX: y\n\nabcdef", false,
         State::Complete, 201, "abc"},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\nContent-Length: 3\r\n\r\nabc", false,
         State::Complete, 200, "abc"},
        {"a folded line continues its field", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,\r\n chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n",
         false, State::Complete, 200, "x"},
        {"chunks with extensions and a trailer",
         Chunked("5;name=\"a b\"\r\nhello\r\n1 ; x\r\n \r\nA\r\n0123456789\r\n0;last\r\nChecksum: 1\r\n\r\n"), false,
         State::Complete, 200, "hello 0123456789"},
        {"chunk sizes in both cases, bare LF", Chunked("a\n0123456789\nF\n0123456789abcde\n0\n\n"), false,
         State::Complete, 200, "01234567890123456789abcde"},
        {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         false, State::Complete, 200, "abc"},
        {"a coding after chunked runs to the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n3\r\nabc",
         true, State::Complete, 200, "3\r\nabc"},
        {"no length: the body runs to the close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it" + binary, true,
         State::Complete, 200, "all of it" + binary},
        {"interim answers come before the final one",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", false,
         State::Complete, 200, "z"},
        {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\nnext", false, State::Complete, 204, ""},
        {"an error answer keeps its status", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false,
         State::Complete, 404, "not found"},

        {"length not reached at the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, State::Cut, 200,
         "hello"},
        {"length not reached yet", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", false, State::Body, 200,
         "hello"},
        {"no last chunk at the close", Chunked("5\r\nhello\r\n"), true, State::Cut, 200, "hello"},
        {"close inside a chunk", Chunked("5\r\nhel"), true, State::Cut, 200, "hel"},
        {"close inside the trailer", Chunked("0\r\nX: 1\r\n"), true, State::Cut, 200, ""},
        {"close inside the header", "HTTP/1.1 200 OK\r\nContent-Len", true, State::Broken, 0, ""},

        {"not an answer at all", "<html>hello</html>\r\n\r\n", false, State::Broken, 0, ""},
        {"seen at the first bytes", "SSH-2", false, State::Broken, 0, ""},
        {"status of four digits", "HTTP/1.1 2000 OK\r\n\r\n", false, State::Broken, 0, ""},
        {"status not a number", "HTTP/1.1 OK\r\n\r\n", false, State::Broken, 0, ""},
        {"status out of range", "HTTP/1.1 099 Odd\r\n\r\n", false, State::Broken, 0, ""},
        {"a header line without colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nhello", false, State::Broken, 0, ""},
        {"a blank before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello", false, State::Broken, 0, ""},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello", false,
         State::Broken, 0, ""},
        {"a length that is not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello", false, State::Broken, 0,
         ""},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Broken, 0, ""},
        {"a length beyond 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n", false,
         State::Broken, 0, ""},
        {"a chunk size beyond 64 bits", Chunked("10000000000000000\r\n"), false, State::Broken, 200, ""},
        {"a chunk size that is no number", Chunked("zz\r\n"), false, State::Broken, 200, ""},
        {"a chunk size line without digits", Chunked(";ext\r\n"), false, State::Broken, 200, ""},
        {"garbage after the chunk size", Chunked("5x\r\nhello\r\n"), false, State::Broken, 200, ""},
        {"no line end after the chunk's data", Chunked("3\r\nabcd\r\n0\r\n\r\n"), false, State::Broken, 200, "abc"},
        {"an endless chunk extension", Chunked("1;" + std::string(5000, 'e') + "\r\nx\r\n"), false, State::Broken, 200,
         ""},
        {"an endless trailer", Chunked("0\r\n" + std::string(70000, 't')), false, State::Broken, 200, ""},
        {"an endless header", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'h'), false, State::Broken, 0, ""},
    };
}

TEST(DownloadAnswerParser, FramesTheBodyWhateverThePieces) {
    for (const Case& c : Cases()) {
        // 0 sends everything at once, so header and body share a piece. 1 separates each CR from
        // its LF and makes every step resume from stored state. 7 puts the cuts at varying places
        // within lines and chunks.
        for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            const Outcome outcome = Parse(c.answer, step, c.closed);
            // The label names the case and the piece size, as the loops would otherwise give every
            // failure the same source line.
            EXPECT_EQ(outcome.state, c.state) << c.what << ", pieces of " << step;
            EXPECT_EQ(outcome.status, c.status) << c.what << ", pieces of " << step;
            EXPECT_EQ(outcome.body, c.body) << c.what << ", pieces of " << step;
        }
    }
}

TEST(DownloadAnswerParser, TellsTheFramingAndTheSuccess) {
    DownloadAnswerParser parser;
    const DownloadAnswerParser::BodySink ignore = [](std::string_view) { return true; };
    EXPECT_FALSE(parser.AnyInput());
    // No body byte is sent, so the checks below show that Succeeded and ContentLength answer from
    // the header alone. Success here speaks of the status, not of a whole body.
    parser.Feed("HTTP/1.1 206 Partial\r\nContent-Length: 1000\r\n\r\n", ignore);
    EXPECT_TRUE(parser.AnyInput());
    EXPECT_TRUE(parser.Succeeded());
    EXPECT_EQ(parser.Framing(), BodyFraming::ContentLength);
    EXPECT_EQ(parser.ContentLength(), 1000u);

    DownloadAnswerParser redirect;
    // Neither a length nor a coding is given, so the parser is still in Body, waiting for the
    // close; the status can be read all the same.
    redirect.Feed("HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\n\r\n", ignore);
    EXPECT_EQ(redirect.Status(), 301);
    EXPECT_FALSE(redirect.Succeeded());
}

TEST(DownloadAnswerParser, StopsWhereTheSinkRefuses) {
    DownloadAnswerParser parser;
    std::string body;
    // Accepts the first run and refuses the next, with body itself serving as the memory of
    // whether one has come.
    const DownloadAnswerParser::BodySink firstOnly = [&](std::string_view bytes) {
        if (!body.empty()) return false;
        body.append(bytes);
        return true;
    };
    // This piece ends right after the first chunk's line end, so "abc" is delivered as one run and
    // the parser waits for the next size line.
    EXPECT_TRUE(parser.Feed(Chunked("3\r\nabc\r\n"), firstOnly));
    // The refusal of "def" must end the call before the zero chunk behind it is read; otherwise
    // the answer would become Complete with a chunk lost.
    EXPECT_FALSE(parser.Feed("3\r\ndef\r\n0\r\n\r\n", firstOnly));
    EXPECT_EQ(body, "abc");
    // The three refused bytes are not counted, so the total still equals what the sink kept.
    EXPECT_EQ(parser.BodyBytes(), 3u);
    EXPECT_NE(parser.state(), State::Complete);
}

}  // namespace
}  // namespace zqc
