#pragma once
// How the main window opens and replaces a code viewer. The program on Linux
// loads the viewer (and the web engine under it) only when it is first opened;
// elsewhere, and in the tests, the viewer is linked in.

#include <functional>

class wxWindow;

namespace zqc {

class ViewerWindow;
struct Session;

/// A new ViewerWindow(owner, session, closed), shown; nullptr when the viewer
/// cannot be loaded, after a message has told the user why (closed never runs then).
ViewerWindow* OpenViewer(wxWindow* owner, Session& session, std::function<void()> closed);

/// viewer.Replace(): a new viewer takes the place of this one.
void ReplaceViewer(ViewerWindow& viewer);

/// The viewer's two entries, as the loadable viewer hands them out.
struct ViewerEntries {
    ViewerWindow* (*open)(wxWindow* owner, Session& session, std::function<void()> closed);
    void (*replace)(ViewerWindow& viewer);
};

/// The name under which the loadable viewer exports its ViewerEntries function.
inline constexpr const char* ViewerEntriesName = "zqc_viewer_entries";

/// The entries of the viewer linked into this program.
const ViewerEntries& LinkedViewerEntries();

}  // namespace zqc
