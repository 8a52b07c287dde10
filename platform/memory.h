#pragma once
// Hints to the system about how a large block of memory is used.

#include <cstddef>

namespace zqc::platform {

/// Asks the system to back the whole 2 MiB pages within [data, data + size)
/// with large pages, so that filling a buffer of tens of megabytes takes a few
/// page faults rather than thousands. Only a hint: it changes no content and
/// does nothing where the system has no such pages.
void PreferLargePages(void* data, std::size_t size);

}  // namespace zqc::platform
