#pragma once
// The application's window as every platform has it. The shell drives start-up and shutdown
// in one order for both platforms (window, command table, web view, then its bridge and the
// page as soon as the view is ready, remembered state, reveal fallback, event loop; on close
// the state is saved before the view goes). It owns the bridge between the page and the
// commands, the fallback that shows a window whose page never said it was ready, the
// automation's answer to the folder dialog and the window-state file. A platform's window
// implements the hooks below with its toolkit's calls alone.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_host.h"
#include "app/bridge_router.h"
#include "app/page_channel.h"
#include "core/watchdog.h"
#include "core/window_state.h"
#include "core/worker_pool.h"

namespace stowly {

// How long a window stays hidden waiting for its page to say it is ready before it is shown
// anyway, without taking the focus.
inline constexpr std::chrono::milliseconds REVEAL_AFTER = std::chrono::seconds(4);

// How long a closing shell waits for jobs still running (a stopped scan ends within
// milliseconds) before it goes anyway; what outlasts this holds its own references.
inline constexpr std::chrono::milliseconds FINISH_WORK_WITHIN = std::chrono::seconds(2);

// Called on the UI thread once a step that may finish later has finished, or failed.
using Ready = std::function<void(Result<Unit>)>;

// What the shell asks of one platform's window. Every hook is called on the UI thread.
class ShellWindow : public WindowControl {
public:
    // Makes the top-level window, hidden, at its configured size.
    virtual Result<Unit> create_window() = 0;
    // Makes the web view inside the window. `ready` may run before this returns; a window
    // closed while the view was being made may never call it.
    virtual void create_view(Ready ready) = 0;
    // Puts the platform's bridge script in place for every document the view loads from now on.
    virtual void add_bridge(Ready ready) = 0;
    virtual Result<Unit> load_page() = 0;
    // Size, position and the maximised, full-screen and frame flags; showing is the shell's.
    virtual void apply_state(const WindowState& state) = 0;
    virtual WindowState current_state() const = 0;
    // Runs the event loop until the window is gone; answers its quit status.
    virtual Result<int> run_loop() = 0;
    // Ends the window at once, without saving its state: start-up has failed.
    virtual void destroy() = 0;
    // The window is gone: lets the web view go before its runtime does.
    virtual void release_view() = 0;
    // Hands one text to the page through the platform's transport (see Transport).
    virtual void send_to_page(const std::string& text) = 0;
    // Runs the platform's folder dialog and answers the chosen path, or null when cancelled.
    virtual void run_folder_dialog(const std::string& title, Reply answer) = 0;
};

// How the page and the host talk on one platform.
enum class Transport {
    // Each message comes with its own reply; events reach the page as scripts it runs.
    Replies,
    // Plain messages both ways: a request carries an id and is answered {id, value} or
    // {id, error}; an event is {event, payload}.
    Messages,
};

// An HTTP request on the platform's stack; runs on a worker thread.
using HttpFetch = std::function<Result<FetchResponse>(const FetchRequest&)>;

// What differs between the platforms besides the hooks.
struct ShellOptions {
    PageAddress address;
    Transport transport = Transport::Replies;
    std::filesystem::path state_file;
    HttpFetch http;
    std::chrono::milliseconds reveal_after = REVEAL_AFTER;
    std::chrono::milliseconds finish_work_within = FINISH_WORK_WITHIN;
};

// The way from any thread to the page, shared by the shell and every job still running: it
// keeps the UI executor alive and reaches the window only on the UI thread while the window
// is open, so an event or answer that arrives after the shell has gone is dropped.
class PageLink;

class AppShell final : public EventSink {
public:
    // `ui` runs tasks on the window's thread and may outlive the window: late answers and
    // events are posted to it after the shell is gone, and dropped there. The shell's end
    // stops scans and waits a little for jobs still running (`finish_work_within`).
    AppShell(const AppSetup& setup, std::shared_ptr<UiExecutor> ui, ShellWindow& window, ShellOptions options);
    ~AppShell() override;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // start(), the event loop, finish().
    Result<int> run();
    // Makes the window, the command table and the web view, loads the page once the bridge is
    // in place, applies the remembered state and starts the reveal fallback. The web view may
    // be finished later, inside the event loop.
    Result<Unit> start();
    // The program's outcome once the event loop has ended with this quit status: a failure on
    // the way ends it with that failure's text.
    Result<int> finish(int quit_status);

    // The platform's window is closing (or the session ending): its state is saved.
    void on_close();
    // The platform's window is gone: the web view goes, and nothing touches the window again.
    void on_window_gone();
    // Ends the program with this failure (the first one given wins) and the window with it.
    void fail_with(std::string why);

    // The page request below the app's origin, answered from memory.
    PageResponse answer_page_request(std::string_view uri) const;
    // One message from the page at `source`. Only the app's own page is answered: with
    // Transport::Replies through `reply`, with Transport::Messages by a message to the page.
    void receive(std::string_view source, std::string_view text, Reply reply = {});
    // Hands a host event to the page; callable from any thread.
    void emit(std::string_view event, const Json& payload) override;

private:
    void view_made(Result<Unit> made);
    void bridge_added(Result<Unit> added);
    void apply_remembered_state();
    void start_reveal_fallback();
    void pick_folder(const std::string& title, Reply answer);

    const AppSetup& m_setup;
    std::shared_ptr<UiExecutor> m_ui;
    ShellWindow& m_window;
    ShellOptions m_options;
    std::optional<std::string> m_failure;
    // True while the window is open. Tasks posted to the UI thread hold it weakly and do
    // nothing once the window or the shell is gone.
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
    std::shared_ptr<PageLink> m_link;
    WorkerPool m_pool;
    std::unique_ptr<Dispatcher> m_dispatcher;
    BridgeServices m_bridge;
    std::unique_ptr<Watchdog> m_reveal;  // last, so its thread has ended before the rest goes
};

}  // namespace stowly
