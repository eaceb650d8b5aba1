#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "scan/walk.h"

namespace stowly {

inline constexpr std::uint64_t TEXT_LIMIT = 4'194'304;   // the largest manifest read_text returns
inline constexpr std::uint64_t IMAGE_LIMIT = 8'388'608;  // the largest picture read_image returns

struct DirListing {
    std::vector<std::string> dirs;
    std::vector<std::string> files;
};

struct DirMeasure {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    std::optional<std::int64_t> last_modified_ms;
    // The newest file's time to the 100 ns (DirEntry::modified_ticks); empty without files.
    std::optional<std::int64_t> newest_ticks;
};

// Orders names by their full Unicode lower-case forms compared byte by byte as UTF-8; names
// with the same lower-case form keep their order.
void sort_names(std::vector<std::string>& names);

// The media type read_image gives a file, from its name's extension alone.
std::string_view image_media_type(std::string_view path);

std::string base64(std::string_view bytes);

Result<DirListing> list_dir(const std::string& path);
Result<std::string> read_text(const std::string& path);
Result<std::string> read_image(const std::string& path);

// Starts a thread running `body`; throws (as std::thread does) when none can be made.
using ThreadStarter = scan::ThreadStarter;
std::jthread start_thread(std::function<void()> body);

// Walks the whole tree without following links, on `threads` threads sharing one list of
// pending folders; the totals do not depend on the number of threads or their timing.
// Error: a thread of the walk could not be started. `stopped`, asked before each folder, ends
// the walk early when it answers true; the totals then hold only what was walked.
Result<DirMeasure> measure_dir(const std::string& path, unsigned threads = 0, const ThreadStarter& start = start_thread,
                               const std::function<bool()>& stopped = {});

// Measures every folder of `paths` by measure_dir's rules in one walk over all of them, and
// tells each total to `measured` in the order of `paths` (on one thread at a time, whichever
// walked the last folder it waited for), so that many small folders keep every thread busy.
// Error and `stopped` as measure_dir; on either, folders not yet told are not told.
using DirMeasured = std::function<void(std::size_t index, const DirMeasure& measure)>;
Result<Unit> measure_dirs(const std::vector<std::string>& paths, const DirMeasured& measured, unsigned threads = 0,
                          const ThreadStarter& start = start_thread, const std::function<bool()>& stopped = {});

Json to_json(const DirListing& listing);
Json to_json(const DirMeasure& measure);

}  // namespace stowly
