#include "scan/walk.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace stowly::scan {

namespace {

// The folders a walk has still to list, shared by its threads. Each thread walks depth-first
// from a stack of its own and hands part of it over only when another thread has run dry, so
// the threads rarely meet at the lock. The walk ends when every thread is waiting for work
// and none is left.
class PendingFolders {
public:
    PendingFolders(std::filesystem::path start, unsigned threads) : m_threads(threads) {
        m_shared.push_back(std::move(start));
    }

    // Moves one folder into `local`; false once the walk is over.
    bool take(std::vector<std::filesystem::path>& local) {
        std::unique_lock lock(m_mutex);
        m_idle.store(m_idle.load() + 1);
        while (m_shared.empty() || m_abandoned) {
            if (m_abandoned || m_idle.load() == m_threads) {
                m_changed.notify_all();
                return false;
            }
            m_changed.wait(lock);
        }
        m_idle.store(m_idle.load() - 1);
        local.push_back(std::move(m_shared.back()));
        m_shared.pop_back();
        return true;
    }

    bool someone_waits() const { return m_idle.load(std::memory_order_relaxed) > 0; }

    // Ends the walk for every thread: one that was counted on never started, and the others
    // would wait for it for ever.
    void abandon() {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_changed.notify_all();
    }
    bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }

    // Hands over the older half of `local`: the folders nearest the top, with the most below.
    void share(std::vector<std::filesystem::path>& local) {
        std::size_t half = local.size() / 2;
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < half; ++i) m_shared.push_back(std::move(local[i]));
        local.erase(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(half));
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::filesystem::path> m_shared;
    std::atomic<unsigned> m_idle{0};
    std::atomic<bool> m_abandoned{false};
    const unsigned m_threads;
};

void walk(unsigned worker, PendingFolders& pending, const VisitFolder& visit, const std::atomic<bool>* cancel) {
    std::vector<std::filesystem::path> local;
    while (pending.take(local)) {
        while (!local.empty() && !pending.abandoned()) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                pending.abandon();
                break;
            }
            std::filesystem::path folder = std::move(local.back());
            local.pop_back();
            visit(worker, folder, local);
            if (local.size() > 1 && pending.someone_waits()) pending.share(local);
        }
    }
}

}  // namespace

std::jthread start_thread(std::function<void()> body) { return std::jthread(std::move(body)); }

unsigned default_walk_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

Result<Unit> walk_folders(const std::filesystem::path& start, unsigned threads, const VisitFolder& visit,
                          const ThreadStarter& start_worker, const std::atomic<bool>* cancel) {
    if (threads == 0) threads = default_walk_threads();
    PendingFolders pending(start, threads);
    std::optional<std::string> failure;
    {
        std::vector<std::jthread> helpers;
        try {
            for (unsigned i = 1; i < threads; ++i)
                helpers.push_back(start_worker([&, i] { walk(i, pending, visit, cancel); }));
        } catch (const std::exception& e) {
            failure = e.what();
            pending.abandon();
        }
        if (!failure) walk(0, pending, visit, cancel);
    }
    if (failure) return fail(*failure);
    return Unit{};
}

}  // namespace stowly::scan
