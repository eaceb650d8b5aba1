#include "support/file_time.h"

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

}  // namespace stowly
