#pragma once
// The GUI thread waiting for the server: a list load, a save or a removal
// runs its exchange synchronously, as the event loop's handler.

#include <functional>

class wxWindow;

namespace zqc {

/// Runs exchange with the wait cursor shown over the program's windows,
/// after painting what window has pending, so that a slow server leaves
/// neither a half-drawn window nor a pointer that seems to promise a response.
/// No event is handled meanwhile, as before.
void WaitForServer(wxWindow& window, const std::function<void()>& exchange);

}  // namespace zqc
