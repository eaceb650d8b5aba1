#include "commands/fs_commands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

#include "os/fs.h"
#include "scan/walk.h"
#include "support/text.h"

namespace stowly {

void sort_names(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) keyed.emplace_back(unicode_lower(name), std::move(name));
    // std::string compares as unsigned bytes through char_traits<char>::compare (memcmp),
    // which is exactly the UTF-8 byte order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::string_view image_media_type(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "image/jpeg";
    std::string extension = ascii_lower(name.substr(dot + 1));
    if (extension == "webp") return "image/webp";
    if (extension == "png") return "image/png";
    if (extension == "gif") return "image/gif";
    return "image/jpeg";
}

std::string base64(std::string_view bytes) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int shift : {18, 12, 6, 0}) out += ALPHABET[(n >> shift) & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest) {
        std::uint32_t n = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += ALPHABET[(n >> 18) & 63];
        out += ALPHABET[(n >> 12) & 63];
        out += rest == 2 ? ALPHABET[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

Result<DirListing> list_dir(const std::string& path) {
    auto entries = os::list_folder(path_from_text(path));
    if (!entries) return fail(path + ": " + entries.error());
    DirListing listing;
    for (os::DirEntry& entry : entries.value()) {
        if (entry.kind == os::EntryKind::Link) continue;
        (entry.kind == os::EntryKind::Folder ? listing.dirs : listing.files).push_back(text_from_path(entry.name));
    }
    sort_names(listing.dirs);
    sort_names(listing.files);
    return listing;
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A path in the system's device space ("\\.\pipe\x", "\\.\COM1", "\\?\GLOBALROOT\…") or a
// network computer's pipes ("\\server\pipe\x"). Opening one already connects to a pipe's
// server, before its type could be checked; a drive or a share in the long form
// ("\\?\C:\…", "\\?\UNC\…") is a file path like any other.
bool is_device_path(std::string_view path) {
    if (path.size() < 4 || !is_separator(path[0]) || !is_separator(path[1])) return false;
    if (path[2] == '.' && is_separator(path[3])) return true;
    if (path[2] == '?' && is_separator(path[3])) {
        std::string_view rest = path.substr(4);
        bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':' &&
                     is_separator(rest[2]);
        bool share = rest.size() >= 4 && ascii_lower(rest.substr(0, 3)) == "unc" && is_separator(rest[3]);
        return !drive && !share;
    }
    std::size_t host_end = path.find_first_of("\\/", 2);
    if (host_end == std::string_view::npos) return false;
    std::string_view share = path.substr(host_end + 1);
    return share.size() >= 4 && ascii_lower(share.substr(0, 4)) == "pipe" &&
           (share.size() == 4 || is_separator(share[4]));
}

// The size check comes first, so an oversized file is never loaded; a file that grows past
// the limit after that check is caught by the bounded read.
Result<std::string> read_limited(const std::string& path, std::uint64_t limit, const std::string& too_large) {
    if (is_device_path(path)) return fail(path + ": " + os::NOT_A_DISK_FILE_TEXT);
    std::filesystem::path native = path_from_text(path);
    auto size = os::file_size(native);
    if (!size) return fail(path + ": " + size.error());
    if (size.value() > limit) return fail(path + ": " + too_large);
    auto bytes = os::read_file(native, limit);
    if (!bytes) return fail(path + ": " + bytes.error());
    if (bytes->size() > limit) return fail(path + ": " + too_large);
    return std::move(bytes).value();
}

}  // namespace

Result<std::string> read_text(const std::string& path) {
    auto bytes = read_limited(path, TEXT_LIMIT, "file too large to be a manifest");
    if (!bytes) return bytes;
    return lossy_utf8(bytes.value());
}

Result<std::string> read_image(const std::string& path) {
    auto bytes = read_limited(path, IMAGE_LIMIT, "image too large");
    if (!bytes) return bytes;
    return "data:" + std::string(image_media_type(path)) + ";base64," + base64(bytes.value());
}

namespace {

void merge(DirMeasure& into, const DirMeasure& part) {
    into.bytes += part.bytes;
    into.files += part.files;
    if (part.last_modified_ms && (!into.last_modified_ms || *part.last_modified_ms > *into.last_modified_ms))
        into.last_modified_ms = part.last_modified_ms;
    if (part.newest_ticks && (!into.newest_ticks || *part.newest_ticks > *into.newest_ticks))
        into.newest_ticks = part.newest_ticks;
}

// Adds one folder's files to `totals` and its subfolders to `subfolders`; a folder that cannot
// be listed adds nothing.
void count_folder(const std::filesystem::path& folder, DirMeasure& totals,
                  std::vector<std::filesystem::path>& subfolders) {
    auto entries = os::list_folder(folder);
    if (!entries) return;
    for (os::DirEntry& entry : entries.value()) {
        if (entry.kind == os::EntryKind::Folder) {
            subfolders.push_back(folder / entry.name);
        } else if (entry.kind == os::EntryKind::File) {
            totals.bytes += entry.size;
            totals.files += 1;
            if (entry.modified_ms && (!totals.last_modified_ms || *entry.modified_ms > *totals.last_modified_ms))
                totals.last_modified_ms = entry.modified_ms;
            if (!totals.newest_ticks || entry.modified_ticks > *totals.newest_ticks)
                totals.newest_ticks = entry.modified_ticks;
        }
    }
}

std::string start_failure(const std::string& what, const std::string& why) {
    return "cannot measure " + what + ": a worker thread could not be started (" + why + ")";
}

}  // namespace

std::jthread start_thread(std::function<void()> body) { return scan::start_thread(std::move(body)); }

Result<DirMeasure> measure_dir(const std::string& path, unsigned threads, const ThreadStarter& start,
                               const std::function<bool()>& stopped) {
    if (threads == 0) threads = scan::default_walk_threads();
    std::vector<DirMeasure> parts(threads);
    std::atomic<bool> cancel{false};
    auto walked = scan::walk_folders(
        path_from_text(path), threads,
        [&](unsigned worker, const std::filesystem::path& folder, std::vector<std::filesystem::path>& subfolders) {
            if (stopped && stopped()) {
                cancel.store(true);
                return;
            }
            count_folder(folder, parts[worker], subfolders);
        },
        start, &cancel);
    if (!walked) return fail(start_failure(path, walked.error()));
    DirMeasure totals;
    for (const DirMeasure& part : parts) merge(totals, part);
    return totals;
}

Result<Unit> measure_dirs(const std::vector<std::string>& paths, const DirMeasured& measured, unsigned threads,
                          const ThreadStarter& start, const std::function<bool()>& stopped) {
    if (threads == 0) threads = scan::default_walk_threads();
    std::vector<std::filesystem::path> roots;
    roots.reserve(paths.size());
    for (const std::string& path : paths) roots.push_back(path_from_text(path));
    // Each worker's totals per folder, merged when the folder's last subfolder is visited.
    std::vector<std::vector<DirMeasure>> parts(threads, std::vector<DirMeasure>(paths.size()));
    std::vector<DirMeasure> totals(paths.size());
    std::vector<char> done(paths.size(), 0);
    std::size_t next_told = 0;
    std::mutex telling;
    std::atomic<bool> cancel{false};
    auto walked = scan::walk_roots(
        roots, threads,
        [&](unsigned worker, std::size_t root, const std::filesystem::path& folder,
            std::vector<std::filesystem::path>& subfolders) {
            if (stopped && stopped()) {
                cancel.store(true);
                return;
            }
            count_folder(folder, parts[worker][root], subfolders);
        },
        [&](std::size_t root) {
            for (const auto& worker : parts) merge(totals[root], worker[root]);
            std::lock_guard lock(telling);
            done[root] = 1;
            // Told in order: a folder finished early waits for those before it.
            while (next_told < paths.size() && done[next_told] && !cancel.load()) {
                // What is told may stop the walk (a window closed as a line was shown).
                if (stopped && stopped()) {
                    cancel.store(true);
                    break;
                }
                measured(next_told, totals[next_told]);
                ++next_told;
            }
        },
        start, &cancel);
    if (!walked) return fail(start_failure(paths.size() == 1 ? paths.front() : "the folders", walked.error()));
    return Unit{};
}

Json to_json(const DirListing& listing) { return Json{{"dirs", listing.dirs}, {"files", listing.files}}; }

Json to_json(const DirMeasure& measure) {
    Json out = Json::object();
    out["bytes"] = measure.bytes;
    out["files"] = measure.files;
    out["lastModifiedMs"] = measure.last_modified_ms ? Json(*measure.last_modified_ms) : Json(nullptr);
    return out;
}

}  // namespace stowly
