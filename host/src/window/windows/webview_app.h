#pragma once
// The window and its web view, wired together. The runtime is reached only through the
// function that creates its environment, so the wiring can run against a stand-in.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app_host.h"
#include "app/app_shell.h"
#include "window/windows/com.h"
#include "window/windows/main_window.h"
#include "window/windows/ui_executor.h"

namespace stowly::win {

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR data_folder,
                                                   ICoreWebView2EnvironmentOptions* options,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

// Where the web view keeps the page's storage, and where the window remembers its state.
struct WebViewPlaces {
    std::filesystem::path data_folder;
    std::filesystem::path window_state;
};

// The page is served from this https address, which never reaches the network: every request
// below it is answered from memory. A .localhost name resolves to the machine itself without
// asking any name server, should a request ever slip past the filter.
inline const PageAddress ADDRESS{"https://stowly.localhost/", "https://stowly.localhost/index.html"};

class WebViewApp final : public ShellWindow {
public:
    WebViewApp(const AppSetup& setup, CreateEnvironment create, WebViewPlaces places);
    ~WebViewApp() override;
    WebViewApp(const WebViewApp&) = delete;
    WebViewApp& operator=(const WebViewApp&) = delete;

    // Makes the hidden window and asks the runtime for a web view; its answers, and everything
    // after, arrive through the thread's message loop.
    Result<Unit> start() { return m_shell.start(); }
    // The program's outcome once the message loop has ended with this quit status: a failure
    // of the web view on the way ends it with that failure's text.
    Result<int> finish(int quit_status) { return m_shell.finish(quit_status); }
    // start(), the message loop, finish().
    Result<int> run() { return m_shell.run(); }
    // Lets the web view go before its runtime and COM do.
    void release_view() override;

    HWND window() const { return m_window.handle(); }
    void show(Focus focus) override { m_window.show(focus); }
    bool is_visible() const override { return m_window.is_visible(); }

private:
    Result<Unit> create_window() override;
    void create_view(Ready ready) override;
    void add_bridge(Ready ready) override;
    Result<Unit> load_page() override;
    void apply_state(const WindowState& state) override { m_window.apply_state(state); }
    WindowState current_state() const override { return m_window.current_state(); }
    Result<int> run_loop() override;
    void destroy() override;
    void send_to_page(const std::string& json) override;
    void run_folder_dialog(const std::string& title, Reply answer) override;

    HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    HRESULT configure_view();
    HRESULT add_event_handlers();
    HRESULT add_window_handlers();
    void on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    void show_content(bool visible);
    void apply_background();
    // Hands a failure of the web view's making to the shell; the window ends with it.
    HRESULT abandon(std::string why);
    void serve(ICoreWebView2WebResourceRequestedEventArgs* args);

    const AppSetup& m_setup;
    CreateEnvironment m_create;
    WebViewPlaces m_places;
    // Shared with the workers, whose answers may arrive after the window is gone.
    std::shared_ptr<WindowExecutor> m_ui = std::make_shared<WindowExecutor>();
    AppShell m_shell;
    MainWindow m_window;
    Ready m_view_ready;
    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2> m_view;
};

}  // namespace stowly::win
