/*
 * Rewrites long absolute paths into the prefixed form that lifts the classic length limit.
 * long_path() lets short or already prefixed paths through, makes the separators uniform and then
 * sorts by the start of the path: drive, network share or relative. The first two go through
 * folded(), which rebuilds them behind the prefix without empty, "." or ".." parts. It works on
 * the text alone and never touches the disk.
 */
#include "os/windows/long_path.h"

#include <vector>

namespace stowly::win {

namespace {

constexpr std::size_t SHORT_ENOUGH = 240;  // below every classic limit, folders' 248 included

// Folds "." and ".." the way the system would have before the prefix switched that off.
std::wstring folded(std::wstring_view root, std::wstring_view rest) {
    std::vector<std::wstring_view> parts;
    while (!rest.empty()) {
        std::size_t slash = rest.find(L'\\');
        std::wstring_view part = rest.substr(0, slash);
        rest = slash == std::wstring_view::npos ? std::wstring_view{} : rest.substr(slash + 1);
        if (part.empty() || part == L".") continue;
        // A ".." with nothing left to remove is dropped, so the path cannot climb above its root:
        // "a\..\..\b" below "C:\" ends as "C:\b".
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::wstring out(root);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += L'\\';
        out += parts[i];
    }
    return out;
}

}  // namespace

std::wstring long_path(std::wstring_view path) {
    if (path.size() < SHORT_ENOUGH || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0)
        return std::wstring(path);
    std::wstring uniform(path);
    for (wchar_t& c : uniform)
        if (c == L'/') c = L'\\';
    std::wstring_view view = uniform;
    bool drive = view.size() >= 3 && view[1] == L':' && view[2] == L'\\' &&
                 ((view[0] >= L'A' && view[0] <= L'Z') || (view[0] >= L'a' && view[0] <= L'z'));
    if (drive) return folded(std::wstring(L"\\\\?\\") + uniform.substr(0, 3), view.substr(3));
    // The prefix replaces the two leading backslashes: "\\server\share\x" becomes
    // "\\?\UNC\server\share\x".
    if (view.rfind(L"\\\\", 0) == 0) return folded(L"\\\\?\\UNC\\", view.substr(2));
    return uniform;  // relative: left to the system
}

}  // namespace stowly::win
