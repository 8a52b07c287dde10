/*
 * An empty body suffices, because POSIX streams do not translate line ends.
 */
#include "platform/standard_output.h"

namespace zqc::platform {

void SetStandardOutputBinary() {}

}  // namespace zqc::platform
