#include "ui/common/window_place.h"

#include <wx/window.h>

namespace zqc {

// wxMSW's position is the window rectangle's corner, the frame included.
wxPoint OuterCorner(const wxWindow& window) { return window.GetPosition(); }

}  // namespace zqc
