#pragma once
// The fuzzers' own reading of the list answer's body, written independently
// of the parser so that the two can be held against each other.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zqc::fuzz {

/// After the first empty line (LF LF or LF CR LF) when the answer starts with
/// "HTTP/"; the whole answer when it does not or when no line is empty.
inline std::string_view ExpectedListBody(std::string_view answer) {
    if (answer.substr(0, 5) != "HTTP/") return answer;
    const std::size_t lfLf = answer.find("\n\n");
    const std::size_t lfCrLf = answer.find("\n\r\n");
    const std::size_t end = std::min(lfLf, lfCrLf);
    if (end == std::string_view::npos) return answer;
    return answer.substr(end + (end == lfLf ? 2 : 3));
}

}  // namespace zqc::fuzz
