#pragma once
// Small text helpers over 8-bit Windows-1252 strings, shared by every layer.

#include <cstdint>
#include <string>
#include <string_view>

namespace zqc {

/// The decimal number at the start of text: leading blanks and tabs skipped, an
/// optional sign, then digits up to the first other character; 0 when no digit
/// follows. Values beyond the 32-bit range saturate.
std::int32_t ParseLeadingInt32(std::string_view text);

/// c with A to Z turned into a to z (or the other way); other bytes unchanged.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// text with the ASCII letters A to Z (or a to z) turned to the other case;
/// other bytes, accented letters included, are unchanged.
std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

/// Byte comparison after A to Z are lowered: <0, 0 or >0. A prefix sorts first.
int CompareIgnoreAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

/// text without leading and trailing blanks and tabs.
std::string_view TrimBlanksAndTabs(std::string_view text);

/// Windows-1252 to UTF-8. The five bytes that code page leaves undefined map to
/// the C1 controls of the same value, so the conversion can be undone.
std::string Cp1252ToUtf8(std::string_view text);

/// UTF-8 to Windows-1252; a character the code page lacks, or a malformed
/// sequence, becomes "?". Undoes Cp1252ToUtf8 exactly.
std::string Utf8ToCp1252(std::string_view text);

/// ISO-8859-1 to UTF-8 (every byte is the code point of the same value).
std::string Latin1ToUtf8(std::string_view text);

/// UTF-8 to ISO-8859-1; a character above U+00FF, or a malformed sequence, becomes "?".
std::string Utf8ToLatin1(std::string_view text);

}  // namespace zqc
