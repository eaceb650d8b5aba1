#include "commands/exe_commands.h"

#include <algorithm>
#include <filesystem>

#include "commands/fs_commands.h"
#include "os/fs.h"
#include "os/icon.h"
#include "support/text.h"

namespace stowly {

bool is_game_exe_name(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || ascii_lower(name.substr(dot + 1)) != "exe") return false;
    std::string lower = unicode_lower(name);
    return std::none_of(EXCLUDED_EXE_WORDS.begin(), EXCLUDED_EXE_WORDS.end(),
                        [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool is_excluded_exe_dir(std::string_view name) {
    std::string lower = unicode_lower(name);
    return std::find(EXCLUDED_EXE_DIRS.begin(), EXCLUDED_EXE_DIRS.end(), lower) != EXCLUDED_EXE_DIRS.end();
}

void keep_largest(std::vector<ExeEntry>& entries, std::size_t limit) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ExeEntry& a, const ExeEntry& b) { return a.bytes > b.bytes; });
    if (entries.size() > limit) entries.resize(limit);
}

std::vector<ExeEntry> list_exes(const std::string& path) {
    struct Pending {
        std::filesystem::path native;
        std::string text;
        unsigned depth;
    };
    std::vector<Pending> pending{{path_from_text(path), path, 0}};
    std::vector<ExeEntry> found;
    while (!pending.empty()) {
        Pending folder = std::move(pending.back());
        pending.pop_back();
        auto entries = os::list_folder(folder.native);
        if (!entries) continue;
        for (os::DirEntry& entry : entries.value()) {
            if (entry.kind == os::EntryKind::Link) continue;
            if (entry.kind == os::EntryKind::Folder && folder.depth >= EXE_MAX_DEPTH) continue;
            std::string name = text_from_path(entry.name);
            if (entry.kind == os::EntryKind::Folder) {
                if (is_excluded_exe_dir(name)) continue;
                pending.push_back({folder.native / entry.name, join_text(folder.text, name), folder.depth + 1});
            } else if (is_game_exe_name(name)) {
                found.push_back({name, join_text(folder.text, name), entry.size});
            }
        }
    }
    keep_largest(found, EXE_MAX_ENTRIES);
    return found;
}

unsigned icon_size(std::optional<std::uint64_t> size) {
    if (!size) return 128;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(*size, 16, 256));
}

Result<std::string> exe_icon(const std::string& path, std::optional<std::uint64_t> size) {
    std::filesystem::path file = path_from_text(path);
    if (os::path_kind(file) != os::PathKind::File) return fail(path + ": not a file");
    auto png = os::file_icon_png(file, icon_size(size));
    if (!png) return fail(path + ": " + png.error());
    if (!png->has_value()) return fail("no icon");
    return "data:image/png;base64," + base64(**png);
}

Json to_json(const std::vector<ExeEntry>& entries) {
    Json out = Json::array();
    for (const ExeEntry& e : entries) {
        Json item = Json::object();  // members in the order name, path, bytes
        item["name"] = e.name;
        item["path"] = e.path;
        item["bytes"] = e.bytes;
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace stowly
