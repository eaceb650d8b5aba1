/*
 * Works on '/'-separated paths as plain text; find_entry alone asks the machine anything. The text
 * functions know nothing of links, so a caller that needs the folder's real place must resolve it
 * first.
 */
#include <algorithm>
#include <cctype>

#include "scan/machine.h"

namespace stowly::scan {

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// "/games/x" gives "/games", "/games" gives "/", while "/" and a bare "x" have no parent and give
// "".
std::string parent_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder counts as within itself. Both paths should be normalized: "/games/x" is not found
// within "/games/".
bool is_within(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    if (folder == "/") return !path.empty() && path[0] == '/';
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    // Without the slash test "/games2" would count as inside "/games".
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// "/a/./b/../c//" becomes "/a/c"; a relative path comes back unchanged.
std::string normalize(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            // ".." at the root has nothing to drop and is ignored, so the result stays absolute.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

namespace {

bool same_ascii_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold for bytes
               // above 127, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> find_entry(const Machine& machine, const std::string& folder, const std::string& name) {
    std::string exact = join(folder, name);
    // An exact spelling wins and saves listing the folder.
    if (machine.stat(exact).kind != Kind::Missing) return exact;
    auto entries = machine.list(folder);
    if (!entries) return std::nullopt;
    std::vector<std::string> matches;
    for (const Entry& entry : entries.value())
        if (same_ascii_case(entry.name, name)) matches.push_back(entry.name);
    if (matches.empty()) return std::nullopt;
    // The same spelling every run, whatever order the system lists them in.
    std::sort(matches.begin(), matches.end());
    // With "Data" and "data" on disk and "DATA" asked for, capitals sort first and "Data" is
    // answered.
    return join(folder, matches.front());
}

}  // namespace stowly::scan
