// Reading the editor window's handle out of the text that the IDE publishes.

#include "platform/editor_paste.h"

#include <limits>

namespace zqc::platform {

std::uint64_t ParseEditorHandle(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    if (at == text.size()) {
        return 0;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') {
            // A handle followed by anything is not a handle: sending a paste to
            // a window guessed from a prefix could reach the wrong program.
            return 0;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace zqc::platform
