// A stand-in for the IDE's editor, for tests of the paste: one window with a
// multi-line text view that pastes on Ctrl+V like any GTK text control.
//
//   zqc_editor_stand_in TEXT_FILE
//
// Once its window is mapped it prints one line on stdout:
//   window <X id of the top-level> inner <X id of the text view's own window>
// Each change of the text is written to TEXT_FILE (UTF-8), through a temporary
// file and a rename so that a reader never sees half a text; once more on
// SIGTERM, then it exits.

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

struct StandIn {
    std::string textFile;
    GtkTextBuffer* buffer = nullptr;
    GtkTextView* view = nullptr;
    bool announced = false;
};

void SaveText(const StandIn& standIn) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(standIn.buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(standIn.buffer, &start, &end, TRUE);
    const std::string temporary = standIn.textFile + ".part";
    if (std::FILE* file = std::fopen(temporary.c_str(), "wb")) {
        std::fputs(text, file);
        if (std::fclose(file) == 0) {
            std::rename(temporary.c_str(), standIn.textFile.c_str());
        }
    }
    g_free(text);
}

void OnChanged(GtkTextBuffer*, gpointer data) { SaveText(*static_cast<StandIn*>(data)); }

gboolean OnMapped(GtkWidget* window, GdkEvent*, gpointer data) {
    auto& standIn = *static_cast<StandIn*>(data);
    if (!standIn.announced) {
        standIn.announced = true;
        GdkWindow* inner = gtk_text_view_get_window(standIn.view, GTK_TEXT_WINDOW_TEXT);
        std::printf("window %lu inner %lu\n", gdk_x11_window_get_xid(gtk_widget_get_window(window)),
                    inner != nullptr ? gdk_x11_window_get_xid(inner) : 0UL);
        std::fflush(stdout);
    }
    return FALSE;
}

void OnRealized(GtkWidget*, gpointer data) {
    // GTK 3 draws child windows on the client side; a real X window lets a
    // test name a window inside the top-level, as an IDE may publish its
    // editor control's own window.
    auto& standIn = *static_cast<StandIn*>(data);
    if (GdkWindow* inner = gtk_text_view_get_window(standIn.view, GTK_TEXT_WINDOW_TEXT)) {
        gdk_window_ensure_native(inner);
    }
}

gboolean OnTerminate(gpointer data) {
    SaveText(*static_cast<StandIn*>(data));
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT_FILE\n", argv[0]);
        return 2;
    }
    StandIn standIn;
    standIn.textFile = argv[1];

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Editor stand-in");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    GtkWidget* view = gtk_text_view_new();
    standIn.view = GTK_TEXT_VIEW(view);
    standIn.buffer = gtk_text_view_get_buffer(standIn.view);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_container_add(GTK_CONTAINER(window), scroll);

    SaveText(standIn);
    g_signal_connect(standIn.buffer, "changed", G_CALLBACK(OnChanged), &standIn);
    g_signal_connect_after(view, "realize", G_CALLBACK(OnRealized), &standIn);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), &standIn);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_unix_signal_add(SIGTERM, OnTerminate, &standIn);

    gtk_widget_grab_focus(view);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
