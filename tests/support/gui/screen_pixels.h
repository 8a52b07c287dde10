#pragma once
// What the screen itself shows, read back from the window system (posix/ or
// win32/, chosen by CMake): a window's own idea of its contents says nothing
// about whether they were drawn yet.

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace zqc::test {

/// The pixels of rect, in screen coordinates, once the window system has
/// carried out every drawing request sent so far; an invalid image when they
/// cannot be read.
wxImage ScreenPixels(const wxRect& rect);

}  // namespace zqc::test
