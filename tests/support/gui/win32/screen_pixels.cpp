// The screen's device context, copied through the toolkit's own one.

#include "tests/support/gui/screen_pixels.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

namespace zqc::test {

wxImage ScreenPixels(const wxRect& rect) {
    if (rect.IsEmpty()) return wxImage();
    wxBitmap copy(rect.width, rect.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(copy);
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y)) return wxImage();
    }
    return copy.ConvertToImage();
}

}  // namespace zqc::test
