#include "platform/memory.h"

namespace zqc::platform {

// Large pages on Windows need a privilege that ordinary users lack: the
// ordinary pages stay.
void PreferLargePages(void*, std::size_t) {}

}  // namespace zqc::platform
