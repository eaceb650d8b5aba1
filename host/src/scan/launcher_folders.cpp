/*
 * Finds launcher folders and looks for files below them, all through Machine, so the same walks
 * run on the real system and on a rooted one. The walks go by the kind that list() reports, under
 * which a link is Link and so is neither entered nor counted. A folder that cannot be listed is
 * treated as empty, not as an error.
 */
#include "scan/launcher_folders.h"

#include <algorithm>
#include <set>

namespace stowly::scan {

std::vector<std::string> base_folders(const Machine& machine, const std::string& variable,
                                      const std::string& fallback) {
    std::vector<std::string> candidates;
    // The variable's folder is tried first, so its spelling is the one kept when both candidates
    // lead to one place.
    if (auto value = machine.env(variable); value && value->starts_with('/'))
        candidates.push_back(machine.place(normalize(*value)));
    candidates.push_back(join(machine.home(), fallback));
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const std::string& candidate : candidates) {
        if (machine.stat(candidate, true).kind != Kind::Folder) continue;
        // If ~/.config is a link to the folder the variable names, both resolve alike and only the
        // first is returned, in its unresolved spelling.
        if (seen.insert(machine.resolve(candidate).value_or(candidate)).second) folders.push_back(candidate);
    }
    return folders;
}

std::vector<std::string> real_subfolders(const Machine& machine, const std::string& folder) {
    std::vector<std::string> names;
    auto entries = machine.list(folder);
    if (!entries) return names;
    for (const Entry& entry : *entries)
        if (entry.kind == Kind::Folder) names.push_back(entry.name);
    // list() answers in the system's order, so sorting keeps results the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool holds_files_within(const Machine& machine, const std::string& folder, int depth) {
    // Deeper than any real save folder; a folder nested past it counts as empty.
    if (depth > 48) return false;
    auto entries = machine.list(folder);
    if (!entries) return false;
    // Files at this level are looked for first, which often saves walking the subfolders.
    for (const Entry& entry : *entries)
        if (entry.kind == Kind::File) return true;
    for (const Entry& entry : *entries)
        if (entry.kind == Kind::Folder && holds_files_within(machine, join(folder, entry.name), depth + 1)) return true;
    return false;
}

}  // namespace

bool holds_files(const Machine& machine, const std::string& folder) { return holds_files_within(machine, folder, 0); }

// A file directly in a user's folder adds nothing: users/deck/a.txt is passed over, while
// users/deck/Documents/b.txt yields users/deck/Documents.
std::vector<std::string> folders_holding_files(const Machine& machine, const std::string& users) {
    std::vector<std::string> found;
    for (const std::string& user : real_subfolders(machine, users)) {
        std::string own = join(users, user);
        for (const std::string& name : real_subfolders(machine, own))
            if (holds_files(machine, join(own, name))) found.push_back(join(own, name));
    }
    return found;
}

std::optional<std::string> read_small_file(const Machine& machine, const std::string& path, std::uint64_t limit) {
    auto bytes = machine.read_file(path, limit);
    // read_file hands back up to limit + 1 bytes, so a longer result means the file was cut and
    // must not be used.
    if (!bytes || bytes->size() > limit) return std::nullopt;
    return std::move(bytes).value();
}

}  // namespace stowly::scan
