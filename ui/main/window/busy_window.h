#pragma once
// BusyWindow: the small borderless indicator that floats over the middle of
// the main window while a worker downloads or uploads a file.

#include <wx/frame.h>

#include <string>

class wxStaticBitmap;
class wxStaticText;

namespace zqc {

class BusyWindow final : public wxFrame {
public:
    /// Creates the indicator, owned by owner (above it, no task-bar button, no
    /// title bar or border), inner size 250 x 50, white, hidden, with the busy
    /// picture at 10, 15 and an empty BusyText at 45, 20 (200 x 25).
    explicit BusyWindow(wxWindow* owner);

    /// Moves the indicator over the middle of owner (from its outer top-left
    /// corner and inner size, see BusyWindowPlace), gives it its inner size,
    /// sets its text (Windows-1252), and shows it (it becomes active) or hides
    /// it (owner becomes the active window again).
    void ShowOver(wxWindow& owner, bool hide, const std::string& text);

    /// The centred line of text.
    wxStaticText* BusyText() const { return text_; }
    /// The busy picture.
    wxStaticBitmap* Picture() const { return picture_; }

private:
    bool wanted_ = false;  // shown or hidden as the last ShowOver asked
    wxStaticText* text_ = nullptr;
    wxStaticBitmap* picture_ = nullptr;
};

}  // namespace zqc
