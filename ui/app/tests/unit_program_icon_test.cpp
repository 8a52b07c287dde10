/*
 * Checks that each embedded icon is a PNG whose header states the size it is listed under, and
 * that the sizes come in ascending order.
 */
#include "ui/app/program_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zqc {
namespace {

// The bytes 00 00 01 00 give 256. The caller must make sure that four bytes follow from the given
// position.
std::uint32_t BigEndian(std::span<const unsigned char> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

TEST(ProgramIconPngs, HoldsEverySizeAsASquarePngOfThatSize) {
    std::vector<int> sizes;
    for (const ProgramIconPng& picture : ProgramIconPngs()) {
        SCOPED_TRACE(picture.size);
        sizes.push_back(picture.size);
        // Fatal, as the reads below reach up to byte 23.
        ASSERT_GT(picture.png.size(), 24u);
        const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), picture.png.begin()));
        // The IHDR chunk follows the signature: width, then height.
        EXPECT_EQ(BigEndian(picture.png, 16), static_cast<std::uint32_t>(picture.size));
        EXPECT_EQ(BigEndian(picture.png, 20), static_cast<std::uint32_t>(picture.size));
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
}  // namespace zqc
