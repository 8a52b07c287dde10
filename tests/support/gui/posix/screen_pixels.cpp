// X11 through GDK: the toolkit's own screen device context cannot be read
// back under GTK 3.

#include "tests/support/gui/screen_pixels.h"

#include <gdk/gdk.h>

namespace zqc::test {

wxImage ScreenPixels(const wxRect& rect) {
    GdkDisplay* display = gdk_display_get_default();
    // An empty rect is answered here, before GDK is asked for a picture without any area.
    if (display == nullptr || rect.IsEmpty()) return wxImage();
    // Blocks until the X server has worked through the requests already sent; without it the copy
    // could show the screen before the latest drawing.
    gdk_display_sync(display);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (pixbuf == nullptr) return wxImage();
    wxImage image(rect.width, rect.height);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows may be padded, so the offset uses the stride: with 4 channels, pixel x = 2 starts 8
    // bytes into its row.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const guchar* pixel = pixels + y * stride + x * channels;
            image.SetRGB(x, y, pixel[0], pixel[1], pixel[2]);
        }
    }
    g_object_unref(pixbuf);
    return image;
}

}  // namespace zqc::test
