#include "ui/accessible/accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/window.h>

#include <utility>

#include "ui/accessible/posix/installed_accessible.h"

namespace zqc {

void SetAccessibleName(wxWindow& gadget, const wxString& name) {
    if (name.empty()) return;
    // A window of wx's own that scrolls takes the focus in its inner widget,
    // a multi-line field in its text view.
    for (GtkWidget* widget : {gadget.m_widget, gadget.m_wxwindow, gadget.GetConnectWidget()}) {
        if (widget == nullptr) continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) {
            atk_object_set_name(accessible, name.utf8_str().data());
        }
    }
}

namespace {

GtkCssProvider* StyleOf(const char* css) {
    GtkCssProvider* made = gtk_css_provider_new();
    gtk_css_provider_load_from_data(made, css, -1, nullptr);
    return made;
}

void AddStyle(GtkWidget* widget, GtkCssProvider* style) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// widget and every button inside it (a combo box keeps its own in a box).
void AddStyleToButtons(GtkWidget* widget, GtkCssProvider* style) {
    if (GTK_IS_BUTTON(widget)) AddStyle(widget, style);
    if (!GTK_IS_CONTAINER(widget)) return;
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* inner, gpointer data) {
            AddStyleToButtons(inner, static_cast<GtkCssProvider*>(data));
        },
        style);
}

}  // namespace

void ShowFocusClearly(wxWindow& gadget, FocusRing ring) {
    GtkWidget* widget = gadget.GetHandle();
    if (widget == nullptr) return;
    // Adwaita's ring is a dotted line at 30 % of the text colour; this one is
    // solid, inside the button, so nothing moves. One style of each colour,
    // read once, for every such button.
    static GtkCssProvider* const black = StyleOf(
        "button:focus { outline-style: solid; outline-width: 1px; outline-color: #000000; outline-offset: -2px; }");
    static GtkCssProvider* const text = StyleOf(
        "button:focus { outline-style: solid; outline-width: 1px; outline-color: currentColor;"
        " outline-offset: -3px; }");
    AddStyleToButtons(widget, ring == FocusRing::Black ? black : text);
}

namespace {

constexpr const char* FocusedClass = "zqc-focused";

// A provider on a widget's style context styles that widget alone: the
// drop-down list's button lies inside it.
void AddToTree(GtkWidget* widget, GtkStyleProvider* provider) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), provider,
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* inner, gpointer data) {
            AddToTree(inner, static_cast<GtkStyleProvider*>(data));
        }, provider);
    }
}

gboolean MarkFocused(GtkWidget*, GdkEventFocus* event, gpointer frame) {
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(frame));
    if (event->in != 0) {
        gtk_style_context_add_class(style, FocusedClass);
    } else {
        gtk_style_context_remove_class(style, FocusedClass);
    }
    return FALSE;
}

}  // namespace

void ShowLookFocusClearly(wxWindow& gadget) {
    GtkWidget* widget = gadget.m_widget;
    if (widget == nullptr) return;
    static GtkCssProvider* const provider = [] {
        GtkCssProvider* made = gtk_css_provider_new();
        gtk_css_provider_load_from_data(made,
                                        // A button's look sets its text colour on its own
                                        // background, in a light look as in a dark one.
                                        "button:focus { outline-style: solid; outline-color: currentColor; }"
                                        // A check box stands on the window's white whatever the
                                        // look: Adwaita's dark grey of labels.
                                        "checkbutton:focus { outline-style: solid; outline-color: #2e3436; }"
                                        "scrolledwindow.zqc-focused { border-color: @theme_selected_bg_color; }",
                                        -1, nullptr);
        return made;
    }();
    AddToTree(widget, GTK_STYLE_PROVIDER(provider));
    // A multi-line field is a text view inside a scrolled window, which
    // draws the border.
    if (GTK_IS_SCROLLED_WINDOW(widget)) {
        if (GtkWidget* text = gtk_bin_get_child(GTK_BIN(widget))) {
            for (const char* signal : {"focus-in-event", "focus-out-event"}) {
                g_signal_connect(text, signal, G_CALLBACK(MarkFocused), widget);
            }
        }
    }
}

namespace {

class ClearFocusRenderer final : public wxDelegateRendererNative {
public:
    ClearFocusRenderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}
    void DrawFocusRect(wxWindow*, wxDC& dc, const wxRect& rect, int flags) override { DrawRing(dc, rect, flags); }
    // The report list draws its focused row's ring with the row.
    void DrawItemSelectionRect(wxWindow* window, wxDC& dc, const wxRect& rect, int flags) override {
        wxDelegateRendererNative::DrawItemSelectionRect(window, dc, rect, flags);
        if ((flags & wxCONTROL_CURRENT) != 0 && (flags & wxCONTROL_FOCUSED) != 0) {
            DrawRing(dc, wxRect(rect).Deflate(1), flags);
        }
    }

private:
    static void DrawRing(wxDC& dc, const wxRect& rect, int flags) {
        // Dark blue on the selection's blue (4:1 on Adwaita's), so that the
        // row still reads as one band of its colour; near black elsewhere.
        const bool selected = (flags & wxCONTROL_SELECTED) != 0;
        dc.SetPen(wxPen(selected ? wxColour(0x00, 0x22, 0x55) : wxColour(0x1A, 0x1A, 0x1A)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }
};

}  // namespace

void DrawFocusRectsClearly() {
    // wx deletes the renderer it is given when it ends.
    static const bool installed = [] {
        wxRendererNative::Set(new ClearFocusRenderer);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace zqc

// A widget's accessible with one action, "click".
struct ZqcLinkAccessible {
    GtkWidgetAccessible parent;
};
struct ZqcLinkAccessibleClass {
    GtkWidgetAccessibleClass parent;
};

namespace {

void LinkActionInit(AtkActionIface* iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(ZqcLinkAccessible, zqc_link_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, LinkActionInit))

static void zqc_link_accessible_class_init(ZqcLinkAccessibleClass*) {}
static void zqc_link_accessible_init(ZqcLinkAccessible*) {}

namespace {

constexpr const char* OpenKey = "zqc-open";

gboolean RunOpen(gpointer data) {
    auto* accessible = static_cast<AtkObject*>(data);
    // The gadget may have gone since the action was asked for.
    if (gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) != nullptr) {
        if (auto* open = static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(accessible), OpenKey))) {
            (*open)();
        }
    }
    g_object_unref(accessible);
    return G_SOURCE_REMOVE;
}

gboolean DoAction(AtkAction* action, gint index) {
    if (index != 0 || gtk_accessible_get_widget(GTK_ACCESSIBLE(action)) == nullptr) return FALSE;
    // Not inside the reader's call: what opens may ask or wait.
    g_idle_add(RunOpen, g_object_ref(action));
    return TRUE;
}

gint ActionCount(AtkAction*) { return 1; }
const gchar* ActionName(AtkAction*, gint index) { return index == 0 ? "click" : nullptr; }

void LinkActionInit(AtkActionIface* iface) {
    iface->do_action = DoAction;
    iface->get_n_actions = ActionCount;
    iface->get_name = ActionName;
}

}  // namespace

namespace zqc {

void ExposeAsLink(wxWindow& gadget, const wxString& address, std::function<void()> open) {
    GtkWidget* widget = gadget.GetHandle();
    if (widget == nullptr) return;
    AtkObject* accessible = InstallAccessible(widget, zqc_link_accessible_get_type());
    g_object_set_data_full(G_OBJECT(accessible), OpenKey, new std::function<void()>(std::move(open)),
                           [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    atk_object_set_role(accessible, ATK_ROLE_LINK);
    atk_object_set_name(accessible, address.utf8_str().data());
}

}  // namespace zqc
