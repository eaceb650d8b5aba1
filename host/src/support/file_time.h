#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stowly {

// Whole milliseconds since 1970-01-01 00:00 UTC, rounded down, or nothing for a time before
// 1970 (such files are counted without a time).
std::optional<std::int64_t> ms_since_1970(std::int64_t seconds, std::int64_t nanoseconds);

// The same from a Windows FILETIME: 100-nanosecond intervals since 1601-01-01.
std::optional<std::int64_t> ms_since_1970_from_filetime(std::uint64_t filetime);

// 100-nanosecond intervals since 1970-01-01 00:00 UTC, rounded toward the past; negative before
// 1970. `nanoseconds` lies in [0, 1e9), as the system gives it.
std::int64_t ticks_since_1970(std::int64_t seconds, std::int64_t nanoseconds);
std::int64_t ticks_since_1970_from_filetime(std::uint64_t filetime);

// A moment in the round-trip form .NET writes for a local time ("o"): the local date and time
// with seven fractional digits of the second and the offset from UTC, as in
// "2024-03-31T03:15:42.1234567+02:00". `offset_seconds` is local time's lead on UTC then.
std::string round_trip_local_time(std::int64_t ticks_since_1970, std::int32_t offset_seconds);

}  // namespace stowly
