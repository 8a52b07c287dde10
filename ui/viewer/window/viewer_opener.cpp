/*
 * Puts the viewer's construction and replacement behind a table of function pointers, so callers
 * need not see the window class.
 */
#include "ui/viewer/window/viewer_opener.h"

#include <utility>

#include "ui/viewer/window/viewer_window.h"

namespace zqc {

namespace {

ViewerWindow* OpenLinked(wxWindow* owner, Session& session, std::function<void()> closed) {
    return new ViewerWindow(owner, session, std::move(closed));
}

void ReplaceLinked(ViewerWindow& viewer) { viewer.Replace(); }

}  // namespace

const ViewerEntries& LinkedViewerEntries() {
    // Static storage keeps the returned reference valid after the call.
    static const ViewerEntries entries{&OpenLinked, &ReplaceLinked};
    return entries;
}

}  // namespace zqc
