#include "commands/recycle_rules.h"

#include <cctype>
#include <cstdio>

#include "support/text.h"

namespace stowly {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool has_drive_letter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The path's parts between separators, empty ones dropped.
std::vector<std::string_view> parts_of(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !is_separator(path[i])) continue;
        if (i > start) parts.push_back(path.substr(start, i - start));
        start = i + 1;
    }
    return parts;
}

enum class Form { Relative, DriveAbsolute, Share, Device, Posix };

Form form_of(std::string_view path, PathStyle style) {
    if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && (path[2] == '?' || path[2] == '.') &&
        is_separator(path[3]))
        return Form::Device;
    // "C:Games" is relative to the drive's current folder, which the host cannot know.
    if (has_drive_letter(path)) return path.size() >= 3 && is_separator(path[2]) ? Form::DriveAbsolute : Form::Relative;
    if (style == PathStyle::Windows && path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]))
        return Form::Share;
    // On Windows "\Games" hangs off whichever drive is current.
    if (style == PathStyle::Linux && !path.empty() && path[0] == '/') return Form::Posix;
    return Form::Relative;
}

// The parts that only name where the file system starts: a drive, a share, or nothing.
std::size_t root_parts(Form form) {
    switch (form) {
        case Form::DriveAbsolute:
            return 1;
        case Form::Share:
            return 2;
        default:
            return 0;
    }
}

// One spelling per folder: separators made uniform, repeated and trailing ones dropped, and on
// Windows lower case (Unicode-aware, as profile folders carry the user's name).
std::string comparable(std::string_view path, PathStyle style) {
    std::string out;
    for (std::string_view part : parts_of(path)) {
        out += '/';
        out += part;
    }
    return style == PathStyle::Windows ? unicode_lower(out) : out;
}

// The length of the control character (C0, DEL or C1) at `i`, or 0. Names never hold one, and a
// NUL would end the path early for the system while the rules saw all of it.
std::size_t control_at(std::string_view path, std::size_t i) {
    auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 0x20 || byte == 0x7f) return 1;
    if (byte == 0xc2 && i + 1 < path.size()) {
        auto next = static_cast<unsigned char>(path[i + 1]);
        if (next >= 0x80 && next <= 0x9f) return 2;
    }
    return 0;
}

bool has_control(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i)
        if (control_at(path, i)) return true;
    return false;
}

// The path with each control character written as \xNN, so the text shows where it was.
std::string shown(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        std::size_t length = control_at(path, i);
        if (!length) {
            out += path[i++];
            continue;
        }
        unsigned code = length == 1 ? static_cast<unsigned char>(path[i]) : static_cast<unsigned char>(path[i + 1]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
        out += escaped;
        i += length;
    }
    return out;
}

bool has_part(const std::vector<std::string_view>& parts, std::string_view name) {
    for (std::string_view part : parts)
        if (part == name) return true;
    return false;
}

struct Check {
    bool (*refuses)(std::string_view path, Form form, const std::vector<std::string_view>& parts);
    const char* what;
};

// Asked in order; the first that applies gives the text.
constexpr Check CHECKS[] = {
    {[](std::string_view path, Form, const auto&) { return has_control(path); }, "a path with a control character"},
    {[](std::string_view path, Form, const auto&) { return path.empty(); }, "an empty path"},
    {[](std::string_view, Form form, const auto&) { return form == Form::Device; }, "a device path"},
    {[](std::string_view, Form form, const auto&) { return form == Form::Relative; }, "a relative path"},
    {[](std::string_view, Form, const auto& parts) { return has_part(parts, "."); }, "a path with a \".\" part"},
    {[](std::string_view, Form, const auto& parts) { return has_part(parts, ".."); }, "a path with a \"..\" part"},
    {[](std::string_view, Form form, const auto& parts) { return parts.size() <= root_parts(form); }, "a drive root"},
};

std::string refusal_text(std::string_view what, std::string_view path) {
    return "Refusing to move " + std::string(what) + ": " + shown(path);
}

bool same_name(std::string_view a, std::string_view b, PathStyle style) {
    return style == PathStyle::Windows ? ascii_lower(a) == ascii_lower(b) : a == b;
}

// How many of the path's last parts lie inside a launcher's library when the path has a
// leftover's shape, else 0: Steam's steamapps\common\<name> and its kin, itch's downloads\<name>.
std::size_t leftover_depth(const std::vector<std::string_view>& parts, std::size_t root, PathStyle style) {
    std::size_t inner = parts.size() - root;
    auto from_end = [&](std::size_t back) { return parts[parts.size() - 1 - back]; };
    if (inner >= 3 && same_name(from_end(2), "steamapps", style))
        for (std::string_view kind : {"common", "downloading", "temp", "shadercache"})
            if (same_name(from_end(1), kind, style)) return 3;
    if (inner >= 4 && same_name(from_end(3), "steamapps", style) && same_name(from_end(2), "workshop", style) &&
        same_name(from_end(1), "content", style))
        return 4;
    if (inner >= 2 && same_name(from_end(1), "downloads", style)) return 2;
    // Only Linux keeps Proton prefixes, Heroic's default prefixes and Flatpak's per-app data.
    if (style == PathStyle::Linux && inner >= 3) {
        if (from_end(2) == "steamapps" && from_end(1) == "compatdata") return 3;
        if (from_end(2) == "Heroic" && from_end(1) == "Prefixes") return 3;
        if (from_end(2) == ".var" && from_end(1) == "app") return 3;
    }
    return 0;
}

std::string shape_rule(PathStyle style) {
    if (style == PathStyle::Linux)
        return "a folder that is not one level below a Steam library's steamapps/common, steamapps/downloading, "
               "steamapps/temp, steamapps/shadercache, steamapps/compatdata or steamapps/workshop/content, Heroic's "
               "Heroic/Prefixes, Flatpak's .var/app, or an itch install location's downloads";
    return "a folder that is not one level below a Steam library's steamapps\\common, steamapps\\downloading, "
           "steamapps\\temp, steamapps\\shadercache or steamapps\\workshop\\content, or an itch install location's "
           "downloads";
}

char separator_for(Form form, PathStyle style) {
    return style == PathStyle::Windows || form == Form::DriveAbsolute ? '\\' : '/';
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count, Form form, PathStyle style) {
    char separator = separator_for(form, style);
    std::string out = form == Form::Share ? "\\\\" : form == Form::Posix ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    // A drive alone is "D:\", not the drive's current folder "D:".
    if (count == 1 && form == Form::DriveAbsolute) out += separator;
    return out;
}

}  // namespace

std::optional<std::string> recycle_refusal(std::string_view path, const RecycleRules& rules) {
    Form form = form_of(path, rules.style);
    std::vector<std::string_view> parts = parts_of(path);
    for (const Check& check : CHECKS)
        if (check.refuses(path, form, parts)) return refusal_text(check.what, path);
    std::string mine = comparable(path, rules.style);
    for (const ProtectedFolder& folder : rules.folders)
        if (!folder.path.empty() && comparable(folder.path, rules.style) == mine)
            return refusal_text(folder.what, path);
    // Moving a folder moves everything in it: the folder that holds the users' homes is as
    // much the user's as their own home.
    for (const ProtectedFolder& folder : rules.folders)
        if (!folder.path.empty() && comparable(folder.path, rules.style).starts_with(mine + '/'))
            return refusal_text("a folder that holds " + folder.what, path);
    std::size_t depth = leftover_depth(parts, root_parts(form), rules.style);
    if (depth == 0) return refusal_text(shape_rule(rules.style), path);
    std::string above = comparable(joined(parts, parts.size() - 1, form, rules.style), rules.style);
    for (const std::string& downloads : rules.downloads)
        if (!downloads.empty() && comparable(downloads, rules.style) == above)
            return refusal_text("a folder in the user's Downloads folder", path);
    return std::nullopt;
}

std::string normal_path(std::string_view path, PathStyle style) {
    std::vector<std::string_view> parts = parts_of(path);
    return joined(parts, parts.size(), form_of(path, style), style);
}

std::vector<std::string> folders_inside_library(std::string_view path, PathStyle style) {
    Form form = form_of(path, style);
    std::vector<std::string_view> parts = parts_of(path);
    std::size_t root = root_parts(form);
    if (parts.size() <= root) return {};
    std::size_t depth = leftover_depth(parts, root, style);
    std::vector<std::string> folders;
    for (std::size_t count = parts.size() - depth + 1; depth > 0 && count <= parts.size(); ++count)
        folders.push_back(joined(parts, count, form, style));
    return folders;
}

std::string not_a_folder_text(std::string_view path) { return "Not an existing folder: " + std::string(path); }

}  // namespace stowly
