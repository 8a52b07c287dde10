// The embedded pictures as the toolkit decodes them: every one a bitmap of its
// own size with its transparency kept, and a small version at the system's
// small-icon size for the list rows.

#include "ui/common/icon_bitmaps.h"
#include "ui/icons/tests/expected_icons.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/settings.h>


namespace zqc {
namespace {

using test::expectedIcons;
using Expected = test::ExpectedIcon;

/// Expects at least one fully transparent pixel, in the top left corner
/// among others, and one fully opaque one: the background survived decoding.
void ExpectTransparentBackground(const wxImage& image, const char* name) {
    ASSERT_TRUE(image.HasAlpha()) << name << " lost its alpha channel";
    bool clear = false;
    bool opaque = false;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            clear = clear || image.GetAlpha(x, y) == 0;
            opaque = opaque || image.GetAlpha(x, y) == 255;
        }
    }
    EXPECT_TRUE(clear) << name << " has no transparent pixel";
    EXPECT_TRUE(opaque) << name << " has no opaque pixel";
    EXPECT_EQ(image.GetAlpha(0, 0), 0) << name << ": the top left corner should be background";
}

TEST(IconBitmaps, EveryPictureDecodesAtItsSizeWithItsTransparency) {
    DecodeIcons();
    int smallWidth = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    int smallHeight = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    if (smallWidth <= 0 || smallHeight <= 0) {
        smallWidth = smallHeight = 16;
    }
    for (const Expected& expected : expectedIcons) {
        SCOPED_TRACE(expected.name);
        const wxBitmap& bitmap = IconBitmap(expected.id);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), expected.size);
        EXPECT_EQ(bitmap.GetHeight(), expected.size);
        ExpectTransparentBackground(bitmap.ConvertToImage(), expected.name);

        const wxBitmap& small = SmallIconBitmap(expected.id);
        ASSERT_TRUE(small.IsOk());
        EXPECT_EQ(small.GetWidth(), smallWidth);
        EXPECT_EQ(small.GetHeight(), smallHeight);
        ExpectTransparentBackground(small.ConvertToImage(), expected.name);
    }
}

}  // namespace
}  // namespace zqc
