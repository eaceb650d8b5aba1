#pragma once

// How the native scan measures a folder: allocated blocks (st_blocks * 512), each hard-linked
// inode once, links never followed, folders on another filesystem never entered.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "scan/machine.h"
#include "scan/walk.h"

namespace stowly::scan {

struct Measure {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::optional<std::int64_t> last_modified_ms;
    // The first reason part of the folder could not be measured, "" when it was measured whole.
    std::string problem;
};

// Measures the folder at `path` (a link there is followed once when `follow_top` is set: a
// Steam compatdata/<id> that is itself a link is measured at its target). A missing folder
// measures 0 with a problem.
Measure measure_folder(const Machine& machine, const std::string& path, bool follow_top = false, unsigned threads = 0,
                       const std::atomic<bool>* cancel = nullptr, const ThreadStarter& start_worker = start_thread);

}  // namespace stowly::scan
