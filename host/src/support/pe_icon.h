#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowly {

// Reads `size` bytes at `offset` of a file; nullopt when the file is shorter or unreadable.
// Executables are large and their icons small, so the reader asks only for what it needs.
using ReadAt = std::function<std::optional<std::string>(std::uint64_t offset, std::size_t size)>;

// One image of an icon as the executable stores it: a PNG file, or a device-independent
// bitmap (header, palette, colour rows, then the transparency mask, all upside down).
struct StoredIcon {
    enum class Format { Png, Bitmap };
    Format format = Format::Bitmap;
    unsigned width = 0;
    unsigned height = 0;
    std::string bytes;
};

// The image of the executable's first icon group that best fits an edge of `size` pixels:
// the smallest one at least that large (the deepest colour among equals), or else the
// largest. nullopt when the file is not a Windows executable or has no icon.
std::optional<StoredIcon> find_icon(const ReadAt& read, unsigned size);

// 32-bit pixels, red, green, blue and alpha in that byte order, rows top to bottom.
struct RgbaImage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes a stored bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel. Pixels the mask marks
// transparent get alpha 0; 32-bit images carry their own alpha unless all of it is zero,
// which older icons write and which means the mask decides. nullopt when malformed.
std::optional<RgbaImage> decode_icon_bitmap(std::string_view dib);

}  // namespace stowly
