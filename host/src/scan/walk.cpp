#include "scan/walk.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace stowly::scan {

namespace {

// A folder still to list, and the root it lies below.
struct Pending {
    std::size_t root;
    std::filesystem::path folder;
};

// The folders a walk has still to list, shared by its threads. Each thread walks depth-first
// from a stack of its own and hands part of it over only when another thread has run dry, so
// the threads rarely meet at the lock. The walk ends when every thread is waiting for work
// and none is left.
class PendingFolders {
public:
    PendingFolders(const std::vector<std::filesystem::path>& roots, unsigned threads) : m_threads(threads) {
        // Taken from the back: the first root is walked first.
        for (std::size_t i = roots.size(); i-- > 0;) m_shared.push_back({i, roots[i]});
    }

    // Moves one folder into `local`; false once the walk is over.
    bool take(std::vector<Pending>& local) {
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
    void share(std::vector<Pending>& local) {
        std::size_t half = local.size() / 2;
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < half; ++i) m_shared.push_back(std::move(local[i]));
        local.erase(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(half));
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Pending> m_shared;
    std::atomic<unsigned> m_idle{0};
    std::atomic<bool> m_abandoned{false};
    const unsigned m_threads;
};

// How many folders of each root are still to visit: a root is walked when its count reaches
// nought. A folder's subfolders are counted before the folder itself is taken off, so the count
// never touches nought early; the decrement's release sequence lets the thread that takes it
// to nought see every other thread's totals for that root.
class RootCounts {
public:
    explicit RootCounts(std::size_t roots) : m_left(roots) {
        for (auto& left : m_left) left.store(1, std::memory_order_relaxed);
    }
    void add(std::size_t root, std::size_t folders) {
        if (folders) m_left[root].fetch_add(folders, std::memory_order_relaxed);
    }
    bool visited(std::size_t root) { return m_left[root].fetch_sub(1, std::memory_order_acq_rel) == 1; }

private:
    std::vector<std::atomic<std::size_t>> m_left;
};

void walk(unsigned worker, PendingFolders& pending, RootCounts& counts, const VisitRootFolder& visit,
          const RootWalked& walked, const std::atomic<bool>* cancel) {
    std::vector<Pending> local;
    std::vector<std::filesystem::path> subfolders;
    while (pending.take(local)) {
        while (!local.empty() && !pending.abandoned()) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                pending.abandon();
                break;
            }
            Pending next = std::move(local.back());
            local.pop_back();
            subfolders.clear();
            visit(worker, next.root, next.folder, subfolders);
            counts.add(next.root, subfolders.size());
            for (auto& folder : subfolders) local.push_back({next.root, std::move(folder)});
            if (counts.visited(next.root) && walked) walked(next.root);
            if (local.size() > 1 && pending.someone_waits()) pending.share(local);
        }
    }
}

}  // namespace

std::jthread start_thread(std::function<void()> body) { return std::jthread(std::move(body)); }

unsigned default_walk_threads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

Result<Unit> walk_roots(const std::vector<std::filesystem::path>& roots, unsigned threads, const VisitRootFolder& visit,
                        const RootWalked& walked, const ThreadStarter& start_worker, const std::atomic<bool>* cancel) {
    if (threads == 0) threads = default_walk_threads();
    if (roots.empty()) return Unit{};
    PendingFolders pending(roots, threads);
    RootCounts counts(roots.size());
    std::optional<std::string> failure;
    {
        std::vector<std::jthread> helpers;
        try {
            for (unsigned i = 1; i < threads; ++i)
                helpers.push_back(start_worker([&, i] { walk(i, pending, counts, visit, walked, cancel); }));
        } catch (const std::exception& e) {
            failure = e.what();
            pending.abandon();
        }
        if (!failure) walk(0, pending, counts, visit, walked, cancel);
    }
    if (failure) return fail(*failure);
    return Unit{};
}

Result<Unit> walk_folders(const std::filesystem::path& start, unsigned threads, const VisitFolder& visit,
                          const ThreadStarter& start_worker, const std::atomic<bool>* cancel) {
    return walk_roots(
        {start}, threads,
        [&](unsigned worker, std::size_t, const std::filesystem::path& folder,
            std::vector<std::filesystem::path>& subfolders) { visit(worker, folder, subfolders); },
        {}, start_worker, cancel);
}

}  // namespace stowly::scan
