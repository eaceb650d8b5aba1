#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "core/executor.h"

namespace stowly {

// Blocking workers for walks and child processes. Long calls (a scan can take minutes) must
// not hold up short ones, so a task that finds no idle worker gets a new thread, up to a cap;
// idle workers retire after a while.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t max_workers = 32);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(Task task);

    struct Shared;  // lives as long as the longest-running worker

private:
    std::shared_ptr<Shared> m_shared;
};

}  // namespace stowly
