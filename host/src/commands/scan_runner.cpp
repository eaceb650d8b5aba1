#include "commands/scan_runner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>

#include <cstdio>
#include <thread>

#include "commands/fs_commands.h"
#include "commands/powershell.h"
#include "core/config.h"
#include "os/fs.h"
#include "os/os.h"
#include "os/process.h"
#include "support/file_time.h"
#include "support/size_text.h"
#include "support/text.h"

#ifndef STOWLY_SCANNER_SOURCE
#define STOWLY_SCANNER_SOURCE ""
#endif

namespace stowly {

void LineSplitter::take(std::string_view bytes) {
    // One byte past the limit is kept, to tell a cut line from one of exactly the limit.
    std::size_t room = m_limit + 1 - std::min(m_partial.size(), m_limit + 1);
    if (bytes.size() > room) m_cut = true;
    m_partial.append(bytes.substr(0, room));
}

void LineSplitter::deliver() {
    if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
    if (m_partial.size() > m_limit || m_cut) {
        std::size_t end = std::min(m_partial.size(), m_limit);
        // Back off to the start of a character the cut would split.
        std::size_t start = end;
        while (start > 0 && (static_cast<unsigned char>(m_partial[start - 1]) & 0xC0) == 0x80) --start;
        if (start > 0 && static_cast<unsigned char>(m_partial[start - 1]) >= 0xC0) {
            unsigned char lead = static_cast<unsigned char>(m_partial[start - 1]);
            std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (start - 1 + length > end) end = start - 1;
        }
        m_partial.resize(end);
        m_partial.append(LINE_CUT_NOTE);
    }
    m_sink(m_partial);
    m_partial.clear();
    m_cut = false;
}

void LineSplitter::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            take(bytes);
            return;
        }
        take(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        deliver();
    }
}

void LineSplitter::finish() {
    if (m_partial.empty()) return;
    deliver();
}

std::string error_lines(std::string_view bytes, const CodePageDecoder& from_oem) {
    std::string text;
    LineSplitter lines([&](std::string_view line) { text.append(console_line_text(line, from_oem)).append("\n"); });
    lines.feed(bytes);
    lines.finish();
    return text;
}

namespace {

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `word` stands in `text` as a whole identifier: "UnauthorizedAccess" is the policy's
// error, "UnauthorizedAccessException" a file that could not be read.
bool has_word(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !word_char(text[at - 1]);
        bool ends = at + word.size() == text.size() || !word_char(text[at + word.size()]);
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

bool blocked_by_policy(std::string_view text) {
    static constexpr std::string_view SENTENCES[] = {
        "running scripts is disabled on this system",
        "is not digitally signed",
        "Method invocation is supported only on core types in this language mode",
        "Stowly's scanner cannot run here: PowerShell runs in",
    };
    static constexpr std::string_view IDENTIFIERS[] = {"PSSecurityException", "UnauthorizedAccess"};
    for (std::string_view sentence : SENTENCES)
        if (text.find(sentence) != std::string_view::npos) return true;
    for (std::string_view identifier : IDENTIFIERS)
        if (has_word(text, identifier)) return true;
    return false;
}

std::string report_file_name(std::int64_t seconds_since_1970, std::uint32_t process_id, std::uint64_t sequence) {
    return "scan-" + std::to_string(seconds_since_1970 < 0 ? 0 : seconds_since_1970) + "-" +
           std::to_string(process_id) + "-" + std::to_string(sequence) + ".json";
}

std::string scanner_command(const std::filesystem::path& script, std::string_view report_path) {
    return "[Console]::OutputEncoding = [Text.Encoding]::UTF8; Set-Location -LiteralPath " +
           ps_quote(text_from_path(script.parent_path())) + " -ErrorAction Stop; & " +
           ps_quote(".\\" + text_from_path(script.filename())) + " -OutFile " + ps_quote(report_path) +
           " -NoClipboard -FindOnly";
}

ScannerPlaces default_scanner_places() {
    return {os::executable_dir() / "resources" / "stowly-scan.ps1", std::filesystem::path(STOWLY_SCANNER_SOURCE)};
}

namespace {

std::atomic<std::uint64_t> g_scan_sequence{0};

}  // namespace

std::chrono::seconds scan_time_limit(const char* setting) {
    if (!setting || !*setting) return SCAN_TIME_LIMIT;
    std::string_view text(setting);
    std::uint32_t seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds == 0) return SCAN_TIME_LIMIT;
    return std::chrono::seconds(seconds);
}

std::string duration_text(std::chrono::seconds duration) {
    auto count = duration.count();
    if (count % 60 == 0) return std::to_string(count / 60) + (count == 60 ? " minute" : " minutes");
    return std::to_string(count) + (count == 1 ? " second" : " seconds");
}

std::string found_line(std::uint64_t bytes, std::string_view what, std::string_view from) {
    std::string line = "  " + gigabytes_column(bytes) + "  ";
    line.append(what).append("   [").append(from).append("]");
    return line;
}

std::string_view section_title(std::string_view client) {
    static constexpr std::pair<std::string_view, std::string_view> TITLES[] = {
        {"steam", "Steam"},
        {"epic", "Epic Games"},
        {"gog", "GOG Galaxy"},
        {"ubisoft", "Ubisoft Connect"},
        {"ea", "EA app / Origin"},
        {"battlenet", "Battle.net"},
        {"xbox", "Xbox / Game Pass"},
        {"rockstar", "Rockstar"},
        {"riot", "Riot"},
        {"amazon", "Amazon Games, itch"},
        {"itch", "Amazon Games, itch"},
    };
    for (auto [key, title] : TITLES)
        if (key == client) return title;
    return "Windows uninstall entries";
}

namespace {

std::string text_member(const Json& record, const char* key) {
    auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::int64_t floor_seconds(std::int64_t ticks) {
    std::int64_t seconds = ticks / 10'000'000;
    return ticks % 10'000'000 < 0 ? seconds - 1 : seconds;
}

// Starts each helper of a background walk at background priority before it walks.
std::jthread start_in_background(std::function<void()> body) {
    return std::jthread([body = std::move(body)] {
        (void)os::enter_background_priority();
        body();
    });
}

Result<Unit> measure_all(Json& report, const ScanLineSink& on_line, const MeasureLimits& limits) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    ThreadStarter starter =
        limits.priority == os::Priority::Background ? ThreadStarter(start_in_background) : ThreadStarter(start_thread);
    auto emit = [&](const std::string& line) {
        try {
            on_line(line);
        } catch (...) {
            // A line the page could not be sent must not end the scan.
        }
    };

    // Every game, then every leftover, in the report's order: measured in one walk, told in
    // this order.
    struct Record {
        Json* json;
        std::string_view title;  // the section a game's line goes under; empty for a leftover
    };
    std::vector<Record> records;
    std::vector<std::string> paths;
    if (auto locations = report.find("locations"); locations != report.end() && locations->is_array()) {
        for (Json& location : *locations) {
            auto games = location.find("games");
            if (!location.is_object() || games == location.end() || !games->is_array()) continue;
            std::string_view title = section_title(text_member(location, "client"));
            for (Json& game : *games) {
                if (!game.is_object()) continue;
                records.push_back({&game, title});
                paths.push_back(text_member(game, "path"));
            }
        }
    }
    if (auto leftovers = report.find("leftovers"); leftovers != report.end() && leftovers->is_array()) {
        for (Json& leftover : *leftovers) {
            if (!leftover.is_object()) continue;
            records.push_back({&leftover, {}});
            paths.push_back(text_member(leftover, "path"));
        }
    }

    std::string_view shown_title;
    bool leftovers_shown = false;
    auto fill = [&](std::size_t index, const DirMeasure& m) {
        Json& record = *records[index].json;
        record["bytes"] = m.bytes;
        record["files"] = m.files;
        if (records[index].title.empty()) {
            if (!leftovers_shown) emit("Leftovers");
            leftovers_shown = true;
            emit(found_line(m.bytes, text_member(record, "path"),
                            text_member(record, "kind") + ", " + text_member(record, "from")));
            return;
        }
        if (m.files > 0 && m.newest_ticks) {
            std::int64_t ticks = *m.newest_ticks;
            record["lastModified"] = round_trip_local_time(ticks, os::local_utc_offset_seconds(floor_seconds(ticks)));
        } else {
            record["lastModified"] = nullptr;
        }
        std::string_view title = records[index].title;
        if (title != shown_title) emit(std::string(title));
        shown_title = title;
        emit(found_line(m.bytes, text_member(record, "name"), text_member(record, "from")));
    };
    auto stopped = [&] { return limits.stopped && limits.stopped(); };
    TRY(measure_dirs(paths, fill, threads, starter, stopped));
    if (stopped()) return fail("stopped");
    return Unit{};
}

}  // namespace

Result<std::string> fill_measures(std::string text, const ScanLineSink& on_line, const MeasureLimits& limits) {
    // Anything but a find-only report goes to the page as the scanner wrote it, whose import
    // says what is wrong with it.
    Json report = Json::parse(text, nullptr, false);
    if (report.is_discarded() || !report.is_object()) return text;
    auto measured = report.find("measured");
    if (measured == report.end() || !measured->is_boolean() || measured->get<bool>()) return text;

    Result<Unit> outcome = Unit{};
    if (limits.priority == os::Priority::Background) {
        // A thread of its own: a pool worker would stay at background priority after the scan,
        // as a thread may not raise itself again.
        std::jthread walker([&] {
            (void)os::enter_background_priority();
            outcome = measure_all(report, on_line, limits);
        });
    } else {
        outcome = measure_all(report, on_line, limits);
    }
    TRY(outcome);
    report.erase("measured");
    return report.dump(2);
}

Result<std::string> scan_pc(const ScannerPlaces& places, const ScanLineSink& on_line, const os::RunLimits& limits,
                            os::Priority priority) {
    const auto started = std::chrono::steady_clock::now();
    std::filesystem::path script;
    if (os::path_kind(places.resource) == os::PathKind::File) {
        script = places.resource;
    } else if (!places.development.empty() && os::path_kind(places.development) == os::PathKind::File) {
        script = places.development;
    } else {
        return fail("scanner script not found at " + text_from_path(places.resource));
    }

    auto cache_root = os::user_cache_root();
    TRY(cache_root);
    std::filesystem::path cache = cache_root.value() / APP_IDENTIFIER;
    TRY(os::create_folders(cache));

    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::filesystem::path report =
        cache / report_file_name(now.count(), os::current_process_id(), g_scan_sequence.fetch_add(1) + 1);
    // However the scan ends, its report is not left behind: a scanner that was stopped may
    // have written part of one, and each failed scan would leave another in the cache.
    struct RemoveReport {
        const std::filesystem::path& report;
        ~RemoveReport() { os::remove_file(report); }
    } remove_report{report};

    bool policy_line = false;
    LineSplitter lines([&](std::string_view bytes) {
        std::string line = console_line_text(bytes, os::text_from_oem);
        if (blocked_by_policy(line)) policy_line = true;
        try {
            on_line(line);
        } catch (...) {
            // A line the page could not be sent must not end the scan.
        }
    });
    os::ProcessSpec scanner = powershell_process(scanner_command(script, text_from_path(report)));
    scanner.priority = priority;
    os::RunOutcome outcome = os::run_process(
        scanner, [&](std::string_view bytes) { lines.feed(bytes); }, limits);
    lines.finish();
    if (outcome.ending == Ending::TimedOut)
        return fail("the scan was stopped: the scanner did not finish within " +
                    duration_text(std::chrono::duration_cast<std::chrono::seconds>(limits.time_limit)));
    if (outcome.ending == Ending::Stopped) return fail("the scan was stopped: the window was closed");
    if (outcome.error) {
        if (outcome.error->stage == os::RunStage::Start)
            return fail("could not start PowerShell: " + outcome.error->text);
        return fail(outcome.error->text);
    }

    bool exited_cleanly = outcome.status.how == os::ExitStatus::How::Exited && outcome.status.code == 0;
    if (!exited_cleanly && os::path_kind(report) == os::PathKind::Missing) {
        std::string errors = error_lines(outcome.stderr_bytes, os::text_from_oem);
        // PowerShell's own text would tell the user nothing they can act on.
        if (policy_line || blocked_by_policy(errors)) return fail(std::string(POLICY_BLOCKED_TEXT));
        return fail("scanner exited with " + status_text(outcome.status) + ". " + std::string(trim(errors)));
    }

    auto text = os::read_file(report, std::numeric_limits<std::uint64_t>::max() - 1);
    if (!text) return fail("report not written: " + text.error());
    if (auto bad = first_invalid_utf8(text.value()))
        return fail("report not written: stream did not contain valid UTF-8 (invalid byte at offset " +
                    std::to_string(*bad) + ")");

    // The time limit counts from the scan's start, so the measuring has only what the scanner left.
    const auto deadline = started + limits.time_limit;
    std::atomic<bool> timed_out{false};
    MeasureLimits measuring{priority, [&] {
                                if (limits.stop && limits.stop->stopped()) return true;
                                if (limits.time_limit.count() > 0 && std::chrono::steady_clock::now() >= deadline)
                                    timed_out.store(true);
                                return timed_out.load();
                            }};
    auto filled = fill_measures(std::move(text).value(), on_line, measuring);
    if (limits.stop && limits.stop->stopped()) return fail("the scan was stopped: the window was closed");
    if (timed_out.load())
        return fail("the scan was stopped: the scanner did not finish within " +
                    duration_text(std::chrono::duration_cast<std::chrono::seconds>(limits.time_limit)));
    return filled;
}

}  // namespace stowly
