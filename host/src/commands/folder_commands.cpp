#include "commands/folder_commands.h"

#include <cstdio>

#include "commands/fs_commands.h"
#include "os/fs.h"
#include "os/shell.h"
#include "support/text.h"

#if STOWLY_NATIVE_SCAN
#include "scan/machine.h"
#include "scan/measure.h"
#endif

namespace stowly {

namespace {

bool is_folder(const std::string& path) { return os::path_kind(path_from_text(path)) == os::PathKind::Folder; }

// 1318554112 → "1,318,554,112".
std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string files_text(std::uint64_t files) { return grouped(files) + (files == 1 ? " file" : " files"); }

// The way the page shows sizes: multiples of 1024, two decimals below 10, one below 100.
std::string bytes_text(std::uint64_t bytes) {
    static const char* const UNITS[] = {"B", "KB", "MB", "GB", "TB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(UNITS)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.*f %s", value >= 100 ? 0 : value >= 10 ? 1 : 2, value, UNITS[unit]);
    return text;
}

// Two sizes that differ, readably: where the rounded forms agree, the exact byte counts show
// the change.
std::pair<std::string, std::string> told_apart(const DirMeasure& now, std::uint64_t bytes, std::uint64_t files) {
    std::string a = readable_size(now.bytes, now.files), b = readable_size(bytes, files);
    if (a != b) return {a, b};
    return {bytes_text(now.bytes) + " (" + grouped(now.bytes) + " bytes) in " + files_text(now.files),
            bytes_text(bytes) + " (" + grouped(bytes) + " bytes) in " + files_text(files)};
}

// The first names of what is left in a folder, for a text: "bin, save.dat and 3 more".
std::string names_in(const std::string& folder) {
    auto entries = os::list_folder(path_from_text(folder));
    if (!entries) return {};
    std::vector<std::string> names;
    for (const os::DirEntry& entry : entries.value()) names.push_back(text_from_path(entry.name));
    sort_names(names);
    constexpr std::size_t SHOWN = 3;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return text;
}

}  // namespace

std::string readable_size(std::uint64_t bytes, std::uint64_t files) {
    return bytes_text(bytes) + " in " + files_text(files);
}

Result<Unit> open_folder(const std::string& path) {
    if (!is_folder(path)) return fail(not_a_folder_text(path));
    return os::show_in_file_manager(path);
}

namespace {

// The native Linux scan counts allocated blocks and each hard-linked file once, where the
// folder measure counts file lengths; a leftover it offered is unchanged when its own count
// still gives the figures the page was shown.
bool measured_as_the_scan_does([[maybe_unused]] const std::string& folder, [[maybe_unused]] std::uint64_t bytes,
                               [[maybe_unused]] std::uint64_t files) {
#if STOWLY_NATIVE_SCAN
    scan::Measure measure = scan::measure_folder(*scan::system_machine(), folder);
    return measure.problem.empty() && measure.bytes == bytes && measure.files == files;
#else
    return false;
#endif
}

}  // namespace

Result<Json> recycle_path(const RecycleRequest& request) { return recycle_path(request, os::recycle_rules()); }

Result<Json> recycle_path(const RecycleRequest& request, const RecycleRules& rules) {
    const std::string& path = request.path;
    if (auto refused = recycle_refusal(path, rules)) return fail(*refused);
    if (!request.bytes || !request.files)
        return fail("Refusing to move " + path +
                    " without the size the check measured (bytes and files), as nothing shows it is still the "
                    "folder the check saw; nothing was moved");
    // From here on the system sees one spelling, the one the rules were asked about.
    std::string folder = normal_path(path, rules.style);
    if (!is_folder(folder)) return fail(not_a_folder_text(path));
    // A link inside the library may lead anywhere, and what it leads to may change under the move.
    for (const std::string& inside : folders_inside_library(folder, rules.style)) {
        auto link = os::is_link(inside);
        if (!link) return fail(not_a_folder_text(path));
        if (*link && inside == folder) return fail("Refusing to move a link: " + path);
        if (*link) return fail("Refusing to move a folder reached through a link (" + inside + "): " + path);
    }
    // A short name or the drive map may name a protected folder by another spelling.
    auto resolved = os::resolved_folder(folder);
    if (!resolved) return fail(not_a_folder_text(path));
    if (auto refused = recycle_refusal(*resolved, rules)) return fail(*refused);

    auto before = measure_dir(folder);
    TRY(before);
    if ((before->bytes != *request.bytes || before->files != *request.files) &&
        !measured_as_the_scan_does(folder, *request.bytes, *request.files)) {
        auto [now, then] = told_apart(before.value(), *request.bytes, *request.files);
        return fail(path + " changed since the check: now " + now + ", then " + then + "; nothing was moved");
    }

    auto moved = os::move_to_recycle_bin(folder);
    if (!is_folder(folder)) {
        if (!moved) return fail(moved.error());
        return Json{{"movedTo", os::recycle_bin_name()}};
    }
    auto left = measure_dir(folder);
    TRY(left);
    if (left->bytes == before->bytes && left->files == before->files) {
        if (!moved) return fail(moved.error());
        return fail(path + " is still in its place after the move to " + os::recycle_bin_name() +
                    "; nothing was moved");
    }
    std::string reason = moved ? std::string() : " (" + moved.error() + ")";
    return fail("Only part of " + path + " was moved to " + os::recycle_bin_name() + reason + ": " +
                readable_size(left->bytes, left->files) + " stayed in the folder (" + names_in(folder) +
                "). Close any program that uses them, then open the folder to remove the rest yourself.");
}

}  // namespace stowly
