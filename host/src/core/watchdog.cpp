#include "core/watchdog.h"

#include <algorithm>

namespace stowly {

void StopSignal::stop() {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    for (Watchdog* watchdog : m_watching) watchdog->end_locked(Ending::Stopped);
    m_changed.notify_all();
}

bool StopSignal::stopped() const {
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

Watchdog::Watchdog(std::chrono::milliseconds limit, std::shared_ptr<StopSignal> signal, std::function<void()> end)
    : m_signal(signal ? std::move(signal) : std::make_shared<StopSignal>()), m_end(std::move(end)) {
    std::unique_lock lock(m_signal->m_mutex);
    if (m_signal->m_stopped) {
        end_locked(Ending::Stopped);
        return;
    }
    m_signal->m_watching.push_back(this);
    if (limit.count() <= 0) return;
    m_timer = std::thread([this, deadline = std::chrono::steady_clock::now() + limit] {
        std::unique_lock lock(m_signal->m_mutex);
        bool over =
            m_signal->m_changed.wait_until(lock, deadline, [this] { return m_finished || m_signal->m_stopped; });
        if (!over) end_locked(Ending::TimedOut);
    });
}

Watchdog::~Watchdog() { finish(); }

void Watchdog::end_locked(Ending why) {
    if (m_finished || m_ending != Ending::Normally) return;
    m_ending = why;
    m_end();
}

Ending Watchdog::finish() {
    {
        std::lock_guard lock(m_signal->m_mutex);
        if (!m_finished) {
            m_finished = true;
            auto& watching = m_signal->m_watching;
            watching.erase(std::remove(watching.begin(), watching.end(), this), watching.end());
            m_signal->m_changed.notify_all();
        }
    }
    if (m_timer.joinable()) m_timer.join();
    return m_ending;
}

}  // namespace stowly
