#include "ui/common/requester_title.h"

namespace zqc {

// Windows titles the requester itself, in the system's language.
std::string OpenRequesterTitle(const std::string& asked) { return asked; }

}  // namespace zqc
