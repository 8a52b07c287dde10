#pragma once
// The program's own icon, carried inside the program at each size the
// desktop draws it in, for the task bar and the window manager.

#include <cstddef>
#include <span>

class wxIconBundle;
class wxTopLevelWindow;

namespace zqc {

struct ProgramIconPng {
    std::span<const unsigned char> png;  ///< the PNG file's bytes
    int size = 0;                        ///< its width and height
};

/// The icon's pictures, smallest first (16 to 256 pixels).
std::span<const ProgramIconPng> ProgramIconPngs();

/// The pictures decoded into a bundle from which the toolkit picks the size
/// it needs; a picture that cannot be decoded is left out.
wxIconBundle ProgramIconBundle();

/// Gives window the program's icon and makes it the icon of every window
/// the program opens later (the viewer, the editor, the preferences).
void UseProgramIcon(wxTopLevelWindow& window);

}  // namespace zqc
