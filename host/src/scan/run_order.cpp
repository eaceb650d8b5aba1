/*
 * Hands out the fixed list of launcher sections, each pairing two names with a scan factory, built
 * on the first call and then shared.
 */
#include "scan/launcher.h"

namespace stowly::scan {

const std::vector<Section>& run_order() {
    static const std::vector<Section> ORDER = {
        {"Steam", "steam", make_steam_scan},    {"Heroic", "heroic", make_heroic_scan},
        {"Lutris", "lutris", make_lutris_scan}, {"itch", "itch", make_itch_scan},
        {"GOG", "gog", make_gog_scan},          {"Flatpak", "flatpak", make_flatpak_scan},
    };
    return ORDER;
}

}  // namespace stowly::scan
