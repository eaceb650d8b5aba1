/*
 * Owns the native top-level window: creates it hidden, shows it, paints its background and tracks
 * its placement. Windows delivers messages to window_proc, which finds the object through the
 * window's user data and passes them to handle; handle updates m_state and calls the hooks that
 * are set. create must succeed before apply_state, and apply_state must come before the first show
 * for a remembered maximised state to take effect. Sizes in m_state are logical content pixels,
 * while positions are physical screen coordinates of the outer frame.
 */
#include "window/windows/main_window.h"

#include <algorithm>
#include <string_view>

#include "os/windows/text.h"
#include "window/windows/dpi.h"
#include "window/windows/theme.h"

namespace stowly::win {

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"StowlyMainWindow";
constexpr int ICON_ID = 32512;
constexpr DWORD STYLE = WS_OVERLAPPEDWINDOW;

// MulDiv rounds to the nearest integer: 800 logical pixels at 144 DPI become 1200 physical ones,
// and unscaled turns 1200 back into 800.
int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }
int unscaled(int physical, UINT dpi) { return MulDiv(physical, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi)); }

// The outer size of a window whose content area is width × height logical pixels.
SIZE frame_size(int width, int height, UINT dpi) {
    RECT rect{0, 0, scaled(width, dpi), scaled(height, dpi)};
    adjust_frame_for_dpi(rect, STYLE, dpi);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

MainWindow::MainWindow(const WindowConfig& config, WindowExecutor& tasks) : m_config(config), m_tasks(tasks) {}

// DestroyWindow sends WM_DESTROY before it returns, so the task executor and whatever the hooks
// use must still be alive here. The brush goes last because the window paints with it.
MainWindow::~MainWindow() {
    if (m_window) DestroyWindow(m_window);
    if (m_background) DeleteObject(m_background);
}

Result<Unit> MainWindow::create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &MainWindow::window_proc;
    type.hInstance = instance;
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ICON_ID));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ICON_ID), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    // No class brush: the window paints the page's own background itself (WM_ERASEBKGND), so
    // there is no white flash before the web view's first frame.
    type.hbrBackground = nullptr;
    type.lpszClassName = WINDOW_CLASS;
    // A class left registered by an earlier window in this process is reused.
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return fail("cannot register the window class: " + system_error_text(GetLastError()));

    // No window exists yet to ask for its monitor's DPI, so the system's is used.
    UINT dpi = system_dpi();
    SIZE size = frame_size(m_config.width, m_config.height, dpi);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centres the frame in the work area: 1920 wide with a 1200 frame gives an offset of 360. A
    // frame larger than the area gets offset 0, which keeps its title bar reachable.
    int x = work.left + std::max(0L, (work.right - work.left - size.cx) / 2);
    int y = work.top + std::max(0L, (work.bottom - work.top - size.cy) / 2);
    std::wstring title = to_wide(m_config.title);
    m_state.width = m_config.width;
    m_state.height = m_config.height;
    // Passing this lets window_proc bind the object during creation, so m_window is already set
    // when the call returns.
    HWND window = CreateWindowExW(0, WINDOW_CLASS, title.c_str(), STYLE, x, y, size.cx, size.cy, nullptr, nullptr,
                                  instance, this);
    if (!window) return fail("cannot create the window: " + system_error_text(GetLastError()));
    apply_theme();
    m_tasks.attach(window);
    return Unit{};
}

RECT MainWindow::content_bounds() const {
    RECT bounds{};
    GetClientRect(m_window, &bounds);
    return bounds;
}

void MainWindow::show(Focus focus) {
    if (!m_window) return;
    if (!IsWindowVisible(m_window)) {
        // The remembered maximised state takes precedence over the focus choice.
        int command = m_show_maximized ? SW_SHOWMAXIMIZED : focus == Focus::Take ? SW_SHOW : SW_SHOWNOACTIVATE;
        ShowWindow(m_window, command);
    } else if (IsIconic(m_window) && focus == Focus::Take) {
        ShowWindow(m_window, SW_RESTORE);
    }
    if (focus == Focus::Take) {
        SetForegroundWindow(m_window);
        if (m_hooks.focused) m_hooks.focused();
    }
}

void MainWindow::apply_theme() {
    m_dark = system_prefers_dark();
    // Runs again on each colour change, so the previous brush is freed first to avoid leaking a
    // GDI object.
    if (m_background) DeleteObject(m_background);
    m_background = CreateSolidBrush(page_background(m_dark));
    apply_title_bar_theme(m_window, m_dark);
}

void MainWindow::set_content_visible(bool visible) {
    // WM_SHOWWINDOW and WM_SIZE can both report the same change; the hook hears only real
    // transitions.
    if (visible == m_content_visible) return;
    m_content_visible = visible;
    if (m_hooks.content_visible) m_hooks.content_visible(visible);
}

void MainWindow::remember_placement() {
    // Minimised and maximised bounds are skipped, so m_state keeps the placement the window
    // returns to when restored.
    if (IsIconic(m_window) || IsZoomed(m_window)) return;
    RECT frame{}, client{};
    GetWindowRect(m_window, &frame);
    GetClientRect(m_window, &client);
    UINT dpi = window_dpi(m_window);
    // Stores the client size, not the frame's, because apply_state adds the frame again through
    // frame_size; saving the outer size would make the window grow with every restart.
    m_state.width = unscaled(client.right - client.left, dpi);
    m_state.height = unscaled(client.bottom - client.top, dpi);
    m_state.x = frame.left;
    m_state.y = frame.top;
}

void MainWindow::apply_state(const WindowState& state) {
    m_state = state;
    UINT dpi = window_dpi(m_window);
    SIZE size = frame_size(state.width, state.height, dpi);
    RECT frame{};
    GetWindowRect(m_window, &frame);
    int x = frame.left, y = frame.top;
    // A remembered position on a monitor that is no longer there would hide the window.
    if (state.x && state.y) {
        RECT wanted{*state.x, *state.y, *state.x + size.cx, *state.y + size.cy};
        if (MonitorFromRect(&wanted, MONITOR_DEFAULTTONULL)) x = *state.x, y = *state.y;
    }
    // Moving or resizing sends WM_MOVE and WM_SIZE, through which remember_placement rewrites the
    // size and position in m_state.
    SetWindowPos(m_window, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The host never puts its window into full screen, and its frame is always the system's,
    // so of the remembered flags only maximised (and visible, which the caller shows) apply.
    m_state.fullscreen = false;
    m_state.decorations = true;
    // Only noted here; show applies it, so the normal size set above remains the one to restore
    // to.
    m_show_maximized = state.maximized;
}

WindowState MainWindow::current_state() const {
    // Size and position come from the last normal placement, while the maximised and visible flags
    // are read live.
    WindowState state = m_state;
    state.maximized = m_window && IsZoomed(m_window);
    state.visible = is_visible();
    return state;
}

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that arrive before WM_NCCREATE find no object in the user data and go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle(window, message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT MainWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_RUN_TASKS:
            m_tasks.run_pending();
            return 0;
        case WM_GETMINMAXINFO: {
            // The minimum is configured as content size, but Windows expects the outer frame in
            // physical pixels.
            SIZE least = frame_size(m_config.min_width, m_config.min_height, window_dpi(window));
            reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {least.cx, least.cy};
            return 0;
        }
        case WM_SHOWWINDOW:
            // Sent before the window appears, so the web view draws its first frame in time.
            set_content_visible(wparam && !IsIconic(window));
            return 0;
        case WM_SIZE:
            if (wparam == SIZE_MINIMIZED) {
                set_content_visible(false);
            } else {
                // A hidden window can be resized too, for instance by apply_state, and its content
                // must not be marked visible for that.
                if (IsWindowVisible(window)) set_content_visible(true);
                if (m_hooks.resized) m_hooks.resized();
            }
            remember_placement();
            return 0;
        case WM_ERASEBKGND: {
            RECT area{};
            GetClientRect(window, &area);
            FillRect(reinterpret_cast<HDC>(wparam), &area, m_background);
            // Nonzero tells Windows that the background is already erased.
            return 1;
        }
        case WM_SETTINGCHANGE:
            // This message announces many kinds of settings; lparam may be null and otherwise
            // names the area that changed.
            if (lparam && std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet") {
                apply_theme();
                InvalidateRect(window, nullptr, TRUE);
                if (m_hooks.theme_changed) m_hooks.theme_changed();
            }
            return 0;
        case WM_MOVE:
            remember_placement();
            if (m_hooks.moved) m_hooks.moved();
            return 0;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            // The suggested rectangle suits the new DPI; applying it sends WM_SIZE, so the resized
            // hook follows from there.
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SETFOCUS:
            if (m_hooks.focused) m_hooks.focused();
            return 0;
        case WM_CLOSE:
            // Runs before destruction, while current_state can still read the live window.
            if (m_hooks.closing) m_hooks.closing();
            DestroyWindow(window);
            return 0;
        case WM_ENDSESSION:
            // Zero in wparam means the session is not ending after all. Otherwise the process may
            // be ended once this returns, without a WM_CLOSE.
            if (wparam && m_hooks.closing) m_hooks.closing();
            return 0;
        case WM_DESTROY:
            // Tasks are detached before the handle dies, and the destroying hook runs while
            // m_window is still set. Clearing it afterwards keeps the destructor from destroying
            // the window twice.
            m_tasks.detach();
            if (m_hooks.destroying) m_hooks.destroying();
            m_window = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace stowly::win
