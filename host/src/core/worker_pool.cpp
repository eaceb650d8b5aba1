#include "core/worker_pool.h"

#include <chrono>
#include <thread>

namespace stowly {

struct WorkerPool::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;  // a worker became idle or ended
    std::deque<Task> queue;
    std::size_t workers = 0;
    std::size_t idle = 0;
    std::size_t max_workers = 0;
    bool stopping = false;
};

static void work(std::shared_ptr<WorkerPool::Shared> s) {
    using namespace std::chrono_literals;
    std::unique_lock lock(s->mutex);
    for (;;) {
        ++s->idle;
        s->settled.notify_all();
        bool woke = s->wake.wait_for(lock, 30s, [&] { return s->stopping || !s->queue.empty(); });
        --s->idle;
        if (!woke || (s->stopping && s->queue.empty())) break;
        Task task = std::move(s->queue.front());
        s->queue.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // release captures before taking the lock again
        lock.lock();
    }
    --s->workers;
    s->settled.notify_all();
}

void WorkerPool::spawn_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

WorkerPool::WorkerPool(std::size_t max_workers, Spawn spawn)
    : m_shared(std::make_shared<Shared>()), m_spawn(std::move(spawn)) {
    m_shared->max_workers = max_workers == 0 ? 1 : max_workers;
}

WorkerPool::~WorkerPool() {
    // Workers own a reference to the shared state, so a worker still inside a long task
    // finishes it safely after the pool is gone.
    std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->wake.notify_all();
}

bool WorkerPool::wait_until_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->settled.wait_for(lock, limit,
                                      [&] { return m_shared->queue.empty() && m_shared->idle == m_shared->workers; });
}

void WorkerPool::submit(Task task) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back(std::move(task));
    if (m_shared->idle < m_shared->queue.size() && m_shared->workers < m_shared->max_workers) {
        ++m_shared->workers;
        try {
            m_spawn([shared = m_shared] { work(shared); });
        } catch (...) {
            --m_shared->workers;
            // A busy worker will come back to the queue; with none at all the task would wait
            // for ever, so the caller hears of it instead.
            if (m_shared->workers == 0) {
                m_shared->queue.pop_back();
                throw;
            }
        }
    } else {
        m_shared->wake.notify_one();
    }
}

}  // namespace stowly
