/*
 * Reads game names and an install folder out of small text and JSON files, working on bytes the
 * caller has already loaded. Broken JSON, a missing member, a member that is no string and a blank
 * name all come out as nothing.
 */
#include "scan/gog_files.h"

#include "core/json.h"

namespace stowly::scan {

namespace {

std::optional<std::string> usable(std::string text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::nullopt;
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string text_member(std::string_view bytes, const char* key) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
    // the next check.
    Json all = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!all.is_object() || !all.contains(key) || !all[key].is_string()) return {};
    return all[key].get<std::string>();
}

}  // namespace

std::optional<std::string> name_from_gameinfo(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return usable(std::string(bytes.substr(0, bytes.find('\n'))));
}

std::optional<std::string> name_from_goggame_info(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return usable(text_member(bytes, "name"));
}

bool is_goggame_info_name(std::string_view file_name) {
    constexpr std::string_view head = "goggame-", tail = ".info";
    if (!file_name.starts_with(head) || !file_name.ends_with(tail)) return false;
    // The head ends in '-' and the tail starts with '.', so they cannot overlap and the length
    // cannot wrap: `goggame-12.info` leaves 15 - 8 - 5 = 2 characters, "12".
    std::string_view id = file_name.substr(head.size(), file_name.size() - head.size() - tail.size());
    return !id.empty() && id.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::string> minigalaxy_install_dir(std::string_view bytes, std::string_view home) {
    std::string folder = text_member(bytes, "install_dir");
    // Only the user's own "~" is expanded; "~other/x" stays relative and is refused below.
    if (folder == "~" || folder.starts_with("~/")) folder = std::string(home) + folder.substr(1);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.starts_with('/')) return std::nullopt;
    return folder;
}

}  // namespace stowly::scan
