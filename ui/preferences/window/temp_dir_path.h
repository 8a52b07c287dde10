#pragma once
// The download directory as the directory requester takes and gives it.

#include <string>
#include <string_view>

namespace zqc {

/// Where the requester starts: directory without one trailing separator (any
/// character of separators), except for a root ("/", "\", "C:\", "C:/"), which
/// keeps it.
std::string RequesterStartDirectory(std::string_view directory, std::string_view separators);

/// The chosen directory ending with a separator: separator is appended unless
/// it already ends with one of separators.
std::string WithTrailingSeparator(std::string_view directory, char separator, std::string_view separators);

}  // namespace zqc
