#pragma once
// A platform for the shell's tests whose hooks note their calls, and one shell over it with a
// window-state file in a folder of its own.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_shell.h"
#include "test_executor.h"

namespace stowly::testing {

inline const PageAddress SHELL_ADDRESS{"app://own/", "app://own/index.html"};

using Journal = std::vector<std::string>;

// A platform whose hooks note their calls. The web view and the bridge are ready at once, as
// on a toolkit that makes them at once, unless a test holds them to answer later.
class FakeWindow final : public ShellWindow {
public:
    void show(Focus focus) override {
        journal.push_back(focus == Focus::Take ? "show(take)" : "show(leave)");
        visible = true;
    }
    bool is_visible() const override { return visible; }
    Result<Unit> create_window() override {
        journal.push_back("create_window");
        if (!window_fails.empty()) return fail(window_fails);
        return Unit{};
    }
    void create_view(Ready ready) override {
        journal.push_back("create_view");
        if (!view_refused.empty()) return ready(fail(view_refused));
        if (hold_view) return void(view_ready = std::move(ready));
        ready(Unit{});
    }
    void add_bridge(Ready ready) override {
        journal.push_back("add_bridge");
        if (hold_bridge) return void(bridge_ready = std::move(ready));
        ready(Unit{});
    }
    Result<Unit> load_page() override {
        journal.push_back("load_page");
        if (!page_fails.empty()) return fail(page_fails);
        return Unit{};
    }
    void apply_state(const WindowState& state) override {
        journal.push_back("apply_state(" + std::to_string(state.width) + "x" + std::to_string(state.height) + ")");
    }
    WindowState current_state() const override {
        WindowState state{.width = 1000, .height = 700, .x = 5, .y = 6};
        state.visible = visible;
        return state;
    }
    Result<int> run_loop() override {
        journal.push_back("run_loop");
        return loop ? loop() : Result<int>(0);
    }
    // Like a toolkit's window, it says it is gone before destroy() returns.
    void destroy() override {
        journal.push_back("destroy");
        if (gone) gone();
    }
    void release_view() override { journal.push_back("release_view"); }
    void send_to_page(const std::string& text) override { sent.push_back(text); }
    void run_folder_dialog(const std::string& title, Reply answer) override {
        dialog_titles.push_back(title);
        answer(Json("/chosen/in/the/dialog"));
    }

    bool has(const std::string& entry) const {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    bool visible = false;
    std::string window_fails;
    std::string view_refused;  // answered before create_view returns
    std::string page_fails;
    bool hold_view = false;
    bool hold_bridge = false;
    Ready view_ready;
    Ready bridge_ready;
    std::function<Result<int>()> loop;
    std::function<void()> gone;
    Journal journal;
    std::vector<std::string> sent;
    std::vector<std::string> dialog_titles;
};

// One shell over a fake window, with a window-state file in a folder of its own.
class Shell {
public:
    explicit Shell(std::chrono::milliseconds reveal_after = std::chrono::hours(1),
                   Transport transport = Transport::Replies, bool automation = false,
                   std::chrono::milliseconds finish_work_within = FINISH_WORK_WITHIN) {
        std::filesystem::create_directories(m_folder);
        setup.automation = automation;
        setup.page_html = "<!doctype html><title>Stowly</title>";
        setup.page_policy = "default-src 'none'";
        setup.window.min_width = 900;
        setup.window.min_height = 600;
        setup.commands = [this](std::shared_ptr<EventSink>, WindowControl*) {
            window.journal.push_back("commands");
            return std::vector<Command>{{"ping", RunsOn::UiThread, [](const Args&) -> Result<Job> {
                                             return Job([] { return Result<Json>(Json("pong")); });
                                         }}};
        };
        shell = std::make_unique<AppShell>(
            setup, ui, window,
            ShellOptions{SHELL_ADDRESS, transport, state_file,
                         [](const FetchRequest&) -> Result<FetchResponse> { return fail("no network here"); },
                         reveal_after, finish_work_within});
        window.gone = [this] { shell->on_window_gone(); };
    }
    ~Shell() {
        shell.reset();
        std::filesystem::remove_all(m_folder);
    }

    void remember(const std::string& text) { std::ofstream(state_file) << text; }
    std::string remembered() const {
        std::ifstream in(state_file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The user closes the window: the platform says so, then the window goes.
    void close() {
        shell->on_close();
        shell->on_window_gone();
    }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("stowly-shell-" + std::to_string(std::random_device()()));
    std::filesystem::path state_file = m_folder / ".window-state.json";
    AppSetup setup;
    std::shared_ptr<TestUi> ui = std::make_shared<TestUi>();
    FakeWindow window;
    std::unique_ptr<AppShell> shell;
};

}  // namespace stowly::testing
