#pragma once
// Test helpers for the preferences file: the fixture files beside this header
// and a copy of one in a temporary directory.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/tests/file_temp_dir.h"

namespace zqc::test {

/// The path of a file of core/tests/fixtures/.
inline std::string FixturePath(std::string_view name) {
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

/// The bytes of a fixture file.
inline std::string FixtureBytes(std::string_view name) {
    const std::string bytes = ReadBytes(FixturePath(name));
    if (bytes.empty()) throw std::runtime_error("missing fixture " + std::string(name));
    return bytes;
}

}  // namespace zqc::test
