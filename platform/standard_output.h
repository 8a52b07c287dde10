#pragma once
// Standard output for bytes that must arrive as they are.

namespace zqc::platform {

/// Puts standard output in binary mode, so that a file written to it keeps its
/// line ends (Windows would turn LF into CR LF); nothing to do on POSIX.
void SetStandardOutputBinary();

}  // namespace zqc::platform
