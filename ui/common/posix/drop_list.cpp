// The GTK drop-down list. GTK keeps its focus in a button inside the combo
// box, of which the toolkit hears nothing: the button's focus changes are
// reported as the list's own. GTK's own open list covers the box and is as
// high as all its rows allow on the screen; this one opens below the box, as
// wide as the box and no higher than it is told, as a Windows list does.

#include "ui/common/drop_list.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>

namespace zqc {

namespace {

class DropList final : public wxChoice {
public:
    DropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight) {
        Create(parent, id, place, size, 0, nullptr);
        gtk_container_forall(GTK_CONTAINER(m_widget), &DropList::WatchFocus, this);
        // A wrapped list, one column wide, is the one GTK opens below its box.
        gtk_combo_box_set_wrap_width(GTK_COMBO_BOX(m_widget), 1);
        for (GList* menu = gtk_menu_get_for_attach_widget(m_widget); menu != nullptr; menu = menu->next) {
            if (listHeight > 0) LimitHeight(GTK_WIDGET(menu->data), listHeight);
            g_signal_connect(menu->data, "show", G_CALLBACK(&DropList::AlignWithBox), this);
        }
        g_signal_connect(m_widget, "notify::popup-shown", G_CALLBACK(&DropList::ReportPopup), this);
    }

protected:
    // A wrapped list rebuilds its whole menu on every row added or taken
    // away, which made a fill of n rows cost n menus; it is unwrapped while
    // its rows change and wrapped again after, which builds the menu once.
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override {
        Unwrapped unwrapped(m_widget);
        return wxChoice::DoInsertItems(items, pos, clientData, type);
    }
    void DoClear() override {
        Unwrapped unwrapped(m_widget);
        wxChoice::DoClear();
    }

private:
    class Unwrapped {
    public:
        explicit Unwrapped(GtkWidget* box) : box_(GTK_COMBO_BOX(box)) { gtk_combo_box_set_wrap_width(box_, 0); }
        ~Unwrapped() { gtk_combo_box_set_wrap_width(box_, 1); }
        Unwrapped(const Unwrapped&) = delete;
        Unwrapped& operator=(const Unwrapped&) = delete;

    private:
        GtkComboBox* box_;
    };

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

    // wxChoice reports neither the opening nor the closing of its list.
    static void ReportPopup(GObject* box, GParamSpec*, gpointer list) {
        gboolean shown = FALSE;
        g_object_get(box, "popup-shown", &shown, nullptr);
        auto* self = static_cast<DropList*>(list);
        wxCommandEvent event(shown ? wxEVT_COMBOBOX_DROPDOWN : wxEVT_COMBOBOX_CLOSEUP, self->GetId());
        event.SetEventObject(self);
        self->HandleWindowEvent(event);
    }

    // A menu's window is as high as all its rows (it is not resizable, so
    // its largest size is its natural one); once resizable, a largest size
    // holds it, and the menu scrolls its rows.
    static void LimitHeight(GtkWidget* menu, int height) {
        GtkWidget* window = gtk_widget_get_toplevel(menu);
        if (!GTK_IS_WINDOW(window)) return;
        gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
        GdkGeometry largest{};
        largest.max_width = G_MAXSHORT;
        largest.max_height = height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &largest, GDK_HINT_MAX_SIZE);
    }

    // The menu is shown before it is placed: it is placed against the text
    // inside the box, so it is moved out to the box's left and lower edges,
    // and made as wide as the box.
    static void AlignWithBox(GtkWidget* menu, gpointer list) {
        GtkWidget* box = static_cast<DropList*>(list)->m_widget;
        GtkWidget* text = gtk_bin_get_child(GTK_BIN(box));
        if (text == nullptr) return;
        GtkAllocation outer;
        GtkAllocation inner;
        gtk_widget_get_allocation(box, &outer);
        gtk_widget_get_allocation(text, &inner);
        gtk_widget_set_size_request(menu, outer.width, -1);
        g_object_set(menu, "rect-anchor-dx", outer.x - inner.x, "rect-anchor-dy",
                     outer.y + outer.height - (inner.y + inner.height), nullptr);
    }
};

}  // namespace

wxChoice* NewDropList(wxWindow* parent, int id, wxPoint place, wxSize size, int listHeight) {
    return new DropList(parent, id, place, size, listHeight);
}

}  // namespace zqc
