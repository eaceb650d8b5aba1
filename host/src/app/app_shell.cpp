#include "app/app_shell.h"

#include <algorithm>
#include <cstdlib>

#include "app/window_state_file.h"

namespace stowly {

class PageLink final : public EventSink {
public:
    PageLink(std::shared_ptr<UiExecutor> ui, ShellWindow& window, std::weak_ptr<bool> open, Transport transport)
        : m_ui(std::move(ui)), m_window(window), m_open(std::move(open)), m_transport(transport) {}

    void emit(std::string_view event, const Json& payload) override {
        deliver(m_transport == Transport::Replies ? event_script(event, payload)
                                                  : page_text(event_message(event, payload)));
    }

    // Posts `text` to the page from any thread; dropped once the window is gone.
    void deliver(std::string text) {
        post_to_window([text = std::move(text)](ShellWindow& window) { window.send_to_page(text); });
    }

    // Runs `step` on the UI thread with the window, unless the window is gone by then. The
    // window outlives the shell that says it is open, so it is touched only while that holds.
    void post_to_window(std::function<void(ShellWindow&)> step) {
        m_ui->post([open = m_open, window = &m_window, step = std::move(step)] {
            if (auto still = open.lock(); still && *still) step(*window);
        });
    }

private:
    std::shared_ptr<UiExecutor> m_ui;
    ShellWindow& m_window;
    std::weak_ptr<bool> m_open;
    Transport m_transport;
};

AppShell::AppShell(const AppSetup& setup, std::shared_ptr<UiExecutor> ui, ShellWindow& window, ShellOptions options)
    : m_setup(setup), m_ui(std::move(ui)), m_window(window), m_options(std::move(options)) {
    m_link = std::make_shared<PageLink>(m_ui, m_window, m_open, m_options.transport);
    m_bridge.pool = &m_pool;
    m_bridge.post_to_ui = [ui = m_ui](Task task) { ui->post(std::move(task)); };
    m_bridge.pick_folder = [this](const std::string& title, Reply answer) { pick_folder(title, std::move(answer)); };
    m_bridge.http = m_options.http;
    m_bridge.sites = m_setup.fetch.sites;
    m_bridge.log_calls = std::getenv("STOWLY_LOG_CALLS") != nullptr;
}

AppShell::~AppShell() {
    m_reveal.reset();
    // The table goes first: that ends a scan still running, whose worker then returns at once.
    m_bridge.dispatcher = nullptr;
    m_dispatcher.reset();
    m_pool.wait_until_idle(m_options.finish_work_within);
}

Result<int> AppShell::run() {
    TRY(start());
    Result<int> status = m_window.run_loop();
    TRY(status);
    return finish(status.value());
}

Result<Unit> AppShell::start() {
    TRY(m_window.create_window());
    m_dispatcher = std::make_unique<Dispatcher>(m_setup.commands(m_link, &m_window), m_ui, m_pool);
    m_bridge.dispatcher = m_dispatcher.get();
    std::weak_ptr<bool> open = m_open;
    m_window.create_view([this, open](Result<Unit> made) {
        if (auto still = open.lock(); still && *still) view_made(std::move(made));
    });
    // A runtime that refuses at once ends start-up here, with the window.
    if (m_failure) return fail(*m_failure);
    apply_remembered_state();
    start_reveal_fallback();
    return Unit{};
}

Result<int> AppShell::finish(int quit_status) {
    if (m_failure) return fail(*m_failure);
    return quit_status;
}

void AppShell::view_made(Result<Unit> made) {
    if (!made) return fail_with(made.error());
    // The bridge must be in place before the page's first script, so the page is loaded only
    // once the script is registered.
    std::weak_ptr<bool> open = m_open;
    m_window.add_bridge([this, open](Result<Unit> added) {
        if (auto still = open.lock(); still && *still) bridge_added(std::move(added));
    });
}

void AppShell::bridge_added(Result<Unit> added) {
    if (!added) return fail_with(added.error());
    if (Result<Unit> loaded = m_window.load_page(); !loaded) fail_with(loaded.error());
}

void AppShell::apply_remembered_state() {
    std::optional<WindowState> state = read_window_state(m_options.state_file, m_setup.window.label);
    if (!state) return;
    state->width = std::max(state->width, m_setup.window.min_width);
    state->height = std::max(state->height, m_setup.window.min_height);
    m_window.apply_state(*state);
    if (state->visible) m_window.show(Focus::Take);
}

void AppShell::on_close() {
    if (*m_open) write_window_state(m_options.state_file, m_setup.window.label, m_window.current_state());
}

void AppShell::on_window_gone() {
    if (!*m_open) return;
    *m_open = false;
    m_window.release_view();
}

void AppShell::fail_with(std::string why) {
    if (!m_failure) m_failure = std::move(why);
    if (*m_open) m_window.destroy();
}

void AppShell::start_reveal_fallback() {
    m_reveal = std::make_unique<Watchdog>(m_options.reveal_after, nullptr, [this] {
        m_link->post_to_window([](ShellWindow& window) {
            if (!window.is_visible()) window.show(Focus::Leave);
        });
    });
}

PageResponse AppShell::answer_page_request(std::string_view uri) const {
    return page_response(m_options.address, uri, m_setup.page_html, m_setup.page_policy);
}

void AppShell::receive(std::string_view source, std::string_view text, Reply reply) {
    const bool own_page = is_app_uri(m_options.address, source);
    Json message = Json::parse(text.begin(), text.end(), nullptr, false);
    if (m_options.transport == Transport::Replies) {
        if (!own_page) return reply(fail("the host answers only its own page"));
        return handle_bridge_message(message, m_bridge, reply);
    }
    // A page from elsewhere is told nothing, and a message without an id has no one to answer.
    if (!own_page || !message.is_object() || !message.contains("id")) return;
    // Answers run on the UI thread, possibly after the shell has gone, and wait in the UI
    // executor's queue until then: held strongly, the link would keep that executor alive
    // from inside its own queue.
    handle_bridge_message(message, m_bridge,
                          [link = std::weak_ptr<PageLink>(m_link), id = message["id"]](Result<Json> result) {
                              if (auto still = link.lock()) still->deliver(page_text(answer_message(id, result)));
                          });
}

void AppShell::emit(std::string_view event, const Json& payload) { m_link->emit(event, payload); }

void AppShell::pick_folder(const std::string& title, Reply answer) {
    if (const char* canned = std::getenv("STOWLY_AUTOMATION_PICK_FOLDER"); canned && m_setup.automation)
        return answer(*canned ? Json(canned) : Json(nullptr));
    // The dialog runs its own loop; start it after the message handler has returned.
    m_link->post_to_window([title, answer](ShellWindow& window) { window.run_folder_dialog(title, answer); });
}

}  // namespace stowly
