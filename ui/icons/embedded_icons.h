#pragma once
// The program's fourteen pictures, carried inside the program as PNG bytes
// (32 bits per pixel with alpha), so that it needs no file at run time.

#include <cstddef>
#include <span>

namespace zqc {

enum class IconId {
    New,
    View,
    Edit,
    Delete,
    Copy,
    Download,
    Preferences,
    Reload,
    Pdf,
    Zip,
    Chm,
    Link,
    Code,
    Busy,
};

inline constexpr std::size_t IconCount = 14;

struct EmbeddedIcon {
    std::span<const unsigned char> png;  ///< empty when the picture is missing
    int width = 0;
    int height = 0;
};

/// The bytes and the size of one picture.
EmbeddedIcon EmbeddedIconData(IconId id);

}  // namespace zqc
