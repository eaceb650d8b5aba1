// The icon reader on any file: the first byte is the edge asked for, the rest the file. Every
// image it finds and every bitmap it decodes must hold the size it declares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/pe_icon.h"

using namespace stowly;

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

void check_decoded(std::string_view dib) {
    if (auto image = decode_icon_bitmap(dib))
        check(image->pixels.size() == std::size_t(image->width) * image->height * 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned edge = data[0];
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReadAt read = [&file](std::uint64_t offset, std::size_t count) -> std::optional<std::string> {
        if (offset > file.size() || count > file.size() - offset) return std::nullopt;
        return file.substr(offset, count);
    };
    if (auto icon = find_icon(read, edge)) {
        check(!icon->bytes.empty());
        if (icon->format == StoredIcon::Format::Bitmap) check_decoded(icon->bytes);
    }
    check_decoded(file);
    return 0;
}
