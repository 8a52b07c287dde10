// The erase hook on real windows (Wine will do): WM_ERASEBKGND is sent with a
// memory device context, whose pixels tell where the hook painted.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/erase/smart_erase.h"

namespace zqc {
namespace {

constexpr COLORREF Untouched = RGB(1, 2, 3);  // what the memory DC holds before an erase
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF ClassBrush = RGB(0, 128, 0);  // the window's own erase, without the hook
constexpr int Width = 200;
constexpr int Height = 150;

// What the window's own procedure saw.
int ownErases = 0;
bool ownDestroySeen = false;
bool stateGoneAtOwnDestroy = false;
constexpr UINT Probe = WM_APP + 1;
constexpr LRESULT ProbeAnswer = 42;

LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) ++ownErases;
    if (message == Probe) return ProbeAnswer;
    if (message == WM_NCDESTROY) {
        ownDestroySeen = true;
        stateGoneAtOwnDestroy = ::GetPropA(window, "SmartErase_ptr") == nullptr;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

const char* OwnClass() {
    static const char* name = [] {
        WNDCLASSA type{};
        type.lpfnWndProc = OwnProc;
        type.hInstance = ::GetModuleHandleA(nullptr);
        type.hbrBackground = ::CreateSolidBrush(ClassBrush);
        type.lpszClassName = "ZqcEraseTestWindow";
        return ::RegisterClassA(&type) != 0 ? "ZqcEraseTestWindow" : nullptr;
    }();
    return name;
}

HWND Make(HWND parent, int x, int y, int width, int height, bool visible = true) {
    const DWORD style = (parent != nullptr ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
    return ::CreateWindowExA(0, OwnClass(), "", style, x, y, width, height, parent, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
}

// A 32-bit DIB, so colours read back exactly whatever the display's depth.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous_ = ::SelectObject(dc_, bitmap_);
        Clear();
    }
    ~Canvas() {
        ::SelectObject(dc_, previous_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear() {
        const RECT all{0, 0, Width, Height};
        HBRUSH brush = ::CreateSolidBrush(Untouched);
        ::FillRect(dc_, &all, brush);
        ::DeleteObject(brush);
    }
    /// Sends the erase to window with this canvas; returns its answer.
    LRESULT Erase(HWND window) {
        Clear();
        return ::SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc_), 0);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }
    bool AllAre(COLORREF colour) const {
        for (int y = 0; y < Height; y += 3)
            for (int x = 0; x < Width; x += 3)
                if (At(x, y) != colour) return false;
        return true;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

struct Spot {
    int x, y;
    bool painted;
    const char* what;
};

void ExpectSpots(const Canvas& canvas, const std::vector<Spot>& spots, COLORREF colour, const char* context) {
    for (const Spot& spot : spots) {
        EXPECT_EQ(canvas.At(spot.x, spot.y), spot.painted ? colour : Untouched)
            << context << ": " << spot.what << " at " << spot.x << "," << spot.y;
    }
}

// A top-level window at (100, 80) on the screen, so that screen and client
// coordinates differ, with:
//   visible     (10,10)-(50,40)   a visible direct child
//   hidden      (60,10)-(100,40)  not visible
//   ignored     (130,10)-(170,40) visible, carries SmartErase_IgnoreChild
//   container   (10,60)-(110,120) a visible direct child holding
//   nested      (100,65)-(130,85) in client coordinates, partly outside the
//                                 container, so only the container counts
class TopLevelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(OwnClass(), nullptr);
        window_ = Make(nullptr, 100, 80, Width, Height);
        ASSERT_NE(window_, nullptr);
        Make(window_, 10, 10, 40, 30);
        Make(window_, 60, 10, 40, 30, false);
        HWND ignored = Make(window_, 130, 10, 40, 30);
        ::SetPropA(ignored, "SmartErase_IgnoreChild", reinterpret_cast<HANDLE>(1));
        HWND container = Make(window_, 10, 60, 100, 60);
        Make(container, 90, 5, 30, 20);
        ownProc_ = ::GetWindowLongPtrA(window_, GWLP_WNDPROC);
        ownErases = 0;
    }
    void TearDown() override {
        if (::IsWindow(window_)) ::DestroyWindow(window_);
    }

    HWND window_ = nullptr;
    LONG_PTR ownProc_ = 0;
    Canvas canvas_;
};

const std::vector<Spot> DirectChildSpots = {
    {5, 5, true, "the gap above the children"},
    {30, 25, false, "the visible child"},
    {10, 10, false, "the visible child's top-left pixel"},
    {49, 39, false, "the visible child's bottom-right pixel"},
    {50, 25, true, "just right of the visible child"},
    {30, 40, true, "just below the visible child"},
    {80, 25, true, "the hidden child"},
    {150, 25, true, "the ignored child"},
    {50, 90, false, "the container"},
    {105, 70, false, "the nested control inside its container"},
    {120, 70, true, "the nested control outside its container"},
    {Width - 1, Height - 1, true, "the client area's last pixel"},
};

TEST_F(TopLevelWindow, PaintsOnlyWhereNoVisibleDirectChildStands) {
    // 2 on an unhooked window installs as 4; 3 and 10 find no parent above a
    // top-level window, which brings them back to its direct children.
    for (std::int32_t level : {4, 2, 3, 5, 10}) {
        ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, level), 1);
        EXPECT_NE(::GetWindowLongPtrA(window_, GWLP_WNDPROC), ownProc_);
        EXPECT_EQ(canvas_.Erase(window_), 1);
        ExpectSpots(canvas_, DirectChildSpots, White, ("level " + std::to_string(level)).c_str());
        ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 2), 1);
    }
    EXPECT_EQ(ownErases, 0) << "the erase went on to the window's own procedure";
}

TEST_F(TopLevelWindow, WithoutADeviceContextPaintsNothingAndReportsTheErase) {
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    EXPECT_EQ(::SendMessageA(window_, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(ownErases, 0);
}

TEST_F(TopLevelWindow, LevelOneNeverPaints) {
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 1), 1);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    EXPECT_TRUE(canvas_.AllAre(Untouched));
    EXPECT_EQ(ownErases, 0);

    // Also when level 1 comes to a window hooked with another level.
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 1), 1);
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 1), 1);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    EXPECT_TRUE(canvas_.AllAre(Untouched));
}

TEST_F(TopLevelWindow, OtherMessagesReachTheWindowsOwnProcedure) {
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    EXPECT_EQ(::SendMessageA(window_, Probe, 0, 0), ProbeAnswer);
}

TEST_F(TopLevelWindow, ASecondInstallRecoloursAndRepaintsTheFirstDoesNot) {
    ::ValidateRect(window_, nullptr);
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    EXPECT_FALSE(::GetUpdateRect(window_, nullptr, FALSE)) << "the first install asked for a repaint";

    ASSERT_EQ(InstallSmartErase(window_, 0x0000FF, 4), 1);  // 0x00BBGGRR: red
    RECT update{};
    EXPECT_TRUE(::GetUpdateRect(window_, &update, FALSE));
    EXPECT_EQ(update.right - update.left, Width);
    EXPECT_EQ(update.bottom - update.top, Height);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    ExpectSpots(canvas_, DirectChildSpots, RGB(255, 0, 0), "recoloured");

    // -1 stands for the button face colour, at the time of the call.
    ASSERT_EQ(InstallSmartErase(window_, -1, 10), 1);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    ExpectSpots(canvas_, DirectChildSpots, ::GetSysColor(COLOR_BTNFACE), "button face");
}

TEST_F(TopLevelWindow, TheButtonFaceColourAlsoOnTheFirstInstall) {
    ASSERT_EQ(InstallSmartErase(window_, -1, 10), 1);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    EXPECT_EQ(canvas_.At(5, 5), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(TopLevelWindow, LevelTwoRemovesTheHookAndBringsBackTheWindowsOwnErase) {
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    ASSERT_NE(::GetPropA(window_, "SmartErase_ptr"), nullptr);
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 2), 1);
    EXPECT_EQ(::GetWindowLongPtrA(window_, GWLP_WNDPROC), ownProc_);
    EXPECT_EQ(::GetPropA(window_, "SmartErase_ptr"), nullptr);
    // The class brush, under the children too.
    canvas_.Erase(window_);
    EXPECT_EQ(ownErases, 1);
    EXPECT_TRUE(canvas_.AllAre(ClassBrush));
    // Unhooked, 2 hooks it again.
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 2), 1);
    EXPECT_EQ(canvas_.Erase(window_), 1);
    ExpectSpots(canvas_, DirectChildSpots, White, "hooked again with level 2");
}

TEST_F(TopLevelWindow, DestructionReleasesTheStateBeforeTheWindowsOwnProcedureHearsOfIt) {
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    ownDestroySeen = false;
    stateGoneAtOwnDestroy = false;
    ASSERT_TRUE(::DestroyWindow(window_));
    EXPECT_TRUE(ownDestroySeen) << "WM_NCDESTROY was not passed on";
    EXPECT_TRUE(stateGoneAtOwnDestroy) << "SmartErase_ptr was still set";
}

TEST_F(TopLevelWindow, RefusesNoWindowAndLevelsBelowOne) {
    HWND gone = Make(nullptr, 0, 0, 10, 10);
    ::DestroyWindow(gone);
    struct Case {
        HWND window;
        std::int32_t level;
        const char* what;
    };
    for (const Case& refused : std::vector<Case>{{nullptr, 10, "no window"},
                                                  {gone, 10, "a destroyed window"},
                                                  {window_, 0, "level 0"},
                                                  {window_, -3, "a negative level"}}) {
        EXPECT_EQ(InstallSmartErase(refused.window, 0xFFFFFF, refused.level), 0) << refused.what;
    }
    EXPECT_EQ(::GetWindowLongPtrA(window_, GWLP_WNDPROC), ownProc_);
    EXPECT_EQ(::GetPropA(window_, "SmartErase_ptr"), nullptr);

    // A hooked window keeps its level and colour when refused.
    ASSERT_EQ(InstallSmartErase(window_, 0xFFFFFF, 10), 1);
    EXPECT_EQ(InstallSmartErase(window_, 0x0000FF, 0), 0);
    canvas_.Erase(window_);
    EXPECT_EQ(canvas_.At(5, 5), White);
}

// The hooked window inside a tree, in the top-level window's client
// coordinates:
//   top          (0,0)-(200,150)    the top-level window
//   container    (10,10)-(130,110)  child of top, ends where the hooked one ends
//   hooked       (30,30)-(130,110)  child of container
//   inner        (90,70)-(110,90)   child of hooked
//   overlapping  (10,10)-(60,60)    child of container, over hooked's top-left
//   hidden       (60,30)-(90,60)    child of container, hidden
//   ignored      (30,80)-(50,100)   child of container, SmartErase_IgnoreChild
//   above        (110,90)-(150,130) child of top, over hooked's bottom-right
// In hooked's client coordinates (x - 30, y - 30) these give the spots below.
struct AncestorCase {
    int screenX, screenY;
};

class AncestorLevels : public ::testing::TestWithParam<AncestorCase> {
protected:
    void SetUp() override {
        ASSERT_NE(OwnClass(), nullptr);
        top_ = Make(nullptr, GetParam().screenX, GetParam().screenY, Width, Height);
        ASSERT_NE(top_, nullptr);
        HWND container = Make(top_, 10, 10, 120, 100);
        hooked_ = Make(container, 20, 20, 100, 80);
        Make(hooked_, 60, 40, 20, 20);
        Make(container, 0, 0, 50, 50);
        Make(container, 50, 20, 30, 30, false);
        HWND ignored = Make(container, 20, 70, 20, 20);
        ::SetPropA(ignored, "SmartErase_IgnoreChild", reinterpret_cast<HANDLE>(1));
        Make(top_, 110, 90, 40, 40);
    }
    void TearDown() override { ::DestroyWindow(top_); }

    HWND top_ = nullptr;
    HWND hooked_ = nullptr;
    Canvas canvas_;
};

TEST_P(AncestorLevels, CutsOutTheWindowsOverTheHookedOneButNotThoseThatHoldIt) {
    RECT placed{};
    ::GetWindowRect(hooked_, &placed);
    ASSERT_EQ(placed.left, GetParam().screenX + 30) << "the window system moved the test window";

    const Spot middle{50, 20, true, "the hooked window's free middle"};
    const Spot overlapping{10, 10, false, "the overlapping sibling"};
    const Spot overlappingEdge{29, 29, false, "the overlapping sibling's bottom-right pixel"};
    const Spot besideOverlapping{30, 10, true, "just right of the overlapping sibling"};
    const Spot hidden{45, 15, true, "the hidden sibling"};
    const Spot ignored{10, 60, true, "the ignored sibling"};
    const Spot inner{70, 50, false, "the hooked window's own child"};
    const Spot lastPixel{99, 79, true, "the hooked window's last pixel, under the window above"};
    Spot aboveCut = lastPixel;
    aboveCut.painted = false;

    struct Case {
        std::int32_t level;
        std::vector<Spot> spots;
    };
    const std::vector<Case> cases = {
        // One up: the container's tree, which holds neither the top nor what sits on it.
        {5, {middle, overlapping, overlappingEdge, besideOverlapping, hidden, ignored, inner, lastPixel}},
        // Two up and more: the top-level window's tree.
        {6, {middle, overlapping, overlappingEdge, besideOverlapping, hidden, ignored, inner, aboveCut}},
        {10, {middle, overlapping, overlappingEdge, besideOverlapping, hidden, ignored, inner, aboveCut}},
        {3, {middle, overlapping, overlappingEdge, besideOverlapping, hidden, ignored, inner, aboveCut}},
        // The hooked window's own children only.
        {4, {middle, {10, 10, true, "the overlapping sibling"}, hidden, ignored, inner, lastPixel}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(InstallSmartErase(hooked_, 0xFFFFFF, c.level), 1);
        EXPECT_EQ(canvas_.Erase(hooked_), 1);
        ExpectSpots(canvas_, c.spots, White, ("level " + std::to_string(c.level)).c_str());
        EXPECT_EQ(canvas_.At(100, 40), Untouched) << "painted outside the hooked window's client area";
        ASSERT_EQ(InstallSmartErase(hooked_, 0xFFFFFF, 2), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(OnTheScreen, AncestorLevels,
                         ::testing::Values(AncestorCase{100, 80}, AncestorCase{-400, -300}),
                         [](const ::testing::TestParamInfo<AncestorCase>& param) {
                             return param.param.screenX < 0 ? std::string("AtNegativeCoordinates")
                                                           : std::string("AtPositiveCoordinates");
                         });

}  // namespace
}  // namespace zqc
