// The main window under a display: Wine's null display driver when run by the build script.
#include <gtest/gtest.h>

#include <vector>

#include "window/windows/main_window.h"

using namespace stowly;
using win::MainWindow;

namespace {

// Small enough to fit Wine's 1024 × 768 screen, so the system does not clamp it. The minimum is
// half the starting size, which leaves room to test shrinking.
WindowConfig small_config() {
    WindowConfig config;
    config.width = 600;
    config.height = 400;
    config.min_width = 300;
    config.min_height = 200;
    return config;
}

// Converts the content area back to logical pixels, so tests can compare with configured sizes at
// any scaling: at 144 DPI, 900 physical pixels give 600. Right and bottom serve as width and
// height, which relies on the bounds starting at zero.
SIZE content_size(const MainWindow& window) {
    RECT bounds = window.content_bounds();
    UINT dpi = GetDpiForWindow(window.handle());
    return {MulDiv(bounds.right, 96, static_cast<int>(dpi)), MulDiv(bounds.bottom, 96, static_cast<int>(dpi))};
}

// Moves the window so that its content area is width × height logical pixels at (x, y).
void place(const MainWindow& window, int x, int y, int width, int height) {
    UINT dpi = GetDpiForWindow(window.handle());
    RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
    // Grows the content rectangle by the frame and title bar. Left and top turn negative, which is
    // why the outer size is taken as a difference below.
    AdjustWindowRectExForDpi(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    SetWindowPos(window.handle(), nullptr, x, y, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The executor and the list of states belong to the fixture, so they outlive the windows that
// tests create in their bodies.
class MainWindowTest : public testing::Test {
protected:
    // The state the window reports as it closes, as the shell would save it.
    void note_closing(MainWindow& window) {
        // The state is read inside the hook, at the moment of closing, when the handle can still
        // be asked. The hook keeps a reference to the window, so that object must stay where it is
        // while the hook can run.
        win::WindowHooks hooks;
        hooks.closing = [this, &window] { m_closed.push_back(window.current_state()); };
        window.set_hooks(std::move(hooks));
    }

    win::WindowExecutor m_tasks;
    std::vector<WindowState> m_closed;
};

TEST_F(MainWindowTest, StartsHiddenAtTheConfiguredContentSize) {
    MainWindow window(small_config(), m_tasks);
    ASSERT_TRUE(window.create().ok());
    EXPECT_FALSE(window.is_visible());
    SIZE size = content_size(window);
    EXPECT_EQ(size.cx, 600);
    EXPECT_EQ(size.cy, 400);
    wchar_t title[32];
    GetWindowTextW(window.handle(), title, 32);
    EXPECT_EQ(std::wstring(title), L"Stowly");
}

TEST_F(MainWindowTest, TheApplicationWindowOpensAt1380By900) {
    // The system clamps a new window to the screen. Wine's display-less driver has a screen of
    // 1024 × 768, so there only a real display can show the full size.
    if (GetSystemMetrics(SM_CXMAXTRACK) < 1400 || GetSystemMetrics(SM_CYMAXTRACK) < 960)
        GTEST_SKIP() << "the screen is smaller than the window";
    // A default WindowConfig is what carries the 1380 × 900 size.
    MainWindow window(WindowConfig{}, m_tasks);
    ASSERT_TRUE(window.create().ok());
    SIZE size = content_size(window);
    EXPECT_EQ(size.cx, 1380);
    EXPECT_EQ(size.cy, 900);
}

TEST_F(MainWindowTest, IsCentredOnTheWorkArea) {
    MainWindow window(small_config(), m_tasks);
    ASSERT_TRUE(window.create().ok());
    RECT frame{}, work{};
    GetWindowRect(window.handle(), &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The gaps on both sides may differ by one pixel, for an odd remainder: a spare width of 423
    // splits into 211 and 212.
    EXPECT_LE(std::abs((frame.left - work.left) - (work.right - frame.right)), 1);
    EXPECT_LE(std::abs((frame.top - work.top) - (work.bottom - frame.bottom)), 1);
}

TEST_F(MainWindowTest, CannotBeMadeSmallerThanTheMinimum) {
    MainWindow window(small_config(), m_tasks);
    ASSERT_TRUE(window.create().ok());
    window.show(Focus::Leave);
    // Asks for 100 × 50, under the configured 300 × 200; the window must answer with its minimum
    // in both directions.
    place(window, 0, 0, 100, 50);
    SIZE size = content_size(window);
    EXPECT_EQ(size.cx, 300);
    EXPECT_EQ(size.cy, 200);
}

TEST_F(MainWindowTest, ClosingReportsSizePositionAndVisibilityAndTakesThemBack) {
    {
        MainWindow window(small_config(), m_tasks);
        ASSERT_TRUE(window.create().ok());
        note_closing(window);
        window.show(Focus::Take);
        place(window, 30, 40, 700, 500);
        // SendMessageW returns only after the message is handled, so the handle is already null on
        // the next line.
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(window.handle(), nullptr);
    }
    // Counted after the window object is gone, so a second report from its destructor would show
    // up here.
    ASSERT_EQ(m_closed.size(), 1u);
    const WindowState& closed = m_closed.front();
    EXPECT_EQ(closed.width, 700);
    EXPECT_EQ(closed.height, 500);
    EXPECT_EQ(closed.x, 30);
    EXPECT_EQ(closed.y, 40);
    EXPECT_TRUE(closed.visible);
    EXPECT_FALSE(closed.maximized);

    // A second window built from the same small configuration, so 700 × 500 at (30, 40) can come
    // only from the applied state.
    MainWindow again(small_config(), m_tasks);
    ASSERT_TRUE(again.create().ok());
    again.apply_state(closed);
    EXPECT_FALSE(again.is_visible()) << "showing is the caller's";
    SIZE size = content_size(again);
    EXPECT_EQ(size.cx, 700);
    EXPECT_EQ(size.cy, 500);
    RECT frame{};
    GetWindowRect(again.handle(), &frame);
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 40);
}

TEST_F(MainWindowTest, AWindowClosedWhileHiddenReportsItselfHidden) {
    MainWindow window(small_config(), m_tasks);
    ASSERT_TRUE(window.create().ok());
    note_closing(window);
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(m_closed.size(), 1u);
    EXPECT_FALSE(m_closed.front().visible);
}

// WM_ENDSESSION carries in wParam whether the session really ends. When it is FALSE another
// program held up the shutdown and the window goes on, so nothing may be reported.
TEST_F(MainWindowTest, TheEndOfTheSessionReportsTheStateAsAClosingDoes) {
    struct Case {
        const char* name;
        WPARAM ending;
        std::size_t reported;
    } cases[] = {
        {"the session ends", TRUE, 1},
        {"the end of the session was cancelled", FALSE, 0},
    };
    for (const Case& c : cases) {
        // Both cases share the fixture's list, so the first one's report must be cleared.
        m_closed.clear();
        MainWindow window(small_config(), m_tasks);
        ASSERT_TRUE(window.create().ok()) << c.name;
        note_closing(window);
        SendMessageW(window.handle(), WM_ENDSESSION, c.ending, 0);
        EXPECT_EQ(m_closed.size(), c.reported) << c.name;
    }
}

TEST_F(MainWindowTest, APositionOffEveryMonitorIsNotTakenBack) {
    MainWindow window(small_config(), m_tasks);
    ASSERT_TRUE(window.create().ok());
    // The position is far from any usual monitor, as if one had been unplugged since the state was
    // saved.
    window.apply_state(WindowState{.width = 700, .height = 500, .x = -30000, .y = -30000});
    EXPECT_FALSE(window.is_visible());
    RECT frame{}, work{};
    GetWindowRect(window.handle(), &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Fifty pixels of slack allow for a frame that reaches slightly past the work area.
    EXPECT_TRUE(frame.left >= work.left - 50 && frame.top >= work.top - 50);
    SIZE size = content_size(window);
    // Only the position is dropped; the saved width still applies.
    EXPECT_EQ(size.cx, 700);
}

}  // namespace
