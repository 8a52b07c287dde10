// The GTK drop-down list. GTK keeps its focus in a button inside the combo
// box, of which the toolkit hears nothing: the button's focus changes are
// reported as the list's own. GTK places and sizes the open list itself.

#include "ui/editor/window/drop_list.h"

#include <gtk/gtk.h>

namespace zqc {

namespace {

class DropList final : public wxChoice {
public:
    DropList(wxWindow* parent, int id, wxPoint place, wxSize size) {
        Create(parent, id, place, size, 0, nullptr);
        gtk_container_forall(GTK_CONTAINER(m_widget), &DropList::WatchFocus, this);
    }

private:
    // The button sits inside a box inside the combo box.
    static void WatchFocus(GtkWidget* inner, gpointer list) {
        if (GTK_IS_CONTAINER(inner)) gtk_container_forall(GTK_CONTAINER(inner), &DropList::WatchFocus, list);
        if (!gtk_widget_get_can_focus(inner)) return;
        // The theme's padding would cut the text in a box 22 pixels high.
        static GtkCssProvider* const tight = [] {
            GtkCssProvider* provider = gtk_css_provider_new();
            gtk_css_provider_load_from_data(provider, "button { padding-top: 0; padding-bottom: 0; }", -1, nullptr);
            return provider;
        }();
        gtk_style_context_add_provider(gtk_widget_get_style_context(inner), GTK_STYLE_PROVIDER(tight),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_signal_connect_after(inner, "focus-in-event", G_CALLBACK(&DropList::FocusIn), list);
        g_signal_connect_after(inner, "focus-out-event", G_CALLBACK(&DropList::FocusOut), list);
    }
    static gboolean FocusIn(GtkWidget*, GdkEventFocus*, gpointer list) {
        return static_cast<DropList*>(list)->GTKHandleFocusIn();
    }
    static gboolean FocusOut(GtkWidget*, GdkEventFocus*, gpointer list) {
        return static_cast<DropList*>(list)->GTKHandleFocusOut();
    }
};

}  // namespace

wxChoice* NewDropList(wxWindow* parent, int id, wxPoint place, wxSize size, int /*listHeight*/) {
    return new DropList(parent, id, place, size);
}

}  // namespace zqc
