#pragma once
// The application's window as every platform has it: the bridge between the page and the
// commands, the fallback that shows a window whose page never said it was ready, and the
// automation's answer to the folder dialog. A platform's window keeps only what its toolkit
// needs (making the window and web view, serving the page, the UI thread, the dialog itself)
// and hands the rest to an AppShell it owns.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/bridge_router.h"
#include "core/watchdog.h"
#include "core/worker_pool.h"
#include "platform/app_host.h"

namespace stowly {

// How long a window stays hidden waiting for its page to say it is ready before it is shown
// anyway, without taking the focus.
inline constexpr std::chrono::milliseconds REVEAL_AFTER = std::chrono::seconds(4);

// What the shell asks of one platform's window. Called on the UI thread.
class ShellWindow : public WindowControl, public EventSink {
public:
    // Runs the platform's folder dialog and answers the chosen path, or null when cancelled.
    virtual void run_folder_dialog(const std::string& title, Reply answer) = 0;
};

// An HTTP request on the platform's stack; runs on a worker thread.
using HttpFetch = std::function<Result<FetchResponse>(const FetchRequest&)>;

class AppShell {
public:
    // `ui` runs tasks on the window's thread and may outlive the window: late answers and
    // events are posted to it after the shell is gone.
    AppShell(const AppSetup& setup, std::shared_ptr<UiExecutor> ui, ShellWindow& window, HttpFetch http,
             std::chrono::milliseconds reveal_after = REVEAL_AFTER);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Builds the command table over the window, once the window exists.
    void start();
    // Shows the window after the reveal delay unless it is visible by then. The timer ends
    // with the shell, and a reveal posted before that is dropped once the shell is gone.
    void start_reveal_fallback();
    // Answers one message of the app's own page, exactly once.
    void handle_message(const Json& message, const Reply& answer);

private:
    void pick_folder(const std::string& title, Reply answer);

    const AppSetup& m_setup;
    std::shared_ptr<UiExecutor> m_ui;
    ShellWindow& m_window;
    std::chrono::milliseconds m_reveal_after;
    WorkerPool m_pool;
    std::unique_ptr<Dispatcher> m_dispatcher;
    BridgeServices m_bridge;
    // Tasks posted to the UI thread hold it weakly and do nothing once the shell is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<Watchdog> m_reveal;  // last, so its thread has ended before the rest goes
};

}  // namespace stowly
