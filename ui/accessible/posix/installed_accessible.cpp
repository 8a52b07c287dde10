#include "ui/accessible/posix/installed_accessible.h"

#include <map>

namespace zqc {

namespace {

using GetAccessibleFunction = AtkObject* (*)(GtkWidget*);

GQuark OursKey() {
    static const GQuark key = g_quark_from_static_string("zqc-accessible");
    return key;
}

// The classes whose get_accessible now looks for ours first, with what it was.
std::map<GType, GetAccessibleFunction>& Originals() {
    static std::map<GType, GetAccessibleFunction> originals;
    return originals;
}

AtkObject* GetAccessible(GtkWidget* widget) {
    if (auto* ours = static_cast<AtkObject*>(g_object_get_qdata(G_OBJECT(widget), OursKey()))) return ours;
    // A class derived later copied this function: its nearest patched ancestor knows the original.
    for (GType type = G_OBJECT_TYPE(widget); type != 0; type = g_type_parent(type)) {
        const auto original = Originals().find(type);
        if (original != Originals().end()) return original->second(widget);
    }
    return nullptr;
}

}  // namespace

AtkObject* InstallAccessible(GtkWidget* widget, GType type) {
    // GTK keeps a widget's accessible where only its class's get_accessible
    // looks: that function, for this class, first looks for ours.
    auto* widgetClass = GTK_WIDGET_GET_CLASS(widget);
    if (widgetClass->get_accessible != GetAccessible) {
        Originals()[G_OBJECT_TYPE(widget)] = widgetClass->get_accessible;
        widgetClass->get_accessible = GetAccessible;
    }
    auto* accessible = static_cast<AtkObject*>(g_object_new(type, "widget", widget, nullptr));
    g_object_set_qdata_full(G_OBJECT(widget), OursKey(), accessible, g_object_unref);
    atk_object_initialize(accessible, widget);
    // GTK lets go of the accessibles it made itself when the widget is
    // destroyed; a reader may still hold this one, and then finds no widget.
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         gtk_accessible_set_widget(GTK_ACCESSIBLE(data), nullptr);
                     }),
                     accessible);
    return accessible;
}

}  // namespace zqc
