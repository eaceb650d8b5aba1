/*
 * Turns the bytes of Heroic's JSON files into game records, last played times and Wine prefixes,
 * and builds the link that launches a game. The store readers differ in how they find their
 * entries, but each candidate passes through one gate that demands an app name and an absolute
 * folder. Input of the wrong shape gives an empty result or nothing, without an exception, so a
 * caller that must tell a broken file from an empty one has to check the JSON itself. Sizes and
 * times are parsed strictly: a text that does not fit the expected form gives no value rather than
 * an approximate one.
 */
#include "scan/heroic_files.h"

#include <charconv>
#include <cmath>

#include "core/json.h"

namespace stowly::scan {

namespace {

// Bad JSON comes back as a discarded value, neither object nor array, so the shape checks in the
// callers also cover parse failures.
Json parse(std::string_view bytes) { return Json::parse(bytes.begin(), bytes.end(), nullptr, false); }

std::string text_of(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool is_true(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// A size of zero, a negative one or a fraction counts as not declared.
std::optional<std::uint64_t> positive_whole(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    // Unsigned values are read as such, so that one above the signed 64-bit maximum does not turn
    // negative.
    if (found->is_number_unsigned()) {
        auto value = found->get<std::uint64_t>();
        return value > 0 ? std::optional(value) : std::nullopt;
    }
    auto value = found->get<std::int64_t>();
    return value > 0 ? std::optional(static_cast<std::uint64_t>(value)) : std::nullopt;
}

bool absolute(std::string_view path) { return path.starts_with('/'); }

std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The gate for the records of every store: without an app name the game could not be launched or
// matched to its settings, and a relative folder has no known base. The folder loses its trailing
// slashes, except for "/" itself.
std::optional<HeroicGame> game(HeroicRunner runner, std::string app_name, std::string title, std::string folder,
                               std::optional<std::uint64_t> declared) {
    if (app_name.empty() || !absolute(folder)) return std::nullopt;
    return HeroicGame{runner, std::move(app_name), std::move(title), without_trailing_slash(std::move(folder)),
                      declared};
}

// The two stores read here differ in their keys and in the form of the size, formatted text for
// one and a plain number for the other. Neither record gets a title, so callers have to find a
// name elsewhere.
std::vector<HeroicGame> from_list(const Json& list, HeroicRunner runner) {
    std::vector<HeroicGame> games;
    if (!list.is_array()) return games;
    for (const Json& entry : list) {
        if (!entry.is_object() || is_true(entry, "is_dlc")) continue;
        std::optional<HeroicGame> found;
        if (runner == HeroicRunner::Gog) {
            found = game(runner, text_of(entry, "appName"), "", text_of(entry, "install_path"),
                         bytes_from_formatted_size(text_of(entry, "install_size")));
        } else {
            found = game(runner, text_of(entry, "id"), "", text_of(entry, "path"), positive_whole(entry, "size"));
        }
        if (found) games.push_back(std::move(*found));
    }
    return games;
}

bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + count, out);
    // Parsing must use up the whole field: "1x" stops after one character and is refused.
    return error == std::errc() && end == text.data() + at + count;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down by 399 first to land in the
    // right 400-year era: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day zero to 1970-01-01. For that date y becomes
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string_view runner_name(HeroicRunner runner) {
    switch (runner) {
        case HeroicRunner::Legendary:
            return "legendary";
        case HeroicRunner::Gog:
            return "gog";
        case HeroicRunner::Nile:
            return "nile";
        case HeroicRunner::Sideload:
            return "sideload";
    }
    return "";
}

std::vector<HeroicGame> read_legendary_installed(std::string_view bytes) {
    Json all = parse(bytes);
    std::vector<HeroicGame> games;
    if (!all.is_object()) return games;
    for (const auto& [key, entry] : all.items()) {
        if (!entry.is_object() || is_true(entry, "is_dlc")) continue;
        std::string app = text_of(entry, "app_name");
        // The entry's own app_name wins; the key it is filed under stands in when that is missing
        // or empty.
        auto found = game(HeroicRunner::Legendary, app.empty() ? key : app, text_of(entry, "title"),
                          text_of(entry, "install_path"), positive_whole(entry, "install_size"));
        if (found) games.push_back(std::move(*found));
    }
    return games;
}

std::vector<HeroicGame> read_gog_installed(std::string_view bytes) {
    Json all = parse(bytes);
    if (!all.is_object() || !all.contains("installed")) return {};
    return from_list(all["installed"], HeroicRunner::Gog);
}

std::vector<HeroicGame> read_nile_installed(std::string_view bytes) {
    return from_list(parse(bytes), HeroicRunner::Nile);
}

std::vector<HeroicGame> read_sideload_library(std::string_view bytes) {
    Json all = parse(bytes);
    std::vector<HeroicGame> games;
    if (!all.is_object() || !all.contains("games") || !all["games"].is_array()) return games;
    for (const Json& entry : all["games"]) {
        if (!entry.is_object() || !is_true(entry, "is_installed")) continue;
        std::string folder = text_of(entry, "folder_name");
        // Without an absolute folder_name, the folder of the executable is used: "/opt/x/run.sh"
        // gives "/opt/x". A program directly under "/" gives an empty folder, which game()
        // refuses, so the whole root is never taken for a game.
        if (!absolute(folder) && entry.contains("install") && entry["install"].is_object()) {
            std::string program = text_of(entry["install"], "executable");
            std::size_t slash = program.rfind('/');
            folder = slash == std::string::npos || slash == 0 ? std::string() : program.substr(0, slash);
        }
        auto found =
            game(HeroicRunner::Sideload, text_of(entry, "app_name"), text_of(entry, "title"), folder, std::nullopt);
        if (found) games.push_back(std::move(*found));
    }
    return games;
}

// Reads texts such as "5.5 KiB", which gives 5.5 * 1024 = 5632. There must be exactly one blank,
// and the unit must match the table to the letter, so "5.5 KB" gives nothing.
std::optional<std::uint64_t> bytes_from_formatted_size(std::string_view text) {
    struct Unit {
        std::string_view name;
        double factor;
    };
    static constexpr Unit UNITS[] = {
        {"B", 1.0},
        {"KiB", 1024.0},
        {"MiB", 1024.0 * 1024},
        {"GiB", 1024.0 * 1024 * 1024},
        {"TiB", 1024.0 * 1024 * 1024 * 1024},
    };
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || text.find(' ', blank + 1) != std::string_view::npos) return std::nullopt;
    std::string_view number = text.substr(0, blank), unit = text.substr(blank + 1);
    const Unit* found = nullptr;
    for (const Unit& u : UNITS)
        if (u.name == unit) found = &u;
    if (!found || number.empty()) return std::nullopt;
    std::size_t dot = number.find('.');
    std::string_view whole = number.substr(0, dot);
    std::string_view decimals = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
    auto digits_only = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Checked before from_chars, which would also take a sign, an exponent or "inf". "5." and
    // "5.123 GiB" fail here too.
    if (!digits_only(whole) || (dot != std::string_view::npos && (!digits_only(decimals) || decimals.size() > 2)))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || value <= 0) return std::nullopt;
    // Bytes are whole; any larger unit was rounded to two decimals, trailing zeros dropped, so
    // it may be off by 0.005 of the unit: within a thousandth from 5 units up.
    if (found->factor > 1.0 && value < 5.0) return std::nullopt;
    // "1536 B" passes while "1536.0 B" does not.
    if (found->factor == 1.0 && dot != std::string_view::npos) return std::nullopt;
    return static_cast<std::uint64_t>(std::llround(value * found->factor));
}

std::map<std::string, std::int64_t> read_last_played(std::string_view bytes) {
    Json all = parse(bytes);
    std::map<std::string, std::int64_t> played;
    if (!all.is_object()) return played;
    // An entry whose time is missing or unreadable is left out, so a lookup finds no time instead
    // of a zero.
    for (const auto& [app, entry] : all.items()) {
        if (!entry.is_object()) continue;
        if (auto when = seconds_from_iso_time(text_of(entry, "lastPlayed"))) played[app] = *when;
    }
    return played;
}

std::optional<std::string> read_wine_prefix(std::string_view bytes, std::string_view app_name, std::string_view home) {
    Json all = parse(bytes);
    std::string key(app_name);
    // The settings are nested under the app's name, so the caller must pass the name that belongs
    // to this file.
    if (!all.is_object() || !all.contains(key) || !all[key].is_object()) return std::nullopt;
    std::string prefix = text_of(all[key], "winePrefix");
    if (prefix == "~" || prefix.starts_with("~/")) prefix = std::string(home) + prefix.substr(1);
    if (!absolute(prefix)) return std::nullopt;
    return without_trailing_slash(prefix);
}

std::optional<std::int64_t> seconds_from_iso_time(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is tested first, which makes the fixed positions below safe to index. They follow
    // "YYYY-MM-DDTHH:MM:SS", with a blank also accepted for the "T".
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!read_digits(text, 0, 4, year) || !read_digits(text, 5, 2, month) || !read_digits(text, 8, 2, day) ||
        !read_digits(text, 11, 2, hour) || !read_digits(text, 14, 2, minute) || !read_digits(text, 17, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    std::size_t at = 19;
    // A fraction of a second is checked and dropped, but a dot needs at least one digit after it.
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits) return std::nullopt;
    }
    // Stays zero for "Z" and also when no zone is given, so a bare time is read as UTC.
    std::int64_t offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int oh = 0, om = 0;
        // The offset must be the last six characters, as in "+02:00"; testing that first keeps the
        // reads behind it within the text.
        if (at + 6 != text.size() || text[at + 3] != ':' || !read_digits(text, at + 1, 2, oh) ||
            !read_digits(text, at + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = (text[at] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        at += 6;
    }
    if (at != text.size()) return std::nullopt;
    std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offset is subtracted because local time runs ahead of UTC by that much:
    // "1970-01-01T02:00:00+02:00" gives 0 + 7200 - 7200 = 0.
    return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::string heroic_launch_uri(const HeroicGame& game) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    // Taken as unsigned, since a byte above 127 in a signed char would make a negative index into
    // HEX.
    for (unsigned char c : game.app_name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            // Everything else is escaped byte by byte, so an "&" in the name becomes "%26" and
            // cannot start a new parameter. A blank, 0x20, becomes "%20".
            encoded += '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 15];
        }
    }
    return "heroic://launch?appName=" + encoded + "&runner=" + std::string(runner_name(game.runner));
}

}  // namespace stowly::scan
