/*
 * Splits an HTTP answer that arrives in arbitrary pieces into status, framing and body, and passes
 * the body to a sink without storing it. Feed sends bytes to FeedHead until the empty line is in;
 * ParseHead then picks the framing, and FeedBody takes over with whatever followed the header.
 * state_ directs the flow, while headScanned_, left_ and the chunk fields keep the position
 * between calls, so a piece may end at any byte. The caller must report the close through
 * EndOfInput, since a body without a length can finish no other way. A false result means that the
 * sink refused; bad input returns true and leaves state_ at Broken.
 */
#include "fetch/download_answer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/text.h"

namespace zqc {

namespace {

constexpr std::uint64_t MaxUint64 = std::numeric_limits<std::uint64_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The end of the header: the index just after the empty line that closes it
// (CR LF or a bare LF), or npos. scanned: where the next search may start.
std::size_t FindHeadEnd(std::string_view head, std::size_t& scanned) {
    // Resuming at scanned keeps small pieces from rescanning the whole header. In "HTTP/1.1 200
    // OK\r\n\r\n" the first LF is at 16, CR LF follows, and the result is 19.
    for (std::size_t i = scanned; i < head.size(); ++i) {
        if (head[i] != '\n') continue;
        // The LF may be the first half of the closing pair, so scanned stays on it and the next
        // call looks at it again.
        if (i + 1 >= head.size()) {
            scanned = i;
            return std::string_view::npos;
        }
        if (head[i + 1] == '\n') return i + 2;
        if (head[i + 1] == '\r') {
            if (i + 2 >= head.size()) {
                scanned = i;
                return std::string_view::npos;
            }
            if (head[i + 2] == '\n') return i + 3;
        }
    }
    scanned = head.size();
    return std::string_view::npos;
}

// "HTTP/" digit "." digit, a blank, three digits, then the end or a blank.
std::optional<int> ParseStatusLine(std::string_view line) {
    // The length test comes first: it makes the fixed indexes up to 11 valid, as "HTTP/1.1 200" is
    // exactly 12 characters.
    if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || !IsDigit(line[5]) || line[6] != '.' ||
        !IsDigit(line[7]) || line[8] != ' ' || !IsDigit(line[9]) || !IsDigit(line[10]) || !IsDigit(line[11])) {
        return std::nullopt;
    }
    if (line.size() > 12 && line[12] != ' ') return std::nullopt;
    const int status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (status < 100 || status > 599) return std::nullopt;
    return status;
}

// A Content-Length value: digits, or a list of equal ones (a proxy may have
// joined repeated lines); nullopt when it is anything else.
std::optional<std::uint64_t> ParseContentLength(std::string_view value) {
    std::optional<std::uint64_t> length;
    std::size_t start = 0;
    // The <= lets an empty value or a trailing comma yield one empty item, which is rejected. The
    // last item sets start to size + 1, which ends the loop.
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view item = TrimBlanksAndTabs(value.substr(start, comma - start));
        if (item.empty()) return std::nullopt;
        std::uint64_t number = 0;
        for (const char c : item) {
            if (!IsDigit(c)) return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, because unsigned overflow would wrap silently. For
            // 18446744073709551616 the last digit is 6, the bound is 1844674407370955160 and
            // number is 1844674407370955161, so it is refused; with a last digit of 5 it would
            // just fit.
            if (number > (MaxUint64 - digit) / 10) return std::nullopt;
            number = number * 10 + digit;
        }
        if (length && *length != number) return std::nullopt;
        length = number;
        start = comma + 1;
    }
    return length;
}

// The last transfer coding of a Transfer-Encoding list, in lower case.
std::string LastCoding(std::string_view value) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view item = TrimBlanksAndTabs(value.substr(start, comma - start));
        // Empty list items are passed over, so "chunked, " still ends in chunked.
        if (!item.empty()) last = item;
        start = comma + 1;
    }
    // Parameters are cut off before the comparison: "gzip, Chunked;a=b" gives "chunked". When
    // there is no semicolon, find returns npos and substr keeps the whole item.
    return ToLowerAscii(TrimBlanksAndTabs(last.substr(0, last.find(';'))));
}

}  // namespace

bool DownloadAnswerParser::Feed(std::string_view bytes, const BodySink& sink) {
    if (bytes.empty()) return true;
    anyInput_ = true;
    if (state_ == State::Head) return FeedHead(bytes, sink);
    return FeedBody(bytes, sink);
}

// Complete and Broken stay as they are. A ContentLength or Chunked body still in state Body has
// bytes or its trailer outstanding, hence Cut.
void DownloadAnswerParser::EndOfInput() {
    if (state_ == State::Head) {
        state_ = State::Broken;
    } else if (state_ == State::Body) {
        state_ = framing_ == BodyFraming::UntilClose ? State::Complete : State::Cut;
    }
}

// Collects the header in head_ until its end is found, then hands the surplus to FeedBody. The
// loop runs again for each interim answer, since one piece can hold several answers.
bool DownloadAnswerParser::FeedHead(std::string_view bytes, const BodySink& sink) {
    while (state_ == State::Head) {
        // head_ never grows past MaxHeadBytes, so the subtraction cannot wrap. What does not fit
        // stays in bytes and is body data if the header ends within the limit.
        const std::size_t taken = std::min(MaxHeadBytes - head_.size(), bytes.size());
        head_.append(bytes.data(), taken);
        bytes.remove_prefix(taken);
        // Anything but an HTTP answer is seen at its first bytes, not after 64 KiB.
        const std::size_t prefix = std::min<std::size_t>(head_.size(), 5);
        if (head_.compare(0, prefix, "HTTP/", prefix) != 0) {
            state_ = State::Broken;
            return true;
        }
        const std::size_t end = FindHeadEnd(head_, headScanned_);
        if (end == std::string_view::npos) {
            if (head_.size() >= MaxHeadBytes) state_ = State::Broken;
            return true;
        }
        if (!ParseHead(std::string_view(head_).substr(0, end))) {
            // ParseHead stores the status before it checks the fields, so a bad field would
            // otherwise leave a value such as 200 visible through Status().
            status_ = 0;
            state_ = State::Broken;
            return true;
        }
        // Copied out before head_ is cleared, because it holds the first bytes after the header.
        std::string rest = head_.substr(end);
        head_.clear();
        headScanned_ = 0;
        // 101 is excluded because it ends HTTP on the connection; it is taken as the final answer,
        // without a body.
        if (status_ / 100 == 1 && status_ != 101) {
            // An interim answer: the final one follows on the same connection.
            head_ = std::move(rest);
            continue;
        }
        // Must precede the FeedBody calls, which ignore bytes in any other state. A zero
        // Content-Length is completed here, since FeedBody returns on empty input before it looks
        // at left_.
        state_ = State::Body;
        if (framing_ == BodyFraming::None ||
            (framing_ == BodyFraming::ContentLength && contentLength_ == 0)) {
            state_ = State::Complete;
        }
        // Chunked coding needs 0 here: the first size digit is added to left_ * 16.
        left_ = framing_ == BodyFraming::ContentLength ? contentLength_ : 0;
        // rest came before bytes on the wire, so it goes first; the && stops after a refusal.
        return FeedBody(rest, sink) && FeedBody(bytes, sink);
    }
    return true;
}

// Reads the lines into fields first and interprets them afterwards, because a folded line can
// still extend a value. Sets status_, framing_ and, for that framing, contentLength_; false means
// the header is unusable.
bool DownloadAnswerParser::ParseHead(std::string_view head) {
    // Names are views into head, valid for this call. Values are owned strings, as folding appends
    // to them.
    std::vector<std::pair<std::string_view, std::string>> fields;
    bool first = true;
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t newline = head.find('\n', start);
        if (newline == std::string_view::npos) newline = head.size();
        std::string_view line = head.substr(start, newline - start);
        start = newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            const auto status = ParseStatusLine(line);
            if (!status) return false;
            status_ = *status;
            first = false;
            continue;
        }
        if (line.empty()) break;  // the empty line that ends the header
        if (line.front() == ' ' || line.front() == '\t') {
            // A folded line continues the value of the field before it.
            if (fields.empty()) return false;
            fields.back().second += ' ';
            fields.back().second += TrimBlanksAndTabs(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        const std::string_view name = line.substr(0, colon);
        if (name.find_first_of(" \t") != std::string_view::npos) return false;
        fields.emplace_back(name, std::string(TrimBlanksAndTabs(line.substr(colon + 1))));
    }

    std::optional<std::uint64_t> length;
    bool transferCoded = false;
    std::string lastCoding;
    for (const auto& [name, value] : fields) {
        if (EqualsIgnoreAsciiCase(name, "Content-Length")) {
            const auto parsed = ParseContentLength(value);
            // Two different lengths leave no way to know where the body ends.
            if (!parsed || (length && *length != *parsed)) return false;
            length = parsed;
        } else if (EqualsIgnoreAsciiCase(name, "Transfer-Encoding")) {
            transferCoded = true;
            const std::string coding = LastCoding(value);
            // With several Transfer-Encoding lines the last one that names a coding decides, as if
            // they were one joined list.
            if (!coding.empty()) lastCoding = coding;
        }
    }

    // The order is the precedence: a status without a body beats both fields, and a transfer
    // coding beats a length. A 204 with "Content-Length: 4" therefore has no body, and the four
    // bytes after it are ignored.
    if (status_ / 100 == 1 || status_ == 204 || status_ == 304) {
        framing_ = BodyFraming::None;
    } else if (transferCoded) {
        // A coding other than chunked at the end can only be delimited by the close.
        framing_ = lastCoding == "chunked" ? BodyFraming::Chunked : BodyFraming::UntilClose;
    } else if (length) {
        framing_ = BodyFraming::ContentLength;
        contentLength_ = *length;
    } else {
        framing_ = BodyFraming::UntilClose;
    }
    return true;
}

// Empty runs do not reach the sink, and bytes are counted after it accepts them, so bodyBytes_
// excludes a refused run.
bool DownloadAnswerParser::Deliver(std::string_view bytes, const BodySink& sink) {
    if (bytes.empty()) return true;
    if (!sink(bytes)) return false;
    bodyBytes_ += bytes.size();
    return true;
}

bool DownloadAnswerParser::FeedBody(std::string_view bytes, const BodySink& sink) {
    if (state_ != State::Body || bytes.empty()) return true;
    switch (framing_) {
        case BodyFraming::None:
            return true;
        case BodyFraming::ContentLength: {
            // The minimum is taken in 64 bits before narrowing, so a huge left_ is not truncated
            // where size_t is smaller. With left_ 2 and "hello", "he" is delivered and the rest
            // dropped.
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size()));
            if (!Deliver(bytes.substr(0, count), sink)) return false;
            left_ -= count;
            if (left_ == 0) state_ = State::Complete;
            return true;
        }
        case BodyFraming::UntilClose:
            return Deliver(bytes, sink);
        case BodyFraming::Chunked:
            return FeedChunked(bytes, sink);
    }
    return true;
}

// A state machine over chunkStep_. "5;x\r\nhello\r\n0\r\n\r\n" goes Size, SizeRest, Extension,
// Data, DataEnd, Size, SizeRest and Trailer, where the empty line completes it. Some steps change
// without advancing i, so that the next step examines the same byte.
bool DownloadAnswerParser::FeedChunked(std::string_view bytes, const BodySink& sink) {
    std::size_t i = 0;
    // Ends a chunk-size line: the chunk's data, or the trailer after the last chunk.
    const auto endSizeLine = [this] {
        // Both are reset for the next size line, which gets a fresh limit and must bring a digit
        // of its own.
        chunkLineBytes_ = 0;
        chunkDigits_ = false;
        chunkStep_ = left_ == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    };
    while (i < bytes.size() && state_ == State::Body) {
        const char c = bytes[i];
        switch (chunkStep_) {
            case ChunkStep::Size: {
                const int digit = HexValue(c);
                if (digit < 0) {
                    if (!chunkDigits_) {
                        state_ = State::Broken;
                        break;
                    }
                    chunkStep_ = ChunkStep::SizeRest;
                    break;
                }
                // Above MaxUint64 >> 4 another digit would push bits out: "1" and fifteen zeros
                // make 2^60, so a seventeenth digit is refused. Leading zeros do not raise left_,
                // so the byte count bounds those.
                if (left_ > (MaxUint64 >> 4) || ++chunkLineBytes_ > MaxChunkLineBytes) {
                    state_ = State::Broken;
                    break;
                }
                left_ = left_ * 16 + static_cast<std::uint64_t>(digit);
                chunkDigits_ = true;
                ++i;
                break;
            }
            // No digit is accepted once the number has ended, so "5 5" is Broken rather than 55.
            case ChunkStep::SizeRest:
                if (++chunkLineBytes_ > MaxChunkLineBytes) {
                    state_ = State::Broken;
                } else if (c == ' ' || c == '\t' || c == '\r') {
                    ++i;
                } else if (c == ';') {
                    chunkStep_ = ChunkStep::Extension;
                    ++i;
                } else if (c == '\n') {
                    ++i;
                    endSizeLine();
                } else {
                    state_ = State::Broken;
                }
                break;
            case ChunkStep::Extension: {
                // Extensions carry nothing this client uses: skipped to the line's end.
                const void* found = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
                const std::size_t end =
                    found == nullptr ? bytes.size() : static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
                // The count carries over between pieces and is checked before the line end is
                // used, so a long extension fails however it is split.
                chunkLineBytes_ += end - i;
                if (chunkLineBytes_ > MaxChunkLineBytes) {
                    state_ = State::Broken;
                } else if (found == nullptr) {
                    i = bytes.size();
                } else {
                    i = end + 1;
                    endSizeLine();
                }
                break;
            }
            case ChunkStep::Data: {
                // left_ is above zero here, because endSizeLine sends a zero size to Trailer.
                const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, bytes.size() - i));
                if (!Deliver(bytes.substr(i, count), sink)) return false;
                i += count;
                left_ -= count;
                if (left_ == 0) chunkStep_ = ChunkStep::DataEnd;
                break;
            }
            // dataEndCr_ remembers a CR that ended the previous piece; a second CR is Broken.
            case ChunkStep::DataEnd:
                // The line end after a chunk's data: CR LF, or a bare LF.
                if (c == '\r' && !dataEndCr_) {
                    dataEndCr_ = true;
                    ++i;
                } else if (c == '\n') {
                    dataEndCr_ = false;
                    chunkStep_ = ChunkStep::Size;
                    ++i;
                } else {
                    state_ = State::Broken;
                }
                break;
            case ChunkStep::Trailer:
                ++i;
                // Line ends count too, which bounds a trailer made of many short lines.
                if (++trailerBytes_ > MaxHeadBytes) {
                    state_ = State::Broken;
                } else if (c == '\n') {
                    // An LF with nothing but CR before it on its line is the empty line that ends
                    // the answer. Without trailer fields, that is the first line after the zero
                    // chunk.
                    if (trailerLineBytes_ == 0) state_ = State::Complete;
                    trailerLineBytes_ = 0;
                } else if (c != '\r') {
                    ++trailerLineBytes_;
                }
                break;
        }
    }
    return true;
}

}  // namespace zqc
