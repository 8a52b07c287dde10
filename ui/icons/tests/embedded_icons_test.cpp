// The embedded pictures: one for each IconId, each a whole, well-formed PNG
// file of 8-bit RGBA at the size its role needs, identical to the committed
// file it came from.

#include "ui/icons/embedded_icons.h"
#include "ui/icons/tests/expected_icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zqc {
namespace {

using test::expectedIcons;
using Expected = test::ExpectedIcon;

// Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more cannot land in
// an int's sign bit. Bytes 00 00 01 02 give 258. Nothing checks the range: the caller must have at
// + 4 <= bytes.size().
std::uint32_t ReadBigEndian(std::span<const unsigned char> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Works one bit at a time, lowest bit first, with the reflected polynomial. The all-ones start and
// the final inversion are both part of PNG's checksum; empty input gives 0.
std::uint32_t Crc32(std::span<const unsigned char> bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
    }
    return crc ^ 0xffffffffu;
}

// The type is a copy, but data is a view into the bytes given to ReadChunks, so a Chunk must not
// outlive them.
struct Chunk {
    std::string type;
    std::span<const unsigned char> data;
};

/// Splits a PNG file after its signature into chunks; fails the test on a
/// chunk that overruns the file or whose checksum is wrong.
std::vector<Chunk> ReadChunks(std::span<const unsigned char> png) {
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // A chunk takes at least 12 bytes: length, type and checksum, 4 each, around its data.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = ReadBigEndian(png, at);
        // The loop condition keeps this subtraction from going below zero; adding the untrusted
        // length to at instead could wrap where size_t has 32 bits.
        if (length > png.size() - at - 12) {
            ADD_FAILURE() << "chunk at " << at << " overruns the file";
            return chunks;
        }
        // The checksum covers the type and the data but not the length field, hence at + 4 and 4 +
        // length.
        const auto typeAndData = png.subspan(at + 4, 4 + length);
        const std::uint32_t stored = ReadBigEndian(png, at + 8 + length);
        Chunk chunk{std::string(typeAndData.begin(), typeAndData.begin() + 4), typeAndData.subspan(4)};
        EXPECT_EQ(Crc32(typeAndData), stored) << "checksum of chunk " << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    // A tail of 1 to 11 bytes ends the loop without being read, and shows up here as at < size.
    EXPECT_EQ(at, png.size()) << "bytes left after the last chunk";
    return chunks;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmbeddedIconTest : public ::testing::TestWithParam<Expected> {};

TEST_P(EmbeddedIconTest, IsAWholeRgbaPngOfItsSize) {
    const Expected& expected = GetParam();
    const EmbeddedIcon icon = EmbeddedIconData(expected.id);
    // The signature takes 8 bytes, IHDR 12 + 13 = 25 and an empty IEND 12. Stopping here also
    // keeps the signature comparison below from reading past a short picture.
    ASSERT_GT(icon.png.size(), 8u + 25u + 12u) << "missing or too short to hold a picture";
    EXPECT_EQ(icon.width, expected.size);
    EXPECT_EQ(icon.height, expected.size);

    constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), icon.png.begin())) << "no PNG signature";

    const std::vector<Chunk> chunks = ReadChunks(icon.png);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks.front().type, "IHDR");
    const auto header = chunks.front().data;
    // Fatal, because the checks below index the header up to byte 12.
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(ReadBigEndian(header, 0), static_cast<std::uint32_t>(expected.size)) << "width";
    EXPECT_EQ(ReadBigEndian(header, 4), static_cast<std::uint32_t>(expected.size)) << "height";
    EXPECT_EQ(header[8], 8) << "bit depth";
    EXPECT_EQ(header[9], 6) << "colour type (6: RGB with alpha)";
    EXPECT_EQ(header[12], 0) << "interlace";

    bool hasData = false;
    for (const Chunk& chunk : chunks) {
        hasData = hasData || chunk.type == "IDAT";
    }
    EXPECT_TRUE(hasData) << "no image data";
    EXPECT_EQ(chunks.back().type, "IEND");
}

TEST_P(EmbeddedIconTest, HoldsTheCommittedFile) {
    const Expected& expected = GetParam();
    const std::vector<unsigned char> file =
        ReadFile(std::string(ZQC_ICONS_PNG_DIR) + "/" + expected.name + ".png");
    ASSERT_FALSE(file.empty()) << expected.name << ".png cannot be read";
    const EmbeddedIcon icon = EmbeddedIconData(expected.id);
    // With both end iterators given, a difference in length compares unequal instead of reading
    // past the shorter range.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), icon.png.begin(), icon.png.end()))
        << "the embedded bytes differ from " << expected.name << ".png: rebuild";
}

// Google Test accepts only unique names of letters, digits and underscores here, which limits what
// the table's names may be.
std::string IconName(const ::testing::TestParamInfo<Expected>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryIcon, EmbeddedIconTest, ::testing::ValuesIn(expectedIcons), IconName);

TEST(EmbeddedIcons, EachIdHasAPictureOfItsOwn) {
    std::set<std::vector<unsigned char>> seen;
    for (const Expected& expected : expectedIcons) {
        const EmbeddedIcon icon = EmbeddedIconData(expected.id);
        // The set keeps copies of the bytes, and second is false when equal bytes are already in
        // it; two empty pictures would collide as well.
        EXPECT_TRUE(seen.emplace(icon.png.begin(), icon.png.end()).second)
            << expected.name << " has the same bytes as another picture";
    }
}

TEST(EmbeddedIcons, AnIdOutsideTheListHasNoPicture) {
    // Ids count from 0, so 14 is the first value past Busy, which is 13.
    const EmbeddedIcon icon = EmbeddedIconData(static_cast<IconId>(IconCount));
    EXPECT_TRUE(icon.png.empty());
    EXPECT_EQ(icon.width, 0);
    EXPECT_EQ(icon.height, 0);
}

}  // namespace
}  // namespace zqc
