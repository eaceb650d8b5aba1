#include "scan/launcher.h"

namespace stowly::scan {

const std::vector<Section>& run_order() {
    static const std::vector<Section> ORDER = {
        {"Steam", "steam", make_steam_scan}, {"Heroic", "heroic", nullptr}, {"Lutris", "lutris", nullptr},
        {"itch", "itch", nullptr},           {"GOG", "gog", nullptr},       {"Flatpak", "flatpak", nullptr},
    };
    return ORDER;
}

}  // namespace stowly::scan
