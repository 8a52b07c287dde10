/*
 * Gives native Windows controls a name, and for links a role, that a screen reader gets in place
 * of Windows's own. The public calls write into a Told record that TellingOf ties to the control's
 * window through a subclass. When a reader sends WM_GETOBJECT for the client area, AnswerReader
 * has Windows make its standard object, wraps it in a TellingAccessible with a copy of the record
 * and hands that out. The record lives until WM_NCDESTROY, a wrapper as long as its references.
 * The focus and list functions at the end do nothing or return null.
 */
#include "ui/accessible/accessible.h"

#include <windows.h>
// After windows.h: commctrl.h and oleacc.h need its types; initguid.h
// defines the ids that oleacc.h names.
#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>
#include <wx/window.h>

#include <memory>
#include <optional>
#include <string>

namespace zqc {

namespace {

// What a gadget tells a screen reader beyond what Windows knows of it.
struct Told {
    // Empty means nothing was told: get_accName then passes on Windows's own name.
    std::wstring name;
    // One of the ROLE_SYSTEM_ values; unset leaves the role to Windows.
    std::optional<long> role;
};

// The object that Windows makes for the control, with the name (and role)
// that the program gives it. The program answers the reader's WM_GETOBJECT
// with it: Windows's dynamic annotation (IAccPropServices) would do as much
// on Windows alone, since Wine leaves it unimplemented.
class TellingAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to standard, which the destructor releases. told is copied
    // because a reader may still hold this object after the window has deleted its record.
    TellingAccessible(IAccessible* standard, const Told& told) : standard_(standard), told_(told) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        // One pointer serves all three ids, as IAccessible derives from IDispatch and that from
        // IUnknown. Other ids are refused rather than passed to standard_, whose pointer would
        // belong to a different COM object.
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first: references_ is gone once the object has deleted itself.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* wrong) override {
        return standard_->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }

    // IAccessible: the name and role of the control itself are the program's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // Child elements, and a control without a told name, get Windows's answer.
        if (!IsSelf(child) || told_.name.empty()) return standard_->get_accName(child, name);
        if (name == nullptr) return E_POINTER;
        *name = SysAllocString(told_.name.c_str());
        // The source is never null, so a null result means that memory ran out. The BSTR is the
        // caller's to free.
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!IsSelf(child) || !told_.role) return standard_->get_accRole(child, role);
        if (role == nullptr) return E_POINTER;
        // An out parameter may hold garbage, so it is initialised, not cleared: VariantClear would
        // try to free whatever the garbage seemed to own.
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = *told_.role;
        return S_OK;
    }

    // The rest is Windows's own.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** found) override {
        return standard_->get_accChild(child, found);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long how, VARIANT child) override { return standard_->accSelect(how, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height, VARIANT child) override {
        return standard_->accLocation(x, y, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    // Private, so that the object can only live on the heap and end through Release.
    ~TellingAccessible() { standard_->Release(); }
    // CHILDID_SELF is 0: VT_I4 with 0 is the control itself, VT_I4 with 3 is its third element. A
    // child of another variant type is left to standard_.
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

    IAccessible* standard_;
    Told told_;
    // Starts at 1 for whoever calls new, who must match it with a Release.
    ULONG references_ = 1;
};

// Together with AnswerReader this id identifies the subclass, so the calls that get, set and
// remove it must pass the same pair.
constexpr UINT_PTR TellingSubclass = 0x7a71;

LRESULT CALLBACK AnswerReader(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
    auto* told = reinterpret_cast<Told*>(data);
    // OBJID_CLIENT is the 32-bit value 0xFFFFFFFC, that is -4. In a 64-bit lParam the upper half
    // may be zeros or ones; cutting it to LONG makes both compare equal.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        IAccessible* standard = nullptr;
        // On failure control drops to DefSubclassProc below, and the control answers as if nothing
        // had been told.
        if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&standard)))) {
            auto* telling = new TellingAccessible(standard, *told);
            const LRESULT answer = LresultFromObject(IID_IAccessible, wParam, telling);
            // LresultFromObject holds its own reference for the reader, so the one from new is
            // given up here.
            telling->Release();
            return answer;
        }
    } else if (message == WM_NCDESTROY) {
        // The subclass goes before its record, so that no further call can arrive with a dangling
        // pointer. The message itself still travels on to the control below.
        RemoveWindowSubclass(window, &AnswerReader, TellingSubclass);
        delete told;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// What gadget tells from now on, kept with its window until it goes.
Told& TellingOf(wxWindow& gadget) {
    // The handle must exist, which both callers check first, and the call must come from the
    // window's own thread, since these subclass functions do not work across threads.
    HWND window = static_cast<HWND>(gadget.GetHandle());
    DWORD_PTR data = 0;
    // A later call finds the same record, so a name set after ExposeAsLink replaces the address
    // but keeps the link role.
    if (GetWindowSubclass(window, &AnswerReader, TellingSubclass, &data)) return *reinterpret_cast<Told*>(data);
    auto* told = new Told;
    SetWindowSubclass(window, &AnswerReader, TellingSubclass, reinterpret_cast<DWORD_PTR>(told));
    return *told;
}

}  // namespace

void SetAccessibleName(wxWindow& gadget, const wxString& name) {
    // An empty name changes nothing: a name told earlier stays in force.
    if (name.empty() || gadget.GetHandle() == nullptr) return;
    // Stored before the event below, since a reader may ask for the name as soon as it hears of
    // the change.
    TellingOf(gadget).name = name.ToStdWstring();
    // A reader that holds the old object asks again.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, static_cast<HWND>(gadget.GetHandle()), OBJID_CLIENT, CHILDID_SELF);
}

void ExposeAsLink(wxWindow& gadget, const wxString& address, std::function<void()>) {
    // The control opens on Space and a click itself; the reader learns what it is.
    if (gadget.GetHandle() == nullptr) return;
    Told& told = TellingOf(gadget);
    // With an empty address the control is still a link, but its name is the one Windows gives.
    told.name = address.ToStdWstring();
    told.role = ROLE_SYSTEM_LINK;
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
    // Callers must accept null; both callbacks are dropped without being called.
    return nullptr;
}

}  // namespace zqc
