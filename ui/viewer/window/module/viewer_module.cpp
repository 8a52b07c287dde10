// The loadable viewer's one entry: the program looks it up by name
// (ViewerEntriesName) once the module is open.

#include "ui/viewer/window/viewer_opener.h"

extern "C" __attribute__((visibility("default"))) const zqc::ViewerEntries* zqc_viewer_entries() {
    return &zqc::LinkedViewerEntries();
}
