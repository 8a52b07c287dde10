// The paste into another program's editor, on a real X server: the stand-in
// editor runs as a process of its own, this program owns the clipboard through
// the desktop services, as zqc does. Run with and without a window manager.

#include "platform/editor_paste.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/editor_stand_in/editor_stand_in.h"
#include "tests/support/gui/gui_test.h"
#include "ui/common/ui_services.h"

namespace zqc::platform {
namespace {

using namespace std::chrono_literals;

// How long a paste that should not arrive is given to arrive anyway.
constexpr auto kQuietWait = 500ms;

// A connection of the test's own, to look at the focus as the window system sees it.
class XView {
public:
    XView() : display_(XOpenDisplay(nullptr)) {}
    ~XView() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    Display* display() const { return display_; }

    /// True when the input focus is on window or on a window inside it.
    bool FocusIsIn(Window window) const {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        for (; focus != None && focus != PointerRoot; focus = Parent(focus)) {
            if (focus == window) {
                return true;
            }
        }
        return false;
    }

    /// Where the top-level holding window stands among the root's children,
    /// from the bottom; -1 when it is not found.
    int StackPlace(Window window) const {
        const Window root = DefaultRootWindow(display_);
        for (Window current = window; current != None;) {
            const std::vector<Window> children = Children(root);
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (children[i] == current) {
                    return static_cast<int>(i);
                }
            }
            current = Parent(current);
        }
        return -1;
    }

    /// The window that the window manager says is active; None without one.
    Window ActiveWindow() const {
        const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window result = None;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), active, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            type == XA_WINDOW && count == 1) {
            result = *reinterpret_cast<Window*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return result;
    }

    /// The id of a window that existed and is gone.
    Window DestroyedWindow() const {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(display_, window);
        XSync(display_, False);
        return window;
    }

private:
    std::vector<Window> Children(Window window) const {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            result.assign(children, children + count);
            XFree(children);
        }
        return result;
    }

    Window Parent(Window window) const {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
            return None;
        }
        if (children != nullptr) {
            XFree(children);
        }
        return window == root ? None : parent;
    }

    Display* display_;
};

bool WindowManagerRuns() {
    const char* noManager = std::getenv("ZQC_GUI_NO_WM");
    return noManager == nullptr || std::string(noManager) != "1";
}

class EditorPaste : public ::testing::Test {
protected:
    void SetUp() override {
        previousUi_ = InstallUiServices(MakeDesktopUiServices());
        own_ = new wxFrame(nullptr, wxID_ANY, "zqc", wxPoint(600, 100), wxSize(300, 200));
        own_->Show();
        ASSERT_TRUE(test::PumpEventsUntil([&] { return own_->IsShownOnScreen(); }));
        test::PumpEvents(300ms);
        ASSERT_NE(view_.display(), nullptr);
        editor_ = std::make_unique<test::EditorStandIn>();
        ASSERT_TRUE(editor_->Started()) << editor_->Failure();
    }

    void TearDown() override {
        editor_.reset();
        if (own_ != nullptr) {
            own_->Destroy();
            test::PumpEvents(200ms);
        }
        InstallUiServices(std::move(previousUi_));
    }

    void* OwnHandle() const { return own_->GetHandle(); }

    Window OwnWindowId() const {
        return gdk_x11_window_get_xid(gtk_widget_get_window(static_cast<GtkWidget*>(own_->GetHandle())));
    }

    static void SetClipboard(const std::string& cp1252) { ASSERT_TRUE(Ui().SetClipboardText(cp1252)); }

    // Keeps the clipboard served (this program owns it) until the editor
    // shows the expected text.
    bool EditorShows(const std::string& utf8) {
        return test::PumpEventsUntil([&] { return editor_->Text() == utf8; }, 10s);
    }

    wxFrame* own_ = nullptr;
    std::unique_ptr<test::EditorStandIn> editor_;
    XView view_;

private:
    std::unique_ptr<UiServices> previousUi_;
};

TEST_F(EditorPaste, TheEditorReceivesExactlyTheClipboardText) {
    // Windows-1252 bytes: é, the euro sign (0x80, where Latin-1 has a control
    // character), a tab and several lines.
    SetClipboard("Procedure \xE9t\xE9()\n\tDebug \"\x80\"\nEndProcedure");
    EXPECT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    EXPECT_TRUE(EditorShows("Procedure \xC3\xA9t\xC3\xA9()\n\tDebug \"\xE2\x82\xAC\"\nEndProcedure"))
        << editor_->Text();
}

TEST_F(EditorPaste, ASecondPasteGoesInAtTheCaret) {
    SetClipboard("first ");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    ASSERT_TRUE(EditorShows("first "));
    SetClipboard("second");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    EXPECT_TRUE(EditorShows("first second")) << editor_->Text();
}

TEST_F(EditorPaste, AWindowInsideTheEditorBringsItsTopLevelForward) {
    const Window inner = editor_->InnerWindowId();
    ASSERT_NE(inner, 0u);
    ASSERT_NE(inner, editor_->WindowId());
    // A first paste leaves the own window in front of the editor.
    SetClipboard("one ");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    ASSERT_TRUE(EditorShows("one "));
    ASSERT_TRUE(test::PumpEventsUntil(
        [&] { return view_.StackPlace(OwnWindowId()) > view_.StackPlace(editor_->WindowId()); }, 2s));

    SetClipboard("inner");
    EXPECT_TRUE(PasteIntoEditor(std::to_string(inner), nullptr));
    EXPECT_TRUE(EditorShows("one inner")) << editor_->Text();
    // Raising or activating the inner window alone would leave the editor
    // behind the own window.
    EXPECT_GT(view_.StackPlace(editor_->WindowId()), view_.StackPlace(OwnWindowId()));
    if (WindowManagerRuns()) {
        EXPECT_EQ(view_.ActiveWindow(), editor_->WindowId());
    }
}

TEST_F(EditorPaste, HandlesNamingNoEditorPasteNothingAndTheProgramGoesOn) {
    const unsigned long id = editor_->WindowId();
    const std::vector<std::string> handles = {
        "0",
        "",
        "abc",
        "12abc",
        editor_->Handle() + "abc",
        std::to_string(view_.DestroyedWindow()),
        std::to_string(DefaultRootWindow(view_.display())),
        // Too wide for a window id; cut to 32 or 29 bits it would be the editor's.
        std::to_string((1ull << 32) + id),
        std::to_string((1ull << 29) + id),
        "99999999999999999999999",
    };
    // A first paste leaves the focus on the own window, so that a stolen
    // focus shows.
    SetClipboard("kept ");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    ASSERT_TRUE(EditorShows("kept "));
    const Window active = WindowManagerRuns() ? OwnWindowId() : None;
    ASSERT_TRUE(test::PumpEventsUntil(
        [&] { return view_.FocusIsIn(OwnWindowId()) && view_.ActiveWindow() == active; }, 2s));

    SetClipboard("must not arrive");
    for (const auto& handle : handles) {
        EXPECT_FALSE(PasteIntoEditor(handle, OwnHandle())) << '"' << handle << '"';
        EXPECT_TRUE(view_.FocusIsIn(OwnWindowId())) << '"' << handle << '"';
        EXPECT_EQ(view_.ActiveWindow(), active) << '"' << handle << '"';
    }
    test::PumpEventsUntil([] { return false; }, kQuietWait);
    EXPECT_EQ(editor_->Text(), "kept ");
    // Still connected and working after the errors.
    SetClipboard("after");
    EXPECT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    EXPECT_TRUE(EditorShows("kept after")) << editor_->Text();
}

int countedErrors = 0;
int CountError(Display*, XErrorEvent*) {
    ++countedErrors;
    return 0;
}

TEST_F(EditorPaste, LeavesTheProgramsErrorHandlerInPlace) {
    const XErrorHandler toolkits = XSetErrorHandler(CountError);
    countedErrors = 0;
    EXPECT_FALSE(PasteIntoEditor(std::to_string(view_.DestroyedWindow()), OwnHandle()));
    // The paste's errors stay on its own connection ...
    EXPECT_EQ(countedErrors, 0);
    // ... and the handler in force before is in force again.
    EXPECT_EQ(XSetErrorHandler(toolkits), CountError);
}

TEST_F(EditorPaste, TheFocusComesBackToTheOwnWindow) {
    SetClipboard("x");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    // A busy window manager may carry the request out a moment after the
    // paste has returned.
    EXPECT_TRUE(test::PumpEventsUntil([&] { return view_.FocusIsIn(OwnWindowId()); }, 2s));
    if (WindowManagerRuns()) {
        EXPECT_TRUE(test::PumpEventsUntil([&] { return view_.ActiveWindow() == OwnWindowId(); }, 2s));
    }
    EXPECT_TRUE(EditorShows("x")) << editor_->Text();
}

TEST_F(EditorPaste, WithoutAnOwnWindowTheFocusStaysWithTheEditor) {
    SetClipboard("y");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), nullptr));
    EXPECT_TRUE(view_.FocusIsIn(editor_->WindowId()));
    EXPECT_TRUE(EditorShows("y")) << editor_->Text();
}

// Answers the message box that is up, as the user's click would.
void CloseVisibleDialogs() {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
        }
    }
    g_list_free(windows);
}

// After the paste the program shows its message box: the box's nested event
// loop must keep serving the clipboard to the editor, which asks for the
// text only once its Ctrl+V is handled.
TEST_F(EditorPaste, TheTextArrivesWhileTheMessageBoxIsUp) {
    SetClipboard("during the box");
    ASSERT_TRUE(PasteIntoEditor(editor_->Handle(), OwnHandle()));
    wxTimer watch;
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string seen;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        seen = editor_->Text();
        if (seen == "during the box" || std::chrono::steady_clock::now() >= end) {
            watch.Stop();
            CloseVisibleDialogs();
        }
    });
    watch.Start(20);
    Ui().ShowMessage(own_, "Information", "Memory copy is complete", MessageButtons::Ok);
    EXPECT_EQ(seen, "during the box");
}

}  // namespace
}  // namespace zqc::platform
