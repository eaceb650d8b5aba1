// What Heroic, GOG's installers and Minigalaxy write, as any bytes: every game read has a key
// and an absolute folder without a trailing "/", its launch link has nothing the host's link
// check refuses (a blank, a quote, a control character), and names are never blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scan/gog_files.h"
#include "scan/heroic_files.h"

using namespace stowly::scan;

namespace {

bool clean_link(const std::string& uri) {
    for (unsigned char c : uri)
        if (c <= ' ' || c == '"' || c >= 0x7f) return false;
    return uri.starts_with("heroic://launch?appName=");
}

bool usable_folder(const std::string& folder) {
    return folder.starts_with('/') && (folder.size() == 1 || !folder.ends_with('/'));
}

void check(const std::vector<HeroicGame>& games) {
    for (const HeroicGame& game : games) {
        if (game.app_name.empty() || !usable_folder(game.folder) || !clean_link(heroic_launch_uri(game))) std::abort();
        if (game.declared_bytes && *game.declared_bytes == 0) std::abort();
    }
}

void check_name(const std::optional<std::string>& name) {
    if (!name) return;
    if (name->empty() || name->front() == ' ' || name->back() == ' ') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(read_legendary_installed(bytes));
    check(read_gog_installed(bytes));
    check(read_nile_installed(bytes));
    check(read_sideload_library(bytes));
    read_last_played(bytes);
    if (auto prefix = read_wine_prefix(bytes, "Quail", "/home/deck"); prefix && !usable_folder(*prefix)) std::abort();
    if (auto folder = minigalaxy_install_dir(bytes, "/home/deck"); folder && !usable_folder(*folder)) std::abort();
    if (auto bytes_read = bytes_from_formatted_size(bytes); bytes_read && *bytes_read == 0) std::abort();
    seconds_from_iso_time(bytes);
    check_name(name_from_gameinfo(bytes));
    check_name(name_from_goggame_info(bytes));
    return 0;
}
