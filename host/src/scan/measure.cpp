/*
 * Adds up the allocated bytes, file count and newest modification time of one folder tree, using
 * several threads. Each worker writes only to its own slot in `parts`, so the totals need no lock;
 * the set of hard-linked inodes is the one thing the workers write in common. The slots are merged
 * after walk_folders returns.
 */
#include "scan/measure.h"

#include <mutex>
#include <set>
#include <utility>

namespace stowly::scan {

namespace {

// Inodes with more than one name, shared by the walk's threads: the first to meet one counts it.
class SeenInodes {
public:
    // Lookup and insert are one emplace under the lock. As two steps, two threads could both find
    // the inode absent and count it twice.
    bool first(std::uint64_t device, std::uint64_t inode) {
        std::lock_guard lock(m_mutex);
        return m_seen.emplace(device, inode).second;
    }

private:
    std::mutex m_mutex;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
};

struct Part {
    Measure measure;
};

}  // namespace

Measure measure_folder(const Machine& machine, const std::string& path, bool follow_top, unsigned threads,
                       const std::atomic<bool>* cancel, const ThreadStarter& start_worker) {
    Measure out;
    std::string start = path;
    Stat top = machine.stat(path, false);
    // If the link cannot be resolved, `top` still describes a link and the next test refuses it.
    if (top.kind == Kind::Link && follow_top) {
        auto target = machine.resolve(path);
        if (target) {
            start = *target;
            // Read again so that `device` below is the target's filesystem, not the link's.
            top = machine.stat(start, false);
        }
    }
    if (top.kind != Kind::Folder) {
        out.problem = path + ": not a folder that can be measured";
        return out;
    }
    // Must be settled before `parts` is sized, since the worker number indexes it.
    if (threads == 0) threads = default_walk_threads();
    std::vector<Part> parts(threads);
    SeenInodes seen;
    const std::uint64_t device = top.device;
    auto walked = walk_folders(
        std::filesystem::path(start), threads,
        [&](unsigned worker, const std::filesystem::path& folder, std::vector<std::filesystem::path>& subfolders) {
            Measure& totals = parts[worker].measure;
            std::string name = folder.string();
            auto entries = machine.list(name);
            // An unreadable folder costs only its own contents: the worker keeps its first reason
            // and the walk goes on.
            if (!entries) {
                if (totals.problem.empty()) totals.problem = entries.error();
                return;
            }
            for (const Entry& entry : entries.value()) {
                if (entry.kind == Kind::Link) continue;
                std::string child = join(name, entry.name);
                if (entry.kind == Kind::Folder) {
                    // A folder on another filesystem is a mount point, not part of this folder.
                    Stat st = machine.stat(child, false);
                    if (st.kind == Kind::Folder && st.device == device) subfolders.push_back(child);
                    continue;
                }
                Stat st = machine.stat(child, false);
                if (st.kind != Kind::File) continue;
                // Files with a single name skip the lock. A file with three names inside the tree
                // and 4096 bytes allocated adds 4096 bytes and one file, not three.
                if (st.links > 1 && !seen.first(st.device, st.inode)) continue;
                totals.files += 1;
                totals.bytes += st.allocated;
                if (st.modified_ms && (!totals.last_modified_ms || *st.modified_ms > *totals.last_modified_ms))
                    totals.last_modified_ms = st.modified_ms;
            }
        },
        start_worker, cancel);
    if (!walked) {
        out.problem = path + ": a worker thread could not be started (" + walked.error() + ")";
        return out;
    }
    for (const Part& part : parts) {
        out.bytes += part.measure.bytes;
        out.files += part.measure.files;
        if (part.measure.last_modified_ms &&
            (!out.last_modified_ms || *part.measure.last_modified_ms > *out.last_modified_ms))
            out.last_modified_ms = part.measure.last_modified_ms;
        // When several workers met a problem, the lowest worker number decides which one is told.
        if (out.problem.empty()) out.problem = part.measure.problem;
    }
    return out;
}

}  // namespace stowly::scan
