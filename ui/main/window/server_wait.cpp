#include "ui/main/window/server_wait.h"

#include <wx/utils.h>
#include <wx/window.h>

namespace zqc {

void WaitForServer(wxWindow& window, const std::function<void()>& exchange) {
    const wxBusyCursor wait;
    // Update paints what is pending and, on the way, sends the new cursor to
    // the screen. Nothing else is handled: no other handler may run before
    // this one has ended, a worker's step queued for the GUI thread included.
    window.Update();
    exchange();
}

}  // namespace zqc
