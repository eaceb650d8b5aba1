#pragma once

// Small Windows executables and icon images built in memory, laid out as a linker and a
// resource compiler lay them out, for the tests of the icon reader.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace stowly::testing {

inline void put16(std::string& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>(v >> 8 & 0xff);
}

inline void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}

struct Resource {
    std::uint32_t type, id;
    std::string data;
};

inline constexpr std::uint32_t RT_ICON = 3;
inline constexpr std::uint32_t RT_GROUP_ICON = 14;

// The resource section: a root directory of types, a directory of numbered entries per type,
// one language per entry, then the data entries and the data. Numbers are stored in
// increasing order, as resource compilers write them.
inline std::string resource_section(std::vector<Resource> resources, std::uint32_t section_address) {
    std::map<std::uint32_t, std::map<std::uint32_t, std::string>> types;
    for (Resource& r : resources) types[r.type][r.id] = std::move(r.data);
    std::size_t names = 0;
    for (auto& [type, entries] : types) names += entries.size();

    std::size_t languages = 16 + 8 * types.size();
    for (auto& [type, entries] : types) languages += 16 + 8 * entries.size();
    std::size_t leaves = languages + names * (16 + 8);
    std::size_t data = leaves + names * 16;

    std::string out;
    put16(out, 14, static_cast<std::uint32_t>(types.size()));
    std::size_t type_dir = 16 + 8 * types.size(), language = languages, leaf = leaves, blob = data;
    std::size_t t = 0;
    for (auto& [type, entries] : types) {
        put32(out, 16 + t * 8, type);
        put32(out, 16 + t * 8 + 4, 0x8000'0000 | static_cast<std::uint32_t>(type_dir));
        put16(out, type_dir + 14, static_cast<std::uint32_t>(entries.size()));
        std::size_t e = 0;
        for (auto& [id, bytes] : entries) {
            put32(out, type_dir + 16 + e * 8, id);
            put32(out, type_dir + 16 + e * 8 + 4, 0x8000'0000 | static_cast<std::uint32_t>(language));
            put16(out, language + 14, 1);
            put32(out, language + 16, 0x409);
            put32(out, language + 20, static_cast<std::uint32_t>(leaf));
            put32(out, leaf, section_address + static_cast<std::uint32_t>(blob));
            put32(out, leaf + 4, static_cast<std::uint32_t>(bytes.size()));
            if (out.size() < blob) out.resize(blob);
            out.replace(blob, bytes.size(), bytes);
            blob = (blob + bytes.size() + 3) / 4 * 4;
            language += 16 + 8;
            leaf += 16;
            ++e;
        }
        type_dir += 16 + 8 * entries.size();
        ++t;
    }
    out.resize(std::max(out.size(), blob));
    return out;
}

enum class Bits { Pe32, Pe32Plus };

// An executable with a code section first and the resources second, so that addresses and
// file offsets differ, as they do in real files.
inline std::string executable(std::vector<Resource> resources, Bits bits = Bits::Pe32Plus) {
    constexpr std::uint32_t RSRC_ADDRESS = 0x3000, RSRC_OFFSET = 0x600;
    const bool wide = bits == Bits::Pe32Plus;
    const std::uint32_t optional_size = wide ? 240 : 224, directories = wide ? 112 : 96;
    std::string rsrc = resource_section(std::move(resources), RSRC_ADDRESS);
    std::string b(RSRC_OFFSET, '\0');
    b[0] = 'M', b[1] = 'Z';
    put32(b, 0x3c, 0x80);
    b.replace(0x80, 4, std::string("PE\0\0", 4));
    put16(b, 0x84, wide ? 0x8664 : 0x14c);
    put16(b, 0x86, 2);
    put16(b, 0x94, optional_size);
    const std::size_t opt = 0x98;
    put16(b, opt, wide ? 0x20b : 0x10b);
    put32(b, opt + directories - 4, 16);
    put32(b, opt + directories + 16, RSRC_ADDRESS);
    put32(b, opt + directories + 20, static_cast<std::uint32_t>(rsrc.size()));
    const std::size_t sections = opt + optional_size;
    b.replace(sections, 5, ".text");
    put32(b, sections + 8, 0x100);
    put32(b, sections + 12, 0x1000);
    put32(b, sections + 16, 0x200);
    put32(b, sections + 20, 0x400);
    b.replace(sections + 40, 5, ".rsrc");
    put32(b, sections + 48, static_cast<std::uint32_t>(rsrc.size()));
    put32(b, sections + 52, RSRC_ADDRESS);
    put32(b, sections + 56, static_cast<std::uint32_t>((rsrc.size() + 0x1ff) / 0x200 * 0x200));
    put32(b, sections + 60, RSRC_OFFSET);
    b += rsrc;
    return b;
}

struct GroupItem {
    unsigned edge, bits;
    std::uint32_t id;
};

// An icon group naming images by their resource numbers; an edge of 256 is written as 0.
inline std::string icon_group(const std::vector<GroupItem>& items) {
    std::string g;
    put16(g, 2, 1);
    put16(g, 4, static_cast<std::uint32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::size_t at = 6 + i * 14;
        put16(g, at, (items[i].edge & 0xff) | (items[i].edge & 0xff) << 8);
        put16(g, at + 4, 1);
        put16(g, at + 6, items[i].bits);
        put32(g, at + 8, 40);
        put16(g, at + 12, items[i].id);
    }
    return g;
}

// A stored bitmap: header, palette, colour rows bottom-up, then the transparency mask rows.
// `rows` holds the colour rows top-down, each unpadded; `mask` one string of '0'/'1' per
// row, top-down ('1' = transparent), or empty for none.
inline std::string icon_bitmap(unsigned width, unsigned bits, const std::vector<std::string>& palette,
                               const std::vector<std::string>& rows, const std::vector<std::string>& mask) {
    const unsigned height = static_cast<unsigned>(rows.size());
    std::string b;
    put32(b, 0, 40);
    put32(b, 4, width);
    put32(b, 8, height * 2);
    put16(b, 12, 1);
    put16(b, 14, bits);
    put32(b, 32, static_cast<std::uint32_t>(palette.size()));
    b.resize(40);
    for (const std::string& colour : palette) b += colour;
    const std::size_t stride = (width * bits + 31) / 32 * 4;
    for (unsigned y = height; y-- > 0;) {
        std::string row = rows[y];
        row.resize(stride, '\0');
        b += row;
    }
    const std::size_t mask_stride = (width + 31) / 32 * 4;
    for (std::size_t y = mask.size(); y-- > 0;) {
        std::string row(mask_stride, '\0');
        for (std::size_t x = 0; x < mask[y].size(); ++x)
            if (mask[y][x] == '1') row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> x % 8);
        b += row;
    }
    return b;
}

// A 32-bit bitmap of one colour (blue, green, red, alpha), `edge` pixels square.
inline std::string solid_bitmap(unsigned edge, std::string bgra) {
    std::string row;
    for (unsigned x = 0; x < edge; ++x) row += bgra;
    return icon_bitmap(edge, 32, {}, std::vector<std::string>(edge, row), {});
}

}  // namespace stowly::testing
