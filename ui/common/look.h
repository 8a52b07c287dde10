#pragma once
// Fonts and colours shared by every window.

#include <wx/colour.h>
#include <wx/font.h>

namespace zqc {

/// Labels, combo boxes and the reload button are this tall.
inline constexpr int ControlHeight = 22;

struct Rgb {
    unsigned char red, green, blue;
};

inline constexpr Rgb WindowRgb{255, 255, 255};
inline constexpr Rgb OSBoxRgb{248, 231, 182};
inline constexpr Rgb CategoryListRgb{253, 253, 183};
inline constexpr Rgb DetailsRgb{255, 255, 225};
inline constexpr Rgb BusyRgb{249, 237, 143};
inline constexpr Rgb LinkRgb{255, 140, 0};
inline constexpr Rgb LinkHoverRgb{255, 69, 0};

inline wxColour ToColour(Rgb rgb) { return wxColour(rgb.red, rgb.green, rgb.blue); }

/// The text of labels and of the details, on the backgrounds the windows fix:
/// what the default look gives it (GTK's Adwaita, Windows), whatever look the
/// desktop has, since a dark one would write light text on those light
/// backgrounds.
wxColour LabelTextColour();
/// The rows' text of a list whose background the window fixes.
wxColour ListTextColour();
/// Whether the toolkit draws a text gadget's sunken border (Windows); GTK
/// draws none around a label, and the window draws it one pixel outside.
bool LabelsDrawTheirBorder();
/// The text of an edit field whose background the window fixes: black, as
/// the default looks write it (GTK's Adwaita, Windows).
wxColour FieldTextColour();

/// Creates FontNormal (Arial 10 pt), FontTitle (11 pt bold) and FontLink
/// (11 pt). Where Arial is missing, its metric twin Liberation Sans serves.
/// Call once, after the toolkit has started.
void CreateFonts();

const wxFont& FontNormal();
const wxFont& FontTitle();
const wxFont& FontLink();

}  // namespace zqc
