#pragma once

// The parallel folder walk that measure_dir and the native scan's measuring share.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"

namespace stowly::scan {

// Starts a thread running `body`; throws (as std::thread does) when none can be made.
using ThreadStarter = std::function<std::jthread(std::function<void()> body)>;
std::jthread start_thread(std::function<void()> body);

// Visits one folder on worker `worker` (0 .. threads-1): adds what it counts to that worker's
// own totals and appends the subfolders still to walk to `subfolders`.
using VisitFolder = std::function<void(unsigned worker, const std::filesystem::path& folder,
                                       std::vector<std::filesystem::path>& subfolders)>;

// Walks from `start` on `threads` threads (0: up to four, by the processor count) sharing one
// list of pending folders; every folder is visited once, whatever the timing. `cancel`, when
// given and set, ends the walk early. Error: a thread of the walk could not be started (its
// text is what the thread's start threw).
Result<Unit> walk_folders(const std::filesystem::path& start, unsigned threads, const VisitFolder& visit,
                          const ThreadStarter& start_worker = start_thread, const std::atomic<bool>* cancel = nullptr);

// Visits one folder below roots[root], as VisitFolder does.
using VisitRootFolder = std::function<void(unsigned worker, std::size_t root, const std::filesystem::path& folder,
                                           std::vector<std::filesystem::path>& subfolders)>;
// Told once per root, on the worker that visited its last folder, when every folder below it
// has been visited; not told for roots left unfinished by a cancel or a failed start.
using RootWalked = std::function<void(std::size_t root)>;

// Walks from every root at once on `threads` threads sharing one list of pending folders, so
// that many small folders keep every thread busy as one large folder does. Each folder is
// visited once and told under its own root (a root given twice is walked twice). Roots are
// taken in order, so the first ones tend to finish first. Cancel and errors as walk_folders.
Result<Unit> walk_roots(const std::vector<std::filesystem::path>& roots, unsigned threads, const VisitRootFolder& visit,
                        const RootWalked& walked, const ThreadStarter& start_worker = start_thread,
                        const std::atomic<bool>* cancel = nullptr);

// The number of threads a walk asked for 0 uses.
unsigned default_walk_threads();

}  // namespace stowly::scan
