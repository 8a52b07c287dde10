// GTK underneath wxWidgets. The scroll bars' switch is the program's own
// GtkSettings, not the GTK_OVERLAY_SCROLLING variable, which the programs
// that zqc starts would inherit.

#include "ui/app/toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/iconbndl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace zqc {

namespace {

constexpr const char* OverlaySetting = "gtk-overlay-scrolling";
constexpr const char* AnimationSetting = "gtk-enable-animations";

bool animationsPaused = false;
guint animationsResume = 0;  // the pending resume, 0 when none

// The settings when they know the overlay switch (GTK 3.24.9 and later).
GtkSettings* SettingsWithOverlaySwitch() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(settings), OverlaySetting) == nullptr) return nullptr;
    return settings;
}

gboolean NoteDrawn(GtkWidget*, cairo_t*, gpointer drawn) {
    *static_cast<bool*>(drawn) = true;
    return FALSE;  // the window draws itself as usual
}

}  // namespace

void StartFontLoading() {
    // The toolkit's text measures go through this same font map (the GUI
    // thread's default); making it starts Pango's thread that reads the fonts.
    pango_cairo_font_map_get_default();
}

void ShowScrollBarsAlways() {
    if (GtkSettings* settings = SettingsWithOverlaySwitch()) {
        g_object_set(settings, OverlaySetting, FALSE, nullptr);
    }
}

void PauseAnimations() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr || animationsPaused || !AnimationsOn()) return;
    g_object_set(settings, AnimationSetting, FALSE, nullptr);
    animationsPaused = true;
}

void ResumeAnimationsAfter(std::chrono::milliseconds delay) {
    if (!animationsPaused) return;
    // The latest call sets the time.
    if (animationsResume != 0) g_source_remove(animationsResume);
    animationsResume = g_timeout_add(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count())),
                                     [](gpointer) -> gboolean {
                                         // Back to following the desktop, rather than a value of the program's.
                                         if (GtkSettings* settings = gtk_settings_get_default()) {
                                             gtk_settings_reset_property(settings, AnimationSetting);
                                         }
                                         animationsPaused = false;
                                         animationsResume = 0;
                                         return G_SOURCE_REMOVE;
                                     },
                                     nullptr);
}

bool AnimationsOn() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return false;
    gboolean on = FALSE;
    g_object_get(settings, AnimationSetting, &on, nullptr);
    return on != FALSE;
}

bool ScrollBarsAlwaysShown() {
    GtkSettings* settings = SettingsWithOverlaySwitch();
    if (settings == nullptr) return false;
    gboolean overlay = TRUE;
    g_object_get(settings, OverlaySetting, &overlay, nullptr);
    return overlay == FALSE;
}

void UseAsDefaultIcon(const wxIconBundle& bundle) {
    GList* pictures = nullptr;
    for (std::size_t k = 0; k < bundle.GetIconCount(); ++k) {
        const wxBitmap bitmap(bundle.GetIconByIndex(k));
        if (GdkPixbuf* pixbuf = bitmap.IsOk() ? bitmap.GetPixbuf() : nullptr) {
            pictures = g_list_append(pictures, pixbuf);
        }
    }
    // GTK takes its own references; the pixbufs stay the bitmaps'.
    if (pictures != nullptr) gtk_window_set_default_icon_list(pictures);
    g_list_free(pictures);
}

bool WaitUntilDrawn(wxTopLevelWindow& window, std::chrono::milliseconds limit,
                    const std::function<bool()>& stopEarly) {
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !window.IsShown()) return false;
    bool drawn = false;
    const gulong handler = g_signal_connect(widget, "draw", G_CALLBACK(NoteDrawn), &drawn);
    // The event loop does not run yet at start-up: a loop of the moment
    // serves. The UI category leaves the user's input queued for later.
    const wxEventLoopGuarantor loop;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto done = [&] { return drawn || (stopEarly && stopEarly()); };
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        gdk_display_flush(gtk_widget_get_display(widget));
        if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) active->YieldFor(wxEVT_CATEGORY_UI);
        if (!done()) wxMilliSleep(5);
    }
    g_signal_handler_disconnect(widget, handler);
    return drawn;
}

}  // namespace zqc
