#pragma once

namespace zqc {

/// Makes the standard output and error of a windowed program reach the
/// console it was started from, when there is one and they lead nowhere
/// else; does nothing where a program always has them (POSIX).
void AttachParentConsole();

}  // namespace zqc
