#pragma once

#include <windows.h>

#include <functional>

#include "app/window.h"
#include "core/config.h"
#include "core/result.h"
#include "core/window_state.h"
#include "window/windows/ui_executor.h"

namespace stowly::win {

// What the web view needs to hear from its window. Each may be left empty.
struct WindowHooks {
    std::function<void()> resized;  // the content area changed size
    // The content became visible (shown, restored, maximised) or hidden (hidden, minimised).
    std::function<void(bool visible)> content_visible;
    std::function<void()> theme_changed;  // the system switched between dark and light
    std::function<void()> moved;          // the window moved on the screen
    std::function<void()> focused;        // the window got the keyboard focus
    std::function<void()> closing;        // the user closes the window, or the session ends
    std::function<void()> destroying;     // the window is about to go; the message loop ends after
};

// The application's one top-level window: created hidden and centred at the configured
// content size, never smaller than the configured minimum; it reports its size, position,
// maximised state and visibility, and takes them back on the next run. Sizes in the
// configuration and the state are logical pixels; the window scales them by its monitor's DPI.
class MainWindow {
public:
    MainWindow(const WindowConfig& config, WindowExecutor& tasks);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Result<Unit> create();
    void set_hooks(WindowHooks hooks) { m_hooks = std::move(hooks); }

    // Takes back a remembered size, position and maximised state; showing is left to the caller.
    void apply_state(const WindowState& state);
    WindowState current_state() const;

    void show(Focus focus);
    bool is_visible() const { return m_window && IsWindowVisible(m_window); }
    // Shown and not minimised: what the web view should be told about its own visibility.
    bool content_visible() const { return m_content_visible; }
    bool dark() const { return m_dark; }
    HWND handle() const { return m_window; }
    RECT content_bounds() const;

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void remember_placement();
    void set_content_visible(bool visible);
    void apply_theme();

    WindowConfig m_config;
    WindowExecutor& m_tasks;
    WindowHooks m_hooks;
    HWND m_window = nullptr;
    bool m_show_maximized = false;
    bool m_content_visible = false;
    bool m_dark = false;
    HBRUSH m_background = nullptr;
    WindowState m_state;  // the last size and position while neither maximised nor minimised
};

}  // namespace stowly::win
