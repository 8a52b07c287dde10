#pragma once
// The system's clipboard for plain 8-bit text, where the system has one that
// the toolkit's own clipboard would not fill byte for byte (Windows: CF_TEXT).

#include <string_view>

namespace zqc::platform {

/// True where PutTextOnClipboard serves (Windows); false where the GUI
/// toolkit's clipboard carries the text instead (X11, whose clipboard is
/// owned by a window of the toolkit).
bool HasTextClipboard();

/// Empties the clipboard, then leaves text on it as plain 8-bit text with its
/// bytes unchanged (Windows: CF_TEXT holding the Windows-1252 bytes and a
/// terminating zero, with a locale whose code page is 1252, so that Unicode
/// readers see the same letters). text should hold no zero byte: a reader
/// stops at the first one. False when the clipboard could not be had or took
/// no data, and always where HasTextClipboard() is false. GUI thread only.
bool PutTextOnClipboard(std::string_view text);

}  // namespace zqc::platform
