#pragma once
// Conversions between the program's 8-bit text and the UTF-16 of the wide
// Win32 API. Internal to the Windows platform layer.

#include <string>
#include <string_view>

namespace zqc::platform::win32 {

/// The Windows-1252 code page of every path and text in the program.
inline constexpr unsigned kCodePage1252 = 1252;

/// Converts text from codePage to UTF-16 into wide. False, with wide empty,
/// when text holds a zero byte (a wide string would end there and name
/// something else) or, for UTF-8, is not valid in it.
bool Widen(unsigned codePage, std::string_view text, std::wstring& wide);

/// Converts wide to Windows-1252 into text. False when a character has no
/// Windows-1252 form (a path so narrowed would name another file).
bool NarrowTo1252(std::wstring_view wide, std::string& text);

}  // namespace zqc::platform::win32
