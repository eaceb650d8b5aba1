/*
 * Checks that a window executor runs posted tasks on its window's thread, in order, whatever
 * thread posts them. Each test builds a message-only window whose procedure hands the executor's
 * wake-up message to the executor, then pumps messages until the expected tasks have run. The
 * executor and the pump meet only through the message queue, so no task runs while the test's
 * thread is not dispatching. Tasks write to plain containers without a lock for that reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "window/windows/ui_executor.h"

using stowly::win::WindowExecutor;
using stowly::win::WM_RUN_TASKS;

namespace {

// A message-only window on the test's thread that runs the executor's tasks, as the host's
// main window does.
class ExecutorWindow {
public:
    ExecutorWindow() {
        WNDCLASSW type{};
        // The executor's address sits in the window's user data. It is still null for the messages
        // sent during creation, and those fall through to the default procedure.
        type.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            auto* executor = reinterpret_cast<WindowExecutor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (message == WM_RUN_TASKS && executor) {
                executor->run_pending();
                return 0;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        };
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"StowlyExecutorTest";
        // The result is not looked at: each later test registers the same name again, which is
        // refused, and the class from the first registration serves just as well.
        RegisterClassW(&type);
        m_window =
            CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
        // Set before attaching, so that a wake-up message dispatched from then on finds the
        // executor behind the window.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&executor));
        executor.attach(m_window);
    }
    ~ExecutorWindow() {
        // Detached while the handle is still valid; after the next line the executor must not have
        // a window to post to.
        executor.detach();
        DestroyWindow(m_window);
    }

    // Dispatches messages until `done` holds or `limit` rounds (about a millisecond each) pass.
    template <class Done>
    bool pump_until(Done done, int limit = 10000) {
        // The condition is looked at before each round, so one that already holds costs nothing,
        // and again after dispatching, so the last round does not sleep for nothing.
        for (int i = 0; i < limit && !done(); ++i) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            if (!done()) Sleep(1);
        }
        // Asked once more, so tasks that finished in the very last round still count as success.
        return done();
    }

    HWND handle() const { return m_window; }

    WindowExecutor executor;

private:
    HWND m_window = nullptr;
};

TEST(WindowExecutor, RunsEveryTaskFromAnyThreadInPostingOrder) {
    ExecutorWindow window;
    constexpr int THREADS = 4, TASKS = 2000;
    std::vector<std::vector<int>> seen(THREADS);
    // Counts finished tasks over all posters: 4 threads with 2000 tasks each must bring it to
    // 8000.
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < TASKS; ++i)
                window.executor.post([&, t, i] {
                    seen[t].push_back(i);
                    ++ran;
                });
        });
    // Joining first means every post is already made, so the pump waits only for tasks to run.
    for (std::thread& poster : posters) poster.join();
    ASSERT_TRUE(window.pump_until([&] { return ran == THREADS * TASKS; })) << ran << " tasks ran";
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(TASKS));
        // Order is promised for each poster alone; tasks of different threads may interleave, so
        // each thread's numbers are checked separately.
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
    }
}

TEST(WindowExecutor, TasksQueuedBehindAModalLoopRunInsideItInOrder) {
    ExecutorWindow window;
    std::vector<std::string> order;
    window.executor.post([&] {
        order.push_back("dialog opens");
        // A dialog's own message loop: the tasks posted after this one must get through it.
        window.pump_until([&] { return order.size() >= 3; });
        order.push_back("dialog closes");
    });
    window.executor.post([&] { order.push_back("first event"); });
    window.executor.post([&] { order.push_back("second event"); });
    // Four entries: two by the dialog task, one by each event. Had the events waited for the first
    // task to return, "dialog closes" would come second.
    ASSERT_TRUE(window.pump_until([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"dialog opens", "first event", "second event", "dialog closes"}));
}

TEST(WindowExecutor, TasksPostedWhileDetachedWaitForTheWindow) {
    ExecutorWindow window;
    window.executor.detach();
    std::vector<int> order;
    window.executor.post([&] { order.push_back(1); });
    window.executor.post([&] { order.push_back(2); });
    // The condition never holds, so this runs all 200 rounds and gives a wrongly delivered task
    // time to show itself.
    window.pump_until([] { return false; }, 200);
    EXPECT_TRUE(order.empty());
    // Nothing is posted after this, so attaching alone has to wake the window for the two waiting
    // tasks.
    window.executor.attach(window.handle());
    ASSERT_TRUE(window.pump_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
