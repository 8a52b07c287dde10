// Reads the state of a running Win32 program from a second process in the
// same Wine prefix: its windows, the focus of its GUI thread, the selected
// row of its list view, the clipboard; and forces a repaint. The test driver
// keeps one probe running and sends it one command a line on standard input;
// each answer is one line on standard output.
//
//   top PREFIX         the first visible top-level window whose title starts
//                      with PREFIX: "HWND X Y W H" (its inner area, screen
//                      coordinates) or "none"
//   windows            the visible top-level windows: "HWND<TAB>TITLE<TAB>TEXTS"
//                      per window, TEXTS the texts of its static children
//                      joined by '|', then a line "end"
//   child HWND ID      the descendant of HWND with that control id:
//                      "CHILD X Y W H VISIBLE ENABLED" or "none"
//   text HWND ID       the text of the descendant of HWND with that control
//                      id, UTF-8 in hexadecimal ("-" when empty), or "none"
//   name HWND ID       the name that Active Accessibility gives a screen
//                      reader for that descendant, as text gives its text
//   droplist HWND ID   the open list of the combo box with that control id
//                      in HWND: "X Y W H" (screen coordinates) while it is
//                      open, "closed", or "none"
//   focus HWND         the window that has the focus in HWND's thread:
//                      "FOCUS ID PARENT-ID CLASS" or "none"
//   selected HWND      the list view inside HWND: "FIRST-SELECTED COUNT"
//   clipboard          the clipboard's text, in hexadecimal, or "none"
//   repaint HWND       RedrawWindow with erase, invalidate, all children,
//                      update now: "ok"
//   quit
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string TextOf(HWND window) {
    wchar_t buffer[1024];
    DWORD_PTR length = 0;
    // A hung target must not hang the probe.
    if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                             reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &length)) {
        return "";
    }
    buffer[length < 1023 ? length : 1023] = L'\0';
    char utf8[4096];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, -1, utf8, sizeof utf8, nullptr, nullptr);
    return bytes > 0 ? std::string(utf8) : std::string();
}

std::string ClassOf(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK CollectVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevels() {
    std::vector<HWND> windows;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND Handle(const char* text) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(_strtoui64(text, nullptr, 0))); }

void PrintInnerRect(HWND window) {
    RECT inner{};
    GetClientRect(window, &inner);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%llu %ld %ld %ld %ld\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)),
                origin.x, origin.y, inner.right, inner.bottom);
}

void Top(const std::string& prefix) {
    for (HWND window : TopLevels()) {
        if (TextOf(window).rfind(prefix, 0) == 0) {
            PrintInnerRect(window);
            return;
        }
    }
    std::puts("none");
}

void Windows() {
    for (HWND window : TopLevels()) {
        std::string texts;
        for (HWND child : Descendants(window)) {
            if (ClassOf(child) != "Static") continue;
            const std::string text = TextOf(child);
            if (text.empty()) continue;
            if (!texts.empty()) texts += '|';
            texts += text;
        }
        std::printf("%llu\t%s\t%s\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)),
                    TextOf(window).c_str(), texts.c_str());
    }
    std::puts("end");
}

void Child(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) != id) continue;
        RECT outer{};
        GetWindowRect(child, &outer);
        std::printf("%llu %ld %ld %ld %ld %d %d\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(child)),
                    outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                    IsWindowVisible(child) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0);
        return;
    }
    std::puts("none");
}

void PrintHex(const std::string& text) {
    for (unsigned char byte : text) std::printf("%02x", byte);
    std::puts(text.empty() ? "-" : "");
}

void Text(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) == id) {
            PrintHex(TextOf(child));
            return;
        }
    }
    std::puts("none");
}

// Active Accessibility is loaded when first asked for, so that the probe
// builds from the plain Win32 libraries alone.
template <typename Function>
Function Load(const char* library, const char* name) {
    HMODULE module = LoadLibraryA(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// What a screen reader asks for: the client object's own name. The answer
// comes from the program's process, through COM.
bool AccessibleName(HWND window, std::string& name) {
    using Initialize = HRESULT(WINAPI*)(void*);
    using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    using FreeString = void(WINAPI*)(BSTR);
    static const auto initialize = Load<Initialize>("ole32.dll", "CoInitialize");
    static const auto fromWindow = Load<FromWindow>("oleacc.dll", "AccessibleObjectFromWindow");
    static const auto freeString = Load<FreeString>("oleaut32.dll", "SysFreeString");
    static const bool ready = initialize && fromWindow && freeString && SUCCEEDED(initialize(nullptr));
    // IID_IAccessible, which lives in a library of its own.
    static const GUID accessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    IAccessible* object = nullptr;
    if (!ready || FAILED(fromWindow(window, static_cast<DWORD>(OBJID_CLIENT), accessible,
                                    reinterpret_cast<void**>(&object))) || object == nullptr) {
        return false;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT got = object->get_accName(self, &text);
    object->Release();
    if (FAILED(got)) return false;
    name.clear();
    if (text != nullptr) {
        char utf8[4096];
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        if (bytes > 0) name = utf8;
        freeString(text);
    }
    return true;
}

void Name(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        std::string name;
        if (GetDlgCtrlID(child) == id && AccessibleName(child, name)) {
            PrintHex(name);
            return;
        }
    }
    std::puts("none");
}

void DropList(HWND parent, int id) {
    for (HWND child : Descendants(parent)) {
        if (GetDlgCtrlID(child) != id) continue;
        // The open list is a top-level window of its own; GetComboBoxInfo
        // would name it, but it does not cross processes under Wine.
        const DWORD thread = GetWindowThreadProcessId(child, nullptr);
        for (HWND window : TopLevels()) {
            RECT outer{};
            if (ClassOf(window) != "ComboLBox" || GetWindowThreadProcessId(window, nullptr) != thread ||
                !GetWindowRect(window, &outer)) {
                continue;
            }
            std::printf("%ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
            return;
        }
        std::puts("closed");
        return;
    }
    std::puts("none");
}

void Focus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info) || !info.hwndFocus) {
        std::puts("none");
        return;
    }
    HWND parent = GetParent(info.hwndFocus);
    std::printf("%llu %d %d %s\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(info.hwndFocus)),
                GetDlgCtrlID(info.hwndFocus), parent ? GetDlgCtrlID(parent) : 0, ClassOf(info.hwndFocus).c_str());
}

void Selected(HWND window) {
    for (HWND child : Descendants(window)) {
        if (ClassOf(child) != WC_LISTVIEWA) continue;
        // Neither message passes a buffer, so both work across processes.
        const LRESULT first = SendMessageA(child, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        const LRESULT count = SendMessageA(child, LVM_GETSELECTEDCOUNT, 0, 0);
        std::printf("%ld %ld\n", static_cast<long>(first), static_cast<long>(count));
        return;
    }
    std::puts("none");
}

void Clipboard() {
    std::string text;
    bool found = false;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* bytes = static_cast<const char*>(GlobalLock(data))) {
                text = bytes;
                found = true;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    if (!found) {
        std::puts("none");
        return;
    }
    PrintHex(text);
}

}  // namespace

int main() {
    char line[1024];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        char command[32] = "";
        char first[512] = "";
        char second[512] = "";
        const int fields = std::sscanf(line, "%31s %511s %511s", command, first, second);
        const std::string name = command;
        if (name == "quit") break;
        if (name == "top") {
            const char* prefix = std::strchr(line, ' ');
            Top(prefix ? prefix + 1 : "");
        } else if (name == "windows") {
            Windows();
        } else if (name == "child" && fields == 3) {
            Child(Handle(first), std::atoi(second));
        } else if (name == "text" && fields == 3) {
            Text(Handle(first), std::atoi(second));
        } else if (name == "droplist" && fields == 3) {
            DropList(Handle(first), std::atoi(second));
        } else if (name == "name" && fields == 3) {
            Name(Handle(first), std::atoi(second));
        } else if (name == "focus" && fields >= 2) {
            Focus(Handle(first));
        } else if (name == "selected" && fields >= 2) {
            Selected(Handle(first));
        } else if (name == "clipboard") {
            Clipboard();
        } else if (name == "repaint" && fields >= 2) {
            RedrawWindow(Handle(first), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            std::puts("ok");
        } else {
            std::printf("error %s\n", line);
        }
        std::fflush(stdout);
    }
    return 0;
}
