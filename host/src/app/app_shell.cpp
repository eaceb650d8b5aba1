#include "app/app_shell.h"

#include <cstdlib>

namespace stowly {

AppShell::AppShell(const AppSetup& setup, std::shared_ptr<UiExecutor> ui, ShellWindow& window, HttpFetch http,
                   std::chrono::milliseconds reveal_after)
    : m_setup(setup), m_ui(std::move(ui)), m_window(window), m_reveal_after(reveal_after) {
    m_bridge.pool = &m_pool;
    m_bridge.post_to_ui = [ui = m_ui](Task task) { ui->post(std::move(task)); };
    m_bridge.pick_folder = [this](const std::string& title, Reply answer) { pick_folder(title, std::move(answer)); };
    m_bridge.http = std::move(http);
    m_bridge.sites = m_setup.fetch.sites;
    m_bridge.log_calls = std::getenv("STOWLY_LOG_CALLS") != nullptr;
}

AppShell::~AppShell() { m_reveal.reset(); }

void AppShell::start() {
    m_dispatcher = std::make_unique<Dispatcher>(m_setup.commands(m_window, &m_window), *m_ui, m_pool);
    m_bridge.dispatcher = m_dispatcher.get();
}

void AppShell::start_reveal_fallback() {
    std::weak_ptr<bool> alive = m_alive;
    m_reveal = std::make_unique<Watchdog>(m_reveal_after, nullptr, [ui = m_ui, alive, window = &m_window] {
        ui->post([alive, window] {
            if (alive.lock() && !window->is_visible()) window->show(Focus::Leave);
        });
    });
}

void AppShell::handle_message(const Json& message, const Reply& answer) {
    handle_bridge_message(message, m_bridge, answer);
}

void AppShell::pick_folder(const std::string& title, Reply answer) {
    if (const char* canned = std::getenv("STOWLY_AUTOMATION_PICK_FOLDER"); canned && m_setup.automation)
        return answer(*canned ? Json(canned) : Json(nullptr));
    // The dialog runs its own loop; start it after the message handler has returned.
    std::weak_ptr<bool> alive = m_alive;
    m_ui->post([alive, window = &m_window, title, answer] {
        if (alive.lock()) window->run_folder_dialog(title, answer);
    });
}

}  // namespace stowly
