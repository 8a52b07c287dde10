// Any bytes as the answer to a download: the reader must frame the same body
// however the bytes are split into pieces, never hand out more than came, and
// keep its framing promises.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fetch/download_answer.h"

namespace {

using zqc::BodyFraming;
using zqc::DownloadAnswerParser;
using State = DownloadAnswerParser::State;

// Aborts so that the fuzzer keeps the input as a crash, and unlike assert it still works when
// NDEBUG is defined.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// What one parse leaves behind, held by value so that it can be compared after its parser is gone.
struct Run {
    State state;
    int status;
    BodyFraming framing;
    std::string body;
};

// Feeds answer in pieces whose sizes follow steps (cycled), then the close.
Run Parse(std::string_view answer, std::string_view steps, bool closed) {
    DownloadAnswerParser parser;
    std::string body;
    const DownloadAnswerParser::BodySink sink = [&](std::string_view bytes) {
        Require(!bytes.empty(), "no empty body piece");
        body.append(bytes);
        return true;
    };
    std::size_t k = 0;
    while (!answer.empty()) {
        // A step byte b gives a piece of b + 1 bytes, from 1 to 256, so each round advances.
        // Without the cast a signed 0xFF would give 1 - 1 = 0 and the loop would not end. No steps
        // means one single piece.
        const std::size_t step = steps.empty() ? answer.size() : 1 + static_cast<unsigned char>(steps[k++ % steps.size()]);
        const std::string_view piece = answer.substr(0, step);
        // The last piece can be shorter than step, so the prefix removed is the piece's own size;
        // removing more than remains is undefined.
        answer.remove_prefix(piece.size());
        Require(parser.Feed(piece, sink), "an accepting sink never stops the parse");
    }
    if (closed) parser.EndOfInput();
    Require(parser.BodyBytes() == body.size(), "body count");
    if (parser.state() != State::Head && parser.state() != State::Broken) {
        Require(parser.Status() >= 100 && parser.Status() <= 599, "status range");
        Require(parser.Succeeded() == (parser.Status() / 100 == 2), "success is 2xx");
    } else {
        // A Broken parse may have failed before or after reading its header, so it is exempt from
        // both checks here.
        Require(parser.Status() == 0 || parser.state() == State::Broken, "no status before the header");
        Require(body.empty() || parser.state() == State::Broken, "no body before the header");
    }
    if (parser.state() == State::Complete && parser.Framing() == BodyFraming::ContentLength) {
        Require(body.size() == parser.ContentLength(), "a complete body has its announced length");
    }
    // Unlike the check above, this bound holds in any state, also for a body still arriving or a
    // Broken parse.
    if (parser.Framing() == BodyFraming::ContentLength) {
        Require(body.size() <= parser.ContentLength(), "never more than announced");
    }
    if (parser.state() != State::Head && parser.Framing() == BodyFraming::None) {
        Require(body.empty(), "no body where none is allowed");
    }
    if (closed) {
        Require(parser.state() != State::Head && parser.state() != State::Body, "the close decides");
        if (parser.Framing() == BodyFraming::UntilClose && parser.state() != State::Broken) {
            Require(parser.state() == State::Complete, "a body to the close is whole at the close");
        }
    }
    return {parser.state(), parser.Status(), parser.Framing(), body};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte: whether the server closes, and how many of the next
    // bytes give the sizes of the pieces.
    if (size < 1) return 0;
    const bool closed = (data[0] & 0x80) != 0;
    // The low four bits ask for up to 15 step bytes, capped by what is left. With data[0] = 0x83
    // and size 3, the server closes, two bytes become steps and the answer is empty.
    const std::size_t stepCount = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    const std::string_view steps(reinterpret_cast<const char*>(data) + 1, stepCount);
    const std::string_view answer(reinterpret_cast<const char*>(data) + 1 + stepCount, size - 1 - stepCount);

    const Run whole = Parse(answer, {}, closed);
    const Run pieces = Parse(answer, steps, closed);
    // A step byte of zero means pieces of 1 + 0 = 1 byte. The explicit length matters: built from
    // "\0" alone, the view would be empty and Parse would feed the answer whole.
    const Run bytes = Parse(answer, std::string_view("\0", 1), closed);
    for (const Run* other : {&pieces, &bytes}) {
        Require(other->state == whole.state, "same state whatever the pieces");
        Require(other->status == whole.status, "same status whatever the pieces");
        Require(other->body == whole.body, "same body whatever the pieces");
        if (whole.state != State::Head) Require(other->framing == whole.framing, "same framing");
    }
    Require(whole.body.size() <= answer.size(), "never more body than input");
    return 0;
}
