// The viewer linked into the program: Windows, and the tests.

#include <utility>

#include "ui/viewer/window/viewer_opener.h"

namespace zqc {

ViewerWindow* OpenViewer(wxWindow* owner, Session& session, std::function<void()> closed) {
    return LinkedViewerEntries().open(owner, session, std::move(closed));
}

void ReplaceViewer(ViewerWindow& viewer) { LinkedViewerEntries().replace(viewer); }

}  // namespace zqc
