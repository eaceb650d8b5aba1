#include "support/file_time.h"

#include <cstdio>

namespace stowly {

std::optional<std::int64_t> ms_since_1970(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds < 0) return std::nullopt;
    return seconds * 1000 + nanoseconds / 1'000'000;
}

std::optional<std::int64_t> ms_since_1970_from_filetime(std::uint64_t filetime) {
    constexpr std::uint64_t EPOCH_1970 = 116'444'736'000'000'000ULL;
    if (filetime < EPOCH_1970) return std::nullopt;
    return static_cast<std::int64_t>((filetime - EPOCH_1970) / 10'000);
}

namespace {

constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
constexpr std::int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct CivilDate {
    std::int64_t year;
    unsigned month, day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01.
CivilDate civil_from_days(std::int64_t days) {
    days += 719'468;
    std::int64_t era = floor_div(days, 146'097);
    auto day_of_era = static_cast<unsigned>(days - era * 146'097);
    unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    unsigned shifted_month = (5 * day_of_year + 2) / 153;
    unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    return {static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2), month, day};
}

}  // namespace

std::int64_t ticks_since_1970(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * TICKS_PER_SECOND + nanoseconds / 100;
}

std::int64_t ticks_since_1970_from_filetime(std::uint64_t filetime) {
    constexpr std::uint64_t EPOCH_1970 = 116'444'736'000'000'000ULL;
    return static_cast<std::int64_t>(filetime) - static_cast<std::int64_t>(EPOCH_1970);
}

std::string round_trip_local_time(std::int64_t ticks_since_1970, std::int32_t offset_seconds) {
    std::int64_t local = ticks_since_1970 + static_cast<std::int64_t>(offset_seconds) * TICKS_PER_SECOND;
    std::int64_t days = floor_div(local, TICKS_PER_DAY);
    std::int64_t of_day = local - days * TICKS_PER_DAY;
    CivilDate date = civil_from_days(days);
    std::int64_t seconds = of_day / TICKS_PER_SECOND;
    std::int32_t offset_minutes = offset_seconds / 60;
    char sign = offset_minutes < 0 ? '-' : '+';
    if (offset_minutes < 0) offset_minutes = -offset_minutes;
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%07lld%c%02d:%02d",
                  static_cast<long long>(date.year), date.month, date.day, static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(of_day % TICKS_PER_SECOND), sign, offset_minutes / 60, offset_minutes % 60);
    return text;
}

}  // namespace stowly
