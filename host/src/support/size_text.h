#pragma once

// Sizes as the scanners print them in their lines, which the page reads.

#include <cstdint>
#include <string>

namespace stowly {

// "1,234.6 GB": GiB with one decimal, rounded half away from zero, thousands grouped, as .NET's
// N1 format writes it.
std::string gigabytes_text(std::uint64_t bytes);

// gigabytes_text right-aligned in ten columns, the size column of a found line.
std::string gigabytes_column(std::uint64_t bytes);

}  // namespace stowly
