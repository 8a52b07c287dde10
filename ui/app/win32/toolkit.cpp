// The Windows controls: scroll bars always show, and a window shown is
// drawn by the paint that Update sends at once.

#include "ui/app/toolkit.h"

#include <wx/toplevel.h>

namespace zqc {

void StartFontLoading() {}

void ShowScrollBarsAlways() {}

bool ScrollBarsAlwaysShown() { return true; }

void PauseAnimations() {}

void ResumeAnimationsAfter(std::chrono::milliseconds) {}

bool AnimationsOn() { return false; }

void UseAsDefaultIcon(const wxIconBundle&) {}

bool WaitUntilDrawn(wxTopLevelWindow& window, std::chrono::milliseconds, const std::function<bool()>&) {
    window.Update();
    return window.IsShown();
}

}  // namespace zqc
