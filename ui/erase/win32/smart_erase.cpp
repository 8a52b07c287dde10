// The background-erase hook on Win32: the window is sub-classed, and its
// WM_ERASEBKGND fills the client area minus the rectangles of the windows
// that cover it.

#include "ui/erase/smart_erase.h"

#include <windows.h>

#include <new>

namespace zqc {

namespace {

constexpr const char* StateProperty = "SmartErase_ptr";
constexpr const char* IgnoreChildProperty = "SmartErase_IgnoreChild";

/// One per hooked window, found through the window's StateProperty.
struct SmartEraseState {
    HWND window = nullptr;
    WNDPROC previousProc = nullptr;
    HRGN region = nullptr;  // only during one erase
    std::int32_t level = 0;
    RECT windowRect{};  // the hooked window's screen rectangle, for the ancestor levels
    COLORREF colour = 0;
};

COLORREF ColourOf(std::int32_t colour) {
    return colour == -1 ? ::GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(colour);
}

// SetWindowLongPtrA is SetWindowLongA with GWL_WNDPROC on 32-bit Windows; the
// Ptr form also builds for 64-bit.
WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

bool Skipped(HWND candidate) {
    return !::IsWindowVisible(candidate) || ::GetPropA(candidate, IgnoreChildProperty) != nullptr;
}

// Takes a screen rectangle out of the working region, in the hooked window's
// client coordinates.
void CutOut(SmartEraseState& state, RECT screenRect) {
    ::MapWindowPoints(HWND_DESKTOP, state.window, reinterpret_cast<POINT*>(&screenRect), 2);
    HRGN cut = ::CreateRectRgn(screenRect.left, screenRect.top, screenRect.right, screenRect.bottom);
    if (cut == nullptr) return;
    ::CombineRgn(state.region, state.region, cut, RGN_DIFF);
    ::DeleteObject(cut);
}

BOOL CALLBACK CutOutDirectChild(HWND child, LPARAM data) {
    SmartEraseState& state = *reinterpret_cast<SmartEraseState*>(data);
    // EnumChildWindows visits grandchildren too: they lie inside a direct
    // child, which is cut out whole.
    if (Skipped(child) || ::GetParent(child) != state.window) return TRUE;
    RECT rect;
    if (::GetWindowRect(child, &rect)) CutOut(state, rect);
    return TRUE;
}

BOOL CALLBACK CutOutCoveringWindow(HWND candidate, LPARAM data) {
    SmartEraseState& state = *reinterpret_cast<SmartEraseState*>(data);
    if (Skipped(candidate)) return TRUE;
    RECT rect;
    if (!::GetWindowRect(candidate, &rect)) return TRUE;
    // PtInRect leaves out the right and bottom edges; widened by one, a
    // container exactly as large as the hooked window still encloses it.
    RECT widened = rect;
    widened.right += 1;
    widened.bottom += 1;
    const POINT topLeft{state.windowRect.left, state.windowRect.top};
    const POINT bottomRight{state.windowRect.right, state.windowRect.bottom};
    if (::PtInRect(&widened, topLeft) && ::PtInRect(&widened, bottomRight)) return TRUE;
    CutOut(state, rect);
    return TRUE;
}

HWND AncestorOf(const SmartEraseState& state) {
    HWND ancestor = state.window;
    if (state.level == 3) {
        while (HWND parent = ::GetParent(ancestor)) ancestor = parent;
        return ancestor;
    }
    for (std::int32_t step = 0; step < state.level - 4; ++step) {
        HWND parent = ::GetParent(ancestor);
        if (parent == nullptr) break;
        ancestor = parent;
    }
    return ancestor;
}

void CutOutCoveringWindows(SmartEraseState& state) {
    const LPARAM data = reinterpret_cast<LPARAM>(&state);
    if (state.level < 3 || state.level == 4) {
        ::EnumChildWindows(state.window, CutOutDirectChild, data);
        return;
    }
    HWND ancestor = AncestorOf(state);
    if (ancestor == state.window) {
        ::EnumChildWindows(state.window, CutOutDirectChild, data);
        return;
    }
    ::GetWindowRect(state.window, &state.windowRect);
    ::EnumChildWindows(ancestor, CutOutCoveringWindow, data);
}

void PaintBackground(SmartEraseState& state, HDC dc) {
    RECT client;
    if (!::GetClientRect(state.window, &client)) return;
    state.region = ::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    if (state.region == nullptr) return;
    CutOutCoveringWindows(state);
    if (HBRUSH brush = ::CreateSolidBrush(state.colour)) {
        HGDIOBJ previous = ::SelectObject(dc, brush);
        ::FillRgn(dc, state.region, brush);
        ::SelectObject(dc, previous);
        ::DeleteObject(brush);
    }
    ::DeleteObject(state.region);
    state.region = nullptr;
}

LRESULT CALLBACK SmartEraseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = static_cast<SmartEraseState*>(::GetPropA(window, StateProperty));
    if (state == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY: {
            // The window's last message: the state goes before the previous
            // procedure sees it, so nothing can reach a freed state.
            const WNDPROC previous = state->previousProc;
            ::RemovePropA(window, StateProperty);
            delete state;
            return ::CallWindowProcA(previous, window, message, wParam, lParam);
        }
        case WM_ERASEBKGND:
            if (wParam != 0 && state->level != 1) PaintBackground(*state, reinterpret_cast<HDC>(wParam));
            // Reported as erased in every case, and never passed on: the
            // window's own erase would paint under the children again.
            return 1;
        default:
            return ::CallWindowProcA(state->previousProc, window, message, wParam, lParam);
    }
}

}  // namespace

int InstallSmartErase(void* window, std::int32_t colour, std::int32_t level) {
    HWND hwnd = static_cast<HWND>(window);
    if (!::IsWindow(hwnd) || level <= 0) return 0;

    if (auto* state = static_cast<SmartEraseState*>(::GetPropA(hwnd, StateProperty))) {
        if (level == 2) {
            ::RemovePropA(hwnd, StateProperty);
            SetWindowProc(hwnd, state->previousProc);
            delete state;
            return 1;
        }
        state->level = level;
        state->colour = ColourOf(colour);
        ::InvalidateRect(hwnd, nullptr, TRUE);
        return 1;
    }

    auto* state = new (std::nothrow) SmartEraseState{};
    if (state == nullptr) return 0;
    state->window = hwnd;
    state->level = level;
    state->colour = ColourOf(colour);
    if (!::SetPropA(hwnd, StateProperty, state)) {
        delete state;
        return 0;
    }
    ::SetLastError(0);
    state->previousProc = SetWindowProc(hwnd, SmartEraseProc);
    if (state->previousProc == nullptr && ::GetLastError() != 0) {
        // A window of another process cannot be sub-classed: keep nothing.
        ::RemovePropA(hwnd, StateProperty);
        delete state;
        return 0;
    }
    return 1;
}

}  // namespace zqc
