#include "ui/main/window/server_wait.h"

#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace zqc {

void WaitForServer(wxWindow& window, const std::function<void()>& exchange) {
    const wxBusyCursor wait;
    {
        // At start-up the event loop does not run yet; a loop of the moment
        // serves this one pass. The UI category leaves the user's input
        // queued, so no handler runs inside another.
        const wxEventLoopGuarantor loop;
        if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) active->YieldFor(wxEVT_CATEGORY_UI);
    }
    window.Update();
    exchange();
}

}  // namespace zqc
