#include "support/size_text.h"

#include <cstdint>

namespace stowly {

std::string gigabytes_text(std::uint64_t bytes) {
    // Tenths of a GiB, rounded half away from zero as .NET's N1 does.
    std::uint64_t tenths = (bytes * 10 + (1ULL << 29)) >> 30;
    if (bytes > (UINT64_MAX / 10)) tenths = bytes / ((1ULL << 30) / 10);
    std::string whole = std::to_string(tenths / 10);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return grouped + "." + std::to_string(tenths % 10) + " GB";
}

std::string gigabytes_column(std::uint64_t bytes) {
    std::string text = gigabytes_text(bytes);
    if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
    return text;
}

}  // namespace stowly
