// X11 has no clipboard apart from a window that owns it: the toolkit's
// clipboard carries the text here.

#include "platform/clipboard.h"

namespace zqc::platform {

bool HasTextClipboard() { return false; }

bool PutTextOnClipboard(std::string_view /*text*/) { return false; }

}  // namespace zqc::platform
