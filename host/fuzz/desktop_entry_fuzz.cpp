// Desktop entries and Flatpak's installation files as any bytes: a category is never empty,
// the game rule agrees with the categories read, and every installation path is absolute
// without a trailing "/".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scan/desktop_entry.h"

using namespace stowly::scan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DesktopEntry entry = read_desktop_entry(bytes);
    bool listed = false;
    for (const std::string& category : entry.categories) {
        if (category.empty()) std::abort();
        listed = listed || category == "Game";
    }
    if (listed != is_game(entry)) std::abort();
    for (const std::string& path : read_installation_paths(bytes))
        if (!path.starts_with('/') || (path.size() > 1 && path.ends_with('/'))) std::abort();
    return 0;
}
