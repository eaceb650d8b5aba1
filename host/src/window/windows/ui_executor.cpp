#include "window/windows/ui_executor.h"

namespace stowly::win {

void WindowExecutor::attach(HWND window) {
    std::lock_guard lock(m_mutex);
    m_window = window;
    wake_locked();
}

void WindowExecutor::detach() {
    std::lock_guard lock(m_mutex);
    m_window = nullptr;
}

void WindowExecutor::post(Task task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    wake_locked();
}

void WindowExecutor::run_pending() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = false;  // the message that called us is spent
    }
    for (;;) {
        Task task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            // Keep a wake-up queued for the rest: should this task run a modal loop, that
            // loop dispatches it and the later tasks run there, still in order.
            wake_locked();
        }
        task();
    }
}

void WindowExecutor::wake_locked() {
    if (m_window && !m_woken && !m_tasks.empty()) m_woken = PostMessageW(m_window, WM_RUN_TASKS, 0, 0);
}

}  // namespace stowly::win
