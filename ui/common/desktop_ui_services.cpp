// The desktop's own message boxes, requesters, clipboard, browser and the paste
// into the IDE's editor.

#include "core/text_pair.h"
#include "platform/clipboard.h"
#include "platform/editor_paste.h"
#include "ui/common/ui_services.h"
#include "ui/common/wx_text.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace zqc {
namespace {

// An empty title asks for the system's own, which Windows gives its
// open-file requester in its language; wx gives the requester an empty
// title bar instead, under GTK and Wine alike.
constexpr TextPair OpenRequesterTitle{"Ouvrir", "Open"};

// The window a box stands over: the top-level window of the one it was asked
// for while that is on screen, else the program's active window, else its
// main window. Without one it would open where the system puts new windows.
wxWindow* OwnerOfBox(wxWindow* asked) {
    const auto usable = [](wxWindow* window) {
        window = window != nullptr ? wxGetTopLevelParent(window) : nullptr;
        return window != nullptr && !window->IsBeingDeleted() && window->IsShownOnScreen() ? window : nullptr;
    };
    for (wxWindow* candidate : {asked, wxGetActiveWindow(), wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr}) {
        if (wxWindow* owner = usable(candidate)) return owner;
    }
    return nullptr;
}

class DesktopUiServices final : public UiServices {
public:
    MessageAnswer ShowMessage(wxWindow* parent, const std::string& title, const std::string& text,
                              MessageButtons buttons) override {
        long style = wxOK;
        if (buttons == MessageButtons::YesNo) {
            style = wxYES_NO;
        } else if (buttons == MessageButtons::YesNoCancel) {
            style = wxYES_NO | wxCANCEL;
        }
        // Centred over its owner, and without an icon: the title says what it is.
        wxMessageDialog dialog(OwnerOfBox(parent), ToWx(text), ToWx(title), style | wxCENTRE | wxICON_NONE);
        switch (dialog.ShowModal()) {
            case wxID_YES:
                return MessageAnswer::Yes;
            case wxID_NO:
                return MessageAnswer::No;
            case wxID_CANCEL:
                return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
            default:
                return MessageAnswer::Ok;
        }
    }

    std::optional<std::string> ChooseFile(wxWindow* parent, const std::string& title, const std::string& startPath,
                                          const std::string& wildcard, const std::string& defaultName) override {
        // Without wxFD_CHANGE_DIR the program's current directory stays; the
        // first filter is the one shown first.
        wxFileDialog dialog(parent, ToWx(title.empty() ? OpenRequesterTitle() : title), ToWx(startPath),
                            ToWx(defaultName),
                            wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : ToWx(wildcard),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        dialog.SetFilterIndex(0);
        if (dialog.ShowModal() != wxID_OK) {
            return std::nullopt;
        }
        return FromWx(dialog.GetPath());
    }

    std::optional<std::string> ChooseDirectory(wxWindow* parent, const std::string& title,
                                               const std::string& startPath) override {
        wxDirDialog dialog(parent, ToWx(title), ToWx(startPath), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) {
            return std::nullopt;
        }
        return FromWx(dialog.GetPath());
    }

    bool SetClipboardText(const std::string& text) override {
        // Where the system has an 8-bit clipboard, the bytes go there as they
        // are; the toolkit would pass them through UTF-16 and the system's
        // code page.
        if (platform::HasTextClipboard()) {
            return platform::PutTextOnClipboard(text);
        }
        wxClipboardLocker lock;
        if (!lock) {
            return false;
        }
        if (!wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)))) {
            return false;
        }
        // It goes to a clipboard manager when one runs; this program keeps
        // serving it otherwise.
        wxTheClipboard->Flush();
        return true;
    }

    bool PasteIntoEditor(const std::string& editorHandle) override {
        // The focus goes back to the main window once the editor has the keys.
        wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        return platform::PasteIntoEditor(editorHandle, top != nullptr ? top->GetHandle() : nullptr);
    }

    bool OpenWebAddress(const std::string& address) override {
        if (!IsWebAddress(address)) {
            return false;
        }
        return wxLaunchDefaultBrowser(ToWx(address));
    }

    void RunOnGuiThread(std::function<void()> step) override {
        if (wxTheApp != nullptr) {
            wxTheApp->CallAfter(std::move(step));
        }
    }
};

}  // namespace

std::unique_ptr<UiServices> MakeDesktopUiServices() { return std::make_unique<DesktopUiServices>(); }

}  // namespace zqc
