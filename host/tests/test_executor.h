#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/executor.h"

namespace stowly::testing {

// A UI thread for tests: tasks queue up until the test thread drains them.
class TestUi final : public UiExecutor {
public:
    void post(Task task) override {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_wake.notify_all();
    }

    // Runs queued tasks on the calling thread until `done` holds or the time runs out.
    template <class Done>
    bool drain_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                if (!m_wake.wait_until(lock, deadline, [&] { return !m_tasks.empty(); })) return false;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
};

// Holds a job on its worker until the test lets it pass, so the test can end things around it.
class Gate {
public:
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Called by the job: waits until the gate is open.
    void pass() {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool someone_waits(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_waiting; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_waiting = false;
};

class NullEvents final : public EventSink {
public:
    void emit(std::string_view, const Json&) override {}
};

}  // namespace stowly::testing
