#include "ui/accessible/accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include <utility>

#include "ui/accessible/posix/installed_accessible.h"

namespace zqc {

void SetAccessibleName(wxWindow& gadget, const wxString& name) {
    if (name.empty()) return;
    // A window of wx's own that scrolls takes the focus in its inner widget.
    for (GtkWidget* widget : {gadget.m_widget, gadget.m_wxwindow}) {
        if (widget == nullptr) continue;
        if (AtkObject* accessible = gtk_widget_get_accessible(widget)) {
            atk_object_set_name(accessible, name.utf8_str().data());
        }
    }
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
