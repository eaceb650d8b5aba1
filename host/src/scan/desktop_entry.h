#pragma once

// Freedesktop key files as Flatpak exports them: desktop entries (`[Desktop Entry]`) and the
// installation declarations of /etc/flatpak/installations.d (`[Installation "id"]`).

#include <string>
#include <string_view>
#include <vector>

namespace stowly::scan {

struct DesktopEntry {
    std::string name;                     // the untranslated `Name`
    std::vector<std::string> categories;  // `Categories`, split at ";"
    bool hidden = false;                  // `Hidden=true`: the entry counts as deleted
};

// The `[Desktop Entry]` group of a desktop file; other groups (actions) and translated keys
// ("Name[de]") are passed over, as are lines that are neither a group, a key nor a comment.
// Values keep their escapes undone ("\s", "\n", "\t", "\r", "\\", and "\;" inside a list).
DesktopEntry read_desktop_entry(std::string_view bytes);

// Whether the entry names a game: `Game` among its categories (a main category of the
// freedesktop menu).
bool is_game(const DesktopEntry& entry);

// The `Path` of every `[Installation "…"]` group of an installations.d file, absolute ones
// only, in file order.
std::vector<std::string> read_installation_paths(std::string_view bytes);

}  // namespace stowly::scan
