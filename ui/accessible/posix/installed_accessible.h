#pragma once
// A widget's accessible of a type of ours in place of the one its class
// would make.

#include <gtk/gtk.h>

namespace zqc {

/// Gives widget a new accessible of type (a GtkAccessible type): from now on
/// gtk_widget_get_accessible returns it for that widget, whose other
/// instances of its class keep theirs. Tied to the widget until the widget is
/// destroyed, kept alive by it until it is finalised.
AtkObject* InstallAccessible(GtkWidget* widget, GType type);

}  // namespace zqc
