/*
 * Decodes each embedded PNG into two bitmaps, one at its own size and one at the system's
 * small-icon size, held in two arrays indexed by IconId. DecodeIcons fills both; the accessors
 * only return references into them, so until it has run they give invalid bitmaps.
 */
#include "ui/common/icon_bitmaps.h"

#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include <array>

namespace zqc {
namespace {

std::array<wxBitmap, IconCount> icons;
std::array<wxBitmap, IconCount> smallIcons;

}  // namespace

void DecodeIcons() {
    // wxImage owns the handler it is given; the check keeps a repeated call from registering PNG
    // twice.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    int smallWidth = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    int smallHeight = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    // GetMetric gives -1 for a size the system does not know.
    if (smallWidth <= 0 || smallHeight <= 0) {
        smallWidth = smallHeight = 16;
    }
    for (std::size_t i = 0; i < IconCount; ++i) {
        const EmbeddedIcon data = EmbeddedIconData(static_cast<IconId>(i));
        icons[i] = wxBitmap();
        smallIcons[i] = wxBitmap();
        if (data.png.empty()) {
            continue;
        }
        wxMemoryInputStream stream(data.png.data(), data.png.size());
        wxImage image;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) {
            continue;
        }
        icons[i] = wxBitmap(image);
        if (image.GetWidth() != smallWidth || image.GetHeight() != smallHeight) {
            // Rescale works in place, so the full-size bitmap has to be taken before it.
            image.Rescale(smallWidth, smallHeight, wxIMAGE_QUALITY_HIGH);
        }
        smallIcons[i] = wxBitmap(image);
    }
}

const wxBitmap& IconBitmap(IconId id) { return icons[static_cast<std::size_t>(id)]; }

const wxBitmap& SmallIconBitmap(IconId id) { return smallIcons[static_cast<std::size_t>(id)]; }

}  // namespace zqc
