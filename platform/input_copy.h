#pragma once
// The loop that copies what an InputFile holds, shared by the systems'
// implementations.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/input_file.h"

namespace zqc::platform {

/// Hands what from holds from where it stands to its end to write, a piece at
/// a time; false when a read fails or write says false.
template <typename Write>
bool CopyRest(InputFile& from, Write&& write) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const std::ptrdiff_t got = from.Read(buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0 || !write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return false;
    }
}

}  // namespace zqc::platform
