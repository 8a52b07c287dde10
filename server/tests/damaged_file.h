#pragma once
// Test helper: a database file damaged the way a failing disk damages one.

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/file_temp_dir.h"

namespace zqc::test {

/// Overwrites the file at path in place from the page at fraction of its size
/// to its end with bytes that are no page of a database.
inline void DamageFileTail(const std::string& path, double fraction) {
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 16384u) << path << " is too small to damage only in part";
    const std::size_t from = static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction) / 4096 * 4096;
    for (std::size_t i = from; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5A ^ (i * 7));
    WriteBytes(path, bytes);
}

}  // namespace zqc::test
