#pragma once

#include <windows.h>

#include <deque>
#include <mutex>

#include "core/executor.h"

namespace stowly::win {

// The message that tells a window to run its queued tasks.
inline constexpr UINT WM_RUN_TASKS = WM_APP + 1;

// Runs tasks on a window's thread. At most one wake-up message is queued at a time, so a burst
// of events cannot fill the thread's message queue; tasks are taken one at a time, so a task
// that opens a modal loop (a dialog) still lets later tasks run inside it, in the order they
// were posted. The window calls run_pending() on WM_RUN_TASKS.
class WindowExecutor final : public UiExecutor {
public:
    void attach(HWND window);
    void detach();
    void post(Task task) override;
    void run_pending();

private:
    void wake_locked();

    std::mutex m_mutex;
    std::deque<Task> m_tasks;
    HWND m_window = nullptr;
    bool m_woken = false;
};

}  // namespace stowly::win
