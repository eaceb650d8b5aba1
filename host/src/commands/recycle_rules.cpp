#include "commands/recycle_rules.h"

#include <cctype>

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

struct Check {
    bool (*refuses)(std::string_view path, Form form, const std::vector<std::string_view>& parts);
    const char* what;
};

// Asked in order; the first that applies gives the text.
constexpr Check CHECKS[] = {
    {[](std::string_view path, Form, const auto&) { return path.empty(); }, "an empty path"},
    {[](std::string_view, Form form, const auto&) { return form == Form::Device; }, "a device path"},
    {[](std::string_view, Form form, const auto&) { return form == Form::Relative; }, "a relative path"},
    {[](std::string_view, Form, const auto& parts) {
         for (std::string_view part : parts)
             if (part == "..") return true;
         return false;
     },
     "a path with a \"..\" part"},
    {[](std::string_view, Form form, const auto& parts) { return parts.size() <= root_parts(form); }, "a drive root"},
};

std::string refusal_text(std::string_view what, std::string_view path) {
    return "Refusing to move " + std::string(what) + ": " + std::string(path);
}

}  // namespace

std::optional<std::string> recycle_refusal(std::string_view path, const RecycleRules& rules) {
    Form form = form_of(path, rules.style);
    std::vector<std::string_view> parts = parts_of(path);
    for (const Check& check : CHECKS)
        if (check.refuses(path, form, parts)) return refusal_text(check.what, path);
    std::string mine = comparable(path, rules.style);
    for (const ProtectedFolder& folder : rules.folders) {
        if (folder.path.empty()) continue;
        if (comparable(folder.path, rules.style) == mine) return refusal_text(folder.what, path);
    }
    return std::nullopt;
}

std::string not_a_folder_text(std::string_view path) { return "Not an existing folder: " + std::string(path); }

}  // namespace stowly
