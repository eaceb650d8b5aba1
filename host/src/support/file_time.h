#pragma once

#include <cstdint>
#include <optional>

namespace stowly {

// Whole milliseconds since 1970-01-01 00:00 UTC, rounded down, or nothing for a time before
// 1970 (such files are counted without a time).
std::optional<std::int64_t> ms_since_1970(std::int64_t seconds, std::int64_t nanoseconds);

// The same from a Windows FILETIME: 100-nanosecond intervals since 1601-01-01.
std::optional<std::int64_t> ms_since_1970_from_filetime(std::uint64_t filetime);

}  // namespace stowly
