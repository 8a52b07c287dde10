#pragma once
// ViewerWindow: the server's view page of one contribution's file in a web
// view, with the file's name and description above it.

#include <wx/frame.h>

#include <functional>
#include <string>

#include "ui/viewer/window/viewer_gadget_table.h"

class wxButton;
class wxPanel;
class wxStaticText;
class wxWebView;
class wxWebViewEvent;

namespace zqc {

struct Session;

class ViewerWindow final : public wxFrame {
public:
    /// OpenViewerWindow's steps 2 to 7: opens at the remembered place and
    /// inner size of session.preferences, owned by owner, on the page of
    /// session.selected (copied now; later selections do not change it), and
    /// shows itself. closed runs once the window is closed by the user.
    ViewerWindow(wxWindow* owner, Session& session, std::function<void()> closed);
    ~ViewerWindow() override;

    /// Lays the gadgets out for the current inner size.
    void ResizeViewerWindow();
    /// Remembers the place and inner size in the preferences (in memory only),
    /// destroys the window and runs the closed callback.
    void CloseViewerWindow();
    /// Remembers the geometry and destroys the window without the callback,
    /// for a viewer that a new one replaces.
    void Replace();

    /// The address the web view was given.
    const std::string& PageAddress() const { return address_; }

    // For tests.
    wxStaticText& title() const { return *title_; }
    wxWebView& web() const { return *web_; }
    wxButton& closeButton() const { return *closeButton_; }

private:
    /// The gadgets of ViewerGadgetTable, the title showing titleLine and the
    /// web view on address_.
    void BuildGadgets(const wxString& titleLine);
    void BindEvents();
    void RememberGeometry();
    void OnNavigating(wxWebViewEvent& event);

    Session& session_;
    std::function<void()> closed_;
    std::string address_;
    std::string loadedAddress_;  // the page's address as the web view reports it
    bool closing_ = false;
    wxPanel* content_ = nullptr;
    wxStaticText* title_ = nullptr;
    wxWebView* web_ = nullptr;
    wxButton* closeButton_ = nullptr;
};

}  // namespace zqc
