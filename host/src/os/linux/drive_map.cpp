#include "os/linux/drive_map.h"

#include <cctype>
#include <cstdlib>

namespace stowly::os {

std::string map_drive_path(std::string_view path, std::string_view drives_root) {
    bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                 (path.size() == 2 || path[2] == '\\' || path[2] == '/');
    if (drives_root.empty() || !drive) {
        // The page joins paths the Windows way; on Linux a backslash is read as a separator.
        std::string out(path);
        for (char& c : out)
            if (c == '\\') c = '/';
        return out;
    }
    std::string out(drives_root);
    if (out.back() != '/') out += '/';
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    for (char c : path.substr(2)) out += c == '\\' ? '/' : c;
    return out;
}

std::filesystem::path native_path(const std::filesystem::path& path) {
    const char* root = std::getenv("STOWLY_DRIVES");
    return map_drive_path(path.string(), root ? root : "");
}

}  // namespace stowly::os
