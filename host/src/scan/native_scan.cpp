/*
 * Runs the launcher sections against one machine and gathers their findings in a single
 * ReportBuilder. It makes two passes: every section looks for games first, then the same scan
 * objects look for leftovers, because a leftover is refused when it touches a folder some
 * launcher's game has claimed. Cancellation is tested between sections and answers a default Json
 * instead of a partial report.
 */
#include "scan/native_scan.h"
#include "support/size_text.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>

namespace stowly::scan {

std::vector<Json> drive_entries(const Machine& machine) {
    std::vector<Json> drives;
    for (const Mount& mount : machine.mounts()) {
        // A card without a label is told apart by its filesystem's id.
        std::string label = !mount.label.empty() ? mount.label : mount.removable ? mount.uuid : "";
        Json drive{{"drive", mount.point}, {"label", label}, {"total", mount.total}, {"free", mount.free}};
        if (mount.removable) drive["removable"] = true;
        drives.push_back(std::move(drive));
    }
    return drives;
}

namespace {

std::string plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "Steam: 12 games, 1 manifest could not be read", or nothing when the section found nothing.
std::string section_line(const std::string& title, std::size_t found, const std::vector<std::string>& problems) {
    // A vector rather than a map, so the kinds are told in the order they were first met.
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const std::string& kind : problems) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == kind; });
        if (it == counts.end())
            counts.emplace_back(kind, 1);
        else
            ++it->second;
    }
    // A section with problems but no games still gets its line, such as "Steam: 0 games, 1
    // manifest could not be read".
    if (found == 0 && counts.empty()) return "";
    std::string text = title + ": " + plural(found, "game", "games");
    if (!counts.empty()) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const auto& [kind, count] = counts[i];
            std::string many = kind == "library" ? "libraries" : kind + "s";
            text += (i == 0 ? ", " : ", ") + plural(count, kind, many);
        }
        text += " could not be read";
    }
    return text;
}

std::optional<std::string> host_name() {
    // Zeroed, and gethostname is given one byte less than the array holds, so the text stays
    // terminated even if a long name is cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name) return std::nullopt;
    return std::string(name);
}

}  // namespace

Json scan_machine(const Machine& machine, const LineSink& on_line, const std::atomic<bool>* cancel,
                  const std::vector<Section>& order) {
    ReportBuilder report(machine, on_line, cancel);
    for (Json& drive : drive_entries(machine)) report.add_drive(std::move(drive));
    // Keeps each scan object alive for the second pass, with whatever it learned while finding
    // games.
    std::vector<std::pair<const Section*, std::unique_ptr<LauncherScan>>> scans;
    for (const Section& section : order) {
        if (!section.make) continue;
        if (report.cancelled()) return Json();
        report.line(section.title);
        // Drops problem kinds noted before this section, so its closing line counts only its own.
        report.take_section_problems();
        // The builder's count runs over all sections: 30 before and 42 after means this one found
        // 12.
        std::size_t before = report.game_count();
        auto scan = section.make();
        scan->find_games(report);
        std::string closing = section_line(section.title, report.game_count() - before, report.take_section_problems());
        if (!closing.empty()) report.line(closing);
        scans.emplace_back(&section, std::move(scan));
    }
    report.line("Leftovers");
    for (auto& [section, scan] : scans) {
        if (report.cancelled()) return Json();
        scan->find_leftovers(report);
    }
    report.take_section_problems();
    // Catches a cancel that came during the last section's leftovers, which the loop no longer
    // tests.
    if (report.cancelled()) return Json();
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // finish() copies and leaves the builder as it was, so the counts in the lines below can still
    // be read from it.
    Json out = report.finish(round_trip_time(now.count()), host_name());
    report.line("");
    report.line("Done: " + std::to_string(report.location_count()) + " locations, " +
                std::to_string(report.game_count()) + " games, " + gigabytes_text(report.total_bytes()) + ", " +
                std::to_string(report.root_count()) + " declared install roots.");
    return out;
}

}  // namespace stowly::scan
