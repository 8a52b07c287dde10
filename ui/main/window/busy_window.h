#pragma once
// BusyWindow: the small borderless indicator that floats over the middle of
// the main window while a worker downloads or uploads a file.

#include <wx/frame.h>

#include <string>

class wxStaticText;

namespace zqc {

class BusyWindow final : public wxFrame {
public:
    /// Creates the indicator, owned by owner, hidden.
    explicit BusyWindow(wxWindow* owner);

    /// Moves the indicator over the middle of owner (from its outer top-left
    /// corner and inner size), sets its text, and shows it or hides it; on
    /// hide, owner becomes the active window again.
    void ShowOver(wxWindow& owner, bool hide, const std::string& text);

private:
    wxStaticText* text_ = nullptr;
};

}  // namespace zqc
