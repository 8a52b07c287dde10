// GTK paints a window's background together with its children, so there is
// no erase flicker to avoid: no hook is installed, and the caller is told that
// nothing was done.

#include "ui/erase/smart_erase.h"

namespace zqc {

int InstallSmartErase(void* /*window*/, std::int32_t /*colour*/, std::int32_t /*level*/) { return 0; }

}  // namespace zqc
