// The paste into the IDE's editor on X11. GTK reads the keyboard through
// XInput2 and ignores key events sent with XSendEvent, so the editor's
// top-level window is given the input focus and Ctrl+V is typed into it
// through XTest, as if from the keyboard.
//
// The work runs on a connection of its own, so the toolkit's connection, its
// event queue and its error traps are never touched.

#include "platform/editor_paste.h"

#include <gtk/gtk.h>
// After GTK: gdkx.h needs GDK's types.
#include <gdk/gdkx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zqc::platform {
namespace {

// The protocol keeps the top three bits of an id clear; a larger number would
// be cut down to some other window's id on the wire.
constexpr std::uint64_t kMaxWindowId = 0x1FFFFFFF;

// Deep enough for any toolkit's window nesting, and an end if the server
// answers nonsense.
constexpr int kMaxTreeDepth = 64;

constexpr auto kFocusWait = std::chrono::milliseconds(1000);
constexpr auto kFocusPoll = std::chrono::milliseconds(5);

// Xlib has one error handler for the whole process: errors on the paste's own
// connection are dropped here, any other goes on to the handler that was
// installed before (GDK's), so the toolkit keeps its own error traps.
std::mutex trapMutex;
Display* trappedDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* event) {
    if (display == trappedDisplay) {
        // Each call checks its own results; the error only must not end the
        // program.
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

// A connection of its own to the X server named by DISPLAY, with every X error
// on it trapped while it is open. The previous handler comes back only after
// the connection is closed, since closing it still reports pending errors.
class TrappedConnection {
public:
    TrappedConnection() : lock_(trapMutex), display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) {
            trappedDisplay = display_;
            previousHandler = XSetErrorHandler(TrapError);
        }
    }
    ~TrappedConnection() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
            XSetErrorHandler(previousHandler);
            trappedDisplay = nullptr;
            previousHandler = nullptr;
        }
    }
    TrappedConnection(const TrappedConnection&) = delete;
    TrappedConnection& operator=(const TrappedConnection&) = delete;

    Display* display() const { return display_; }

private:
    std::lock_guard<std::mutex> lock_;
    Display* display_;
};

struct TreePlace {
    Window root = None;
    Window parent = None;
};

// The window's root and parent; root None when the window does not exist.
TreePlace PlaceOf(Display* display, Window window) {
    TreePlace place;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &place.root, &place.parent, &children, &count) == 0) {
        return {};
    }
    if (children != nullptr) {
        XFree(children);
    }
    return place;
}

std::vector<Window> ChildrenOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

bool HasProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return status == Success && type != None;
}

// The values of a 32-bit property of the given type (windows, atoms).
std::vector<unsigned long> LongsOf(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> result;
    const int status = XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                                          &format, &count, &after, &data);
    if (status == Success && actualType == type && format == 32 && data != nullptr) {
        // Xlib hands 32-bit items back as longs, whatever the size of a long.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        result.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}

// The client top-level window that holds window: the nearest window up the
// tree that a window manager marked with WM_STATE; with no mark, the child of
// the root (no window manager, so no frame). Given a frame, the client inside
// it. None for the root itself or a window that does not exist.
Window ClientTopLevelOf(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    Window current = window;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        const TreePlace place = PlaceOf(display, current);
        if (place.root == None || current == place.root) {
            return None;
        }
        if (wmState != None && HasProperty(display, current, wmState)) {
            return current;
        }
        if (place.parent == place.root) {
            break;
        }
        current = place.parent;
    }
    if (wmState == None) {
        return current;
    }
    // A frame of a reparenting window manager: look for the client below it.
    std::deque<std::pair<Window, int>> pending{{current, 0}};
    while (!pending.empty()) {
        const auto [below, depth] = pending.front();
        pending.pop_front();
        if (below != current && HasProperty(display, below, wmState)) {
            return below;
        }
        if (depth < 3) {
            for (const Window child : ChildrenOf(display, below)) {
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return current;
}

// True when a window manager runs that activates windows on request: its
// check window points to itself (a stale property outlives a dead manager)
// and it lists _NET_ACTIVE_WINDOW as supported.
bool WindowManagerActivates(Display* display, Window root) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> manager = LongsOf(display, root, check, XA_WINDOW);
    if (manager.size() != 1 || LongsOf(display, manager[0], check, XA_WINDOW) != manager) {
        return false;
    }
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    for (const unsigned long atom : LongsOf(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM)) {
        if (atom == active) {
            return true;
        }
    }
    return false;
}

void RequestFocus(Display* display, Window root, Window window, bool throughWindowManager) {
    if (throughWindowManager) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        // Source 2, a pager: managers let the user's own choice past their
        // focus-stealing prevention, which a request from an application
        // without a recent timestamp would meet.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XFlush(display);
}

bool HasFocus(Display* display, Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may sit on a window inside the top-level.
    for (int depth = 0; depth < kMaxTreeDepth && focus != None && focus != PointerRoot; ++depth) {
        if (focus == window) {
            return true;
        }
        const TreePlace place = PlaceOf(display, focus);
        if (place.root == None || focus == place.root) {
            return false;
        }
        focus = place.parent;
    }
    return false;
}

bool WaitForFocus(Display* display, Window window, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!HasFocus(display, window)) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kFocusPoll);
    }
    return true;
}

// Brings window to the front with the focus; true once the server says the
// focus is there. A manager that ignores the request gets half the time, then
// the focus is set directly.
bool Focus(Display* display, Window window, bool throughWindowManager) {
    const Window root = PlaceOf(display, window).root;
    if (root == None) {
        return false;
    }
    if (throughWindowManager) {
        RequestFocus(display, root, window, true);
        if (WaitForFocus(display, window, kFocusWait / 2)) {
            return true;
        }
    }
    RequestFocus(display, root, window, false);
    return WaitForFocus(display, window, throughWindowManager ? kFocusWait / 2 : kFocusWait);
}

bool TypeControlV(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == 0) {
        return false;
    }
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(display, XK_v);
    if (control == 0 || v == 0) {
        return false;
    }
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, v, True, CurrentTime);
    XTestFakeKeyEvent(display, v, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    // Once the server has answered, the keys sit in the focused window's
    // queue: the focus can move on without taking them along.
    XSync(display, False);
    return true;
}

// The X id of the top-level window of a GtkWidget; None when it has no window
// yet or runs on another backend than X11 (Wayland).
Window OwnWindowId(void* ownWindow) {
    if (ownWindow == nullptr || !GTK_IS_WIDGET(ownWindow)) {
        return None;
    }
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(ownWindow));
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        return None;
    }
    return gdk_x11_window_get_xid(gdk_window_get_toplevel(window));
}

}  // namespace

bool PasteIntoEditor(std::string_view editorHandle, void* ownWindow) {
    const std::uint64_t handle = ParseEditorHandle(editorHandle);
    if (handle == 0 || handle > kMaxWindowId) {
        return false;
    }
    const Window own = OwnWindowId(ownWindow);
    // No X server (DISPLAY unset, as in a Wayland session without XWayland).
    TrappedConnection connection;
    Display* display = connection.display();
    if (display == nullptr) {
        return false;
    }
    const Window editor = ClientTopLevelOf(display, static_cast<Window>(handle));
    if (editor == None) {
        return false;
    }
    const bool throughWindowManager = WindowManagerActivates(display, PlaceOf(display, editor).root);
    // Without the focus on the editor, Ctrl+V would paste into whichever
    // window holds it.
    if (!Focus(display, editor, throughWindowManager)) {
        return false;
    }
    const bool typed = TypeControlV(display);
    if (own != None && own != editor) {
        Focus(display, own, throughWindowManager);
    }
    return typed;
}

}  // namespace zqc::platform
