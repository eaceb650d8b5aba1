#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "os/process.h"
#include "support/console_text.h"

namespace stowly {

// The longest line kept whole; the scanner's lines are a few dozen characters.
inline constexpr std::size_t LINE_LIMIT = 64 * 1024;
inline constexpr std::string_view LINE_CUT_NOTE = " [line cut at 64 KiB]";

// Splits a byte stream into lines as it arrives: a line ends at a line feed, and loses it
// and a carriage return before it. The last line is delivered by finish() even without a
// line feed. A line longer than `limit` bytes keeps its first `limit` bytes (less the end of
// a character cut in two) followed by LINE_CUT_NOTE; the rest, up to its line feed, is dropped
// as it arrives, so a stream without line feeds never grows the splitter.
class LineSplitter {
public:
    using LineSink = std::function<void(std::string_view line)>;
    explicit LineSplitter(LineSink sink, std::size_t limit = LINE_LIMIT) : m_sink(std::move(sink)), m_limit(limit) {}
    void feed(std::string_view bytes);
    void finish();

private:
    void take(std::string_view bytes);
    void deliver();

    LineSink m_sink;
    std::size_t m_limit;
    std::string m_partial;
    bool m_cut = false;
};

// Each line of the scanner's error output as console_line_text reads it, followed by a line
// feed: a line in the OEM code page is decoded with `from_oem`, never left out.
std::string error_lines(std::string_view bytes, const CodePageDecoder& from_oem);

// What the page shows when Windows kept the scanner from running.
inline constexpr std::string_view POLICY_BLOCKED_TEXT =
    "Windows did not allow Stowly's scanner to run (a policy set by your organisation). Ask your administrator, or "
    "scan folders by hand.";

// Whether a text the scanner's PowerShell printed says a policy kept the script from running: an
// execution policy set by Group Policy (which outranks -ExecutionPolicy Bypass) or one that asks
// for signed scripts, and the constrained language mode WDAC and AppLocker run scripts in, which
// the scanner stops in with a message of its own. PowerShell's error identifiers are never
// translated, so they are recognised on a Windows in any language; the sentences only in English.
bool blocked_by_policy(std::string_view text);

// "scan-" + seconds since 1970 + "-" + a part unique among scans started by every running
// host (its process id and a per-process counter) + ".json". Two scans in the same second
// must never share one report.
std::string report_file_name(std::int64_t seconds_since_1970, std::uint32_t process_id, std::uint64_t sequence);

// The command text that runs the scanner. Windows PowerShell reads the path after `&` as a
// wildcard pattern, so a script in a folder such as "C:\Games\Stowly [1.0]" would not start (or
// another file matching the pattern would); the script's folder is entered by its literal path
// instead and the script run by its bare name there. A folder that cannot be entered stops the
// command before anything runs, so no other folder's stowly-scan.ps1 ever runs in its place.
// The host passes -FindOnly: the scanner finds, and the host measures what it found (below).
std::string scanner_command(const std::filesystem::path& script, std::string_view report_path);

// Where the scanner is looked for: beside the executable, then in the source tree of a
// development build.
struct ScannerPlaces {
    std::filesystem::path resource;     // <executable folder>/resources/stowly-scan.ps1
    std::filesystem::path development;  // the source tree's copy; empty unless STOWLY_DEVELOPMENT_PATHS
};
ScannerPlaces default_scanner_places();

// Receives each line the scanner prints, as soon as it is read.
using ScanLineSink = std::function<void(const std::string& line)>;

// A scan that has not ended after this long never will (a launcher's file that blocks every
// read, a drive that stopped answering): its scanner is ended and the scan fails.
inline constexpr std::chrono::seconds SCAN_TIME_LIMIT{20 * 60};

// The time limit STOWLY_SCAN_TIME_LIMIT sets, in whole seconds, for tests; SCAN_TIME_LIMIT when it
// is unset or not a positive whole number.
std::chrono::seconds scan_time_limit(const char* setting);

// "20 minutes", "1 minute", "90 seconds": how a limit reads in the error.
std::string duration_text(std::chrono::seconds duration);

// "  {size,10}  {what}   [{from}]", the size in GiB with one decimal and grouped thousands: the
// shape of the scanner's own line per measured game or leftover, which the page reads.
std::string found_line(std::uint64_t bytes, std::string_view what, std::string_view from);

// The title of the scanner's section whose games a launcher's records are, as the page groups
// the found lines under it; the uninstall entries' title for a launcher without a section.
std::string_view section_title(std::string_view client);

// What a measuring pass may use and when it must end.
struct MeasureLimits {
    os::Priority priority = os::Priority::Normal;  // Background: on threads at background priority
    std::function<bool()> stopped;                 // asked before each folder; may be empty
};

// Fills a find-only report (one whose top level has "measured": false) from the folders
// themselves: every game's bytes, files and lastModified and every leftover's bytes and files,
// by measure_dir's rules on all of the machine's threads; then drops "measured", leaving the
// report a full scan would have written. Emits a found line per game and leftover as each is
// measured, under the section titles the page groups them by. Any other text (a report the
// scanner measured, or one that is no JSON object) comes back unchanged. Error: a walk could
// not start, or `stopped` ended it (then the caller says why).
Result<std::string> fill_measures(std::string report, const ScanLineSink& on_line, const MeasureLimits& limits);

// Runs the scanner and answers its report's text, measured by the host. `limits` ends it early
// (the measuring too): the scanner and everything it started are ended and the scan fails,
// saying why. A background scan runs the scanner and the measuring at background priority.
Result<std::string> scan_pc(const ScannerPlaces& places, const ScanLineSink& on_line, const os::RunLimits& limits = {},
                            os::Priority priority = os::Priority::Normal);

}  // namespace stowly
