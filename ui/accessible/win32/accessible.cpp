#include "ui/accessible/accessible.h"

#include <windows.h>
// After windows.h: oleacc.h needs its types; initguid.h defines the ids it names.
#include <initguid.h>
#include <oleacc.h>
#include <wx/window.h>

#include <memory>

namespace zqc {

namespace {

// Dynamic annotation: what Active Accessibility reports for the control,
// whatever the control itself holds (an image button has no text).
template <typename Step>
void Annotate(wxWindow& gadget, Step annotate) {
    HWND window = static_cast<HWND>(gadget.GetHandle());
    if (window == nullptr) return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&services)))) {
        return;
    }
    annotate(*services, window);
    services->Release();
}

void AnnotateName(wxWindow& gadget, const wxString& name) {
    Annotate(gadget, [&](IAccPropServices& services, HWND window) {
        services.SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                name.wc_str());
    });
}

}  // namespace

void SetAccessibleName(wxWindow& gadget, const wxString& name) {
    if (!name.empty()) AnnotateName(gadget, name);
}

void ExposeAsLink(wxWindow& gadget, const wxString& address, std::function<void()>) {
    // The control opens on Space and a click itself; the reader learns what it is.
    AnnotateName(gadget, address);
    Annotate(gadget, [](IAccPropServices& services, HWND window) {
        VARIANT role;
        VariantInit(&role);
        role.vt = VT_I4;
        role.lVal = ROLE_SYSTEM_LINK;
        services.SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, role);
    });
}

}  // namespace zqc

namespace zqc {

// Windows draws its controls' focus rectangles itself, as its users know them.
void ShowFocusClearly(wxWindow&, FocusRing) {}
void ShowLookFocusClearly(wxWindow&) {}
void DrawFocusRectsClearly() {}

// The Windows list view tells its rows, columns and selection itself.
std::unique_ptr<ListAccessible> ExposeReportList(wxListCtrl&, std::function<wxString(long)>,
                                                 std::function<void(long)>) {
    return nullptr;
}

}  // namespace zqc
