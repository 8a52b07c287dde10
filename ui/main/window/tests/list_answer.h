#pragma once
// List answers for window tests that load the list from a loopback server.

#include <string>

namespace zqc::test {

/// One record of a list answer: the 18 answer fields of a contribution made at
/// 1300000000 + stamp, with 0xAF between them and 0xA4 after.
std::string Piece(int stamp, const std::string& category, const std::string& file, const std::string& contributor);

/// A whole answer of three records: bob's a.zq (stamp 2), alice's b.zip (0)
/// and alice's c.txt (1).
std::string ListAnswer();

}  // namespace zqc::test
