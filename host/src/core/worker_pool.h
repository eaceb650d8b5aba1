#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/executor.h"

namespace stowly {

// Blocking workers for walks and child processes. Long calls (a scan can take minutes) must
// not hold up short ones, so a task that finds no idle worker gets a new thread, up to a cap;
// idle workers retire after a while.
class WorkerPool {
public:
    // Starts a detached thread running `body`; throws when the system has none to give.
    using Spawn = std::function<void(std::function<void()> body)>;
    static void spawn_thread(std::function<void()> body);

    explicit WorkerPool(std::size_t max_workers = 32, Spawn spawn = spawn_thread);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a task. Throws std::system_error when it needs a new worker, none can be
    // started and no other worker is left to run it: the task is then not queued.
    void submit(Task task);

    // Waits until no task is queued or running, or `limit` has passed; answers whether the
    // pool went idle. What still runs after that keeps its own references.
    bool wait_until_idle(std::chrono::milliseconds limit);

    struct Shared;  // lives as long as the longest-running worker

private:
    std::shared_ptr<Shared> m_shared;
    Spawn m_spawn;
};

}  // namespace stowly
