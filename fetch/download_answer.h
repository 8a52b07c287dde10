#pragma once
// The answer to a download, read as it arrives: status line, header, then the
// body as its framing delimits it (Content-Length, chunked coding, or the end
// of the connection). Works on bytes alone, so it can be tried on canned ones.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zqc {

/// How the body of an answer is delimited.
enum class BodyFraming {
    None,           ///< no body (1xx, 204, 304)
    ContentLength,  ///< exactly ContentLength() bytes
    Chunked,        ///< chunked transfer coding, up to its last chunk and trailer
    UntilClose,     ///< everything up to the end of the connection
};

class DownloadAnswerParser {
public:
    enum class State {
        Head,      ///< the status line and header are still coming
        Body,      ///< the header is in; the body is coming
        Complete,  ///< the whole answer is in; later bytes are ignored
        Cut,       ///< the input ended before the body was whole
        Broken,    ///< not an HTTP answer, or its header or framing is broken
    };

    /// Takes each run of body bytes, in order; false stops the parse.
    using BodySink = std::function<bool(std::string_view)>;

    /// The most a header (status line included) or a chunked trailer may hold.
    static constexpr std::size_t MaxHeadBytes = 64 * 1024;
    /// The most a chunk-size line (extensions included) may hold.
    static constexpr std::size_t MaxChunkLineBytes = 4096;

    /// Takes the next bytes of the answer and hands the body bytes among them
    /// to sink. False when sink refused bytes; the parse then goes no further.
    bool Feed(std::string_view bytes, const BodySink& sink);

    /// The input has ended (the server closed the connection): a body that
    /// runs to the close is then Complete; an unfinished body is Cut and an
    /// unfinished header Broken.
    void EndOfInput();

    State state() const { return state_; }
    /// Whether any byte of the answer has come.
    bool AnyInput() const { return anyInput_; }
    /// The final answer's status code (after any 1xx answer); 0 until its status line is in.
    int Status() const { return state_ == State::Head ? 0 : status_; }
    /// A final answer with a 2xx status.
    bool Succeeded() const { return state_ != State::Head && state_ != State::Broken && status_ / 100 == 2; }
    /// Meaningful once the header is in.
    BodyFraming Framing() const { return framing_; }
    /// The announced body length when Framing() is ContentLength.
    std::uint64_t ContentLength() const { return contentLength_; }
    /// Body bytes handed to the sink so far.
    std::uint64_t BodyBytes() const { return bodyBytes_; }

private:
    enum class ChunkStep { Size, SizeRest, Extension, Data, DataEnd, Trailer };

    bool FeedHead(std::string_view bytes, const BodySink& sink);
    bool FeedBody(std::string_view bytes, const BodySink& sink);
    bool FeedChunked(std::string_view bytes, const BodySink& sink);
    bool ParseHead(std::string_view head);
    bool Deliver(std::string_view bytes, const BodySink& sink);

    State state_ = State::Head;
    bool anyInput_ = false;
    std::string head_;
    std::size_t headScanned_ = 0;
    int status_ = 0;
    BodyFraming framing_ = BodyFraming::UntilClose;
    std::uint64_t contentLength_ = 0;
    std::uint64_t left_ = 0;  // of the Content-Length, or of the current chunk
    std::uint64_t bodyBytes_ = 0;

    ChunkStep chunkStep_ = ChunkStep::Size;
    bool chunkDigits_ = false;
    bool dataEndCr_ = false;
    std::size_t chunkLineBytes_ = 0;
    std::size_t trailerBytes_ = 0;
    std::size_t trailerLineBytes_ = 0;
};

}  // namespace zqc
