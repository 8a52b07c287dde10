#include "ui/app/parent_console.h"

namespace zqc {

void AttachParentConsole() {}

}  // namespace zqc
