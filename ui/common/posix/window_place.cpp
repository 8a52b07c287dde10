#include "ui/common/window_place.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace zqc {

wxPoint OuterCorner(const wxWindow& window) {
    // wx's own position under a window manager is computed from frame sizes
    // that it caches per kind of decoration; until the manager has told it
    // those of a window's kind, it gives the inner area's corner instead. The
    // frame as the X server has it does not depend on that.
    GtkWidget* widget = window.GetHandle();
    GdkWindow* surface = widget != nullptr && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (surface == nullptr) return window.GetPosition();
    GdkRectangle frame{0, 0, 0, 0};
    gdk_window_get_frame_extents(surface, &frame);
    // Just mapped, before the server has placed it, GDK knows no frame yet
    // (it answers a 1 x 1 rectangle at 0, 0); the place asked for stands.
    if (frame.width <= 1 && frame.height <= 1) return window.GetPosition();
    return wxPoint(frame.x, frame.y);
}

}  // namespace zqc
