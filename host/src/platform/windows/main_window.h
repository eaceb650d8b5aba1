#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>

#include "core/config.h"
#include "core/result.h"
#include "core/window_state.h"
#include "platform/window.h"
#include "platform/windows/ui_executor.h"

namespace stowly::win {

// What the web view needs to hear from its window. Each may be left empty.
struct WindowHooks {
    std::function<void()> resized;     // the content area changed size
    std::function<void()> moved;       // the window moved on the screen
    std::function<void()> focused;     // the window got the keyboard focus
    std::function<void()> destroying;  // the window is about to go; the message loop ends after
};

// The application's one top-level window: created hidden and centred at the configured
// content size, never smaller than the configured minimum, its size, position, maximised
// state and visibility remembered in the window-state file. Sizes in the configuration and
// the file are logical pixels; the window scales them by its monitor's DPI.
class MainWindow {
public:
    MainWindow(const WindowConfig& config, std::filesystem::path state_file, WindowExecutor& tasks);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Result<Unit> create();
    void set_hooks(WindowHooks hooks) { m_hooks = std::move(hooks); }

    // Applies the remembered state; a window remembered as visible is shown and focused.
    void restore_state();
    void save_state();

    void show(Focus focus);
    bool is_visible() const { return m_window && IsWindowVisible(m_window); }
    HWND handle() const { return m_window; }
    RECT content_bounds() const;

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void remember_placement();

    WindowConfig m_config;
    std::filesystem::path m_state_file;
    WindowExecutor& m_tasks;
    WindowHooks m_hooks;
    HWND m_window = nullptr;
    bool m_show_maximized = false;
    WindowState m_state;  // the last size and position while neither maximised nor minimised
};

}  // namespace stowly::win
