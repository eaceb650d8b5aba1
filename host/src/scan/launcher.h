#pragma once

// One file per launcher, each a LauncherScan run in the fixed order of run_order(): every
// section finds its games first, then, once every launcher's games are known, its leftovers.

#include <memory>
#include <string>
#include <vector>

#include "scan/machine.h"
#include "scan/report.h"

namespace stowly::scan {

class LauncherScan {
public:
    virtual ~LauncherScan() = default;
    // Records the launcher's roots, games and unreadable records.
    virtual void find_games(ReportBuilder& report) = 0;
    // Records what the launcher left behind; runs after every section's find_games.
    virtual void find_leftovers(ReportBuilder& /*report*/) {}
};

using LauncherMaker = std::unique_ptr<LauncherScan> (*)();

struct Section {
    const char* title;   // the section's line: "Steam", "Heroic", ...
    const char* client;  // its client key
    LauncherMaker make;  // nullptr: a slot not filled yet, skipped
};

// steam, heroic, lutris, itch, gog, flatpak: the stores first, so a Lutris row naming a folder a
// store already reports is listed once, under the store.
const std::vector<Section>& run_order();

std::unique_ptr<LauncherScan> make_steam_scan();
std::unique_ptr<LauncherScan> make_heroic_scan();
std::unique_ptr<LauncherScan> make_lutris_scan();
std::unique_ptr<LauncherScan> make_itch_scan();
std::unique_ptr<LauncherScan> make_gog_scan();
std::unique_ptr<LauncherScan> make_flatpak_scan();

}  // namespace stowly::scan
