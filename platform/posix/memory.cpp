#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace zqc::platform {

void PreferLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the block: the advice applies to whole
    // mappings' pages, and the memory around the block is not ours to change.
    constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (begin + size) & ~(Large - 1);
    if (data == nullptr || last <= first) return;
    // A refusal (no transparent large pages here) leaves the ordinary pages.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace zqc::platform
