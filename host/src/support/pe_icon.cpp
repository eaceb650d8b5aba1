#include "support/pe_icon.h"

#include <algorithm>
#include <map>

namespace stowly {

namespace {

constexpr std::uint32_t RT_ICON = 3;
constexpr std::uint32_t RT_GROUP_ICON = 14;
constexpr std::uint32_t HIGH_BIT = 0x8000'0000;
constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
// No real icon image comes near this; a larger claim is a damaged or hostile file.
constexpr std::uint32_t MAX_ICON_BYTES = 16 * 1024 * 1024;
// Icons are drawn at most 256 pixels square; a PNG claiming a larger side than this would only
// cost its decoding (a declared 16000 x 16000 image is a gigabyte of pixels) and is passed over.
constexpr std::uint32_t MAX_PNG_EDGE = 1024;
// Real groups hold a dozen sizes or so; the entries past these are not looked at.
constexpr std::size_t MAX_GROUP_ENTRIES = 64;

// Little-endian: the bytes 0b 02 give 0x20b. The casts keep bytes above 127 from being
// sign-extended.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

std::uint32_t u32(std::string_view b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// PNG stores its numbers with the high byte first, unlike the rest of the executable.
std::uint32_t u32_big_endian(std::string_view b, std::size_t at) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4; ++i) n = n << 8 | static_cast<unsigned char>(b[at + i]);
    return n;
}

struct Section {
    std::uint32_t address, span, file_offset;
};

// The resource tree of one executable: its sections map the tree's addresses to file offsets.
class ResourceTree {
public:
    static std::optional<ResourceTree> open(const ReadAt& read);

    // The first entry of a directory whose identifier is `id`, or the first of all when
    // `id` is nullopt; its offset in the tree and whether it is a directory.
    std::optional<std::uint32_t> child(std::uint32_t directory, std::optional<std::uint32_t> id) const;

    // Every numbered entry of a directory, read at once: identifier and offset, in the order
    // stored. Empty when the directory cannot be read.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> numbered_children(std::uint32_t directory) const;

    // The data at a leaf, following the first language when the leaf is a directory.
    std::optional<std::string> leaf_data(std::uint32_t entry) const;

    // The root lies at offset 0 of the tree, so its entry value is just the directory mark.
    std::uint32_t root() const { return HIGH_BIT; }

private:
    std::optional<std::string> read_address(std::uint32_t address, std::size_t size) const;

    // Not owned: the reader passed to open() must outlive the tree.
    const ReadAt* m_read = nullptr;
    std::vector<Section> m_sections;
    std::uint32_t m_root = 0;  // file offset of the tree's root directory
};

// Walks from the DOS header to the PE header, the optional header and the section table, each
// giving the place or size of the next.
std::optional<ResourceTree> ResourceTree::open(const ReadAt& read) {
    auto dos = read(0, 64);
    if (!dos || dos->substr(0, 2) != "MZ") return std::nullopt;
    // The PE header's offset is the last field of the 64 bytes just read.
    std::uint32_t pe = u32(*dos, 0x3c);
    auto head = read(pe, 24);
    if (!head || head->substr(0, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    std::uint32_t section_count = u16(*head, 6);
    std::uint32_t optional_size = u16(*head, 20);
    auto optional = read(pe + 24, optional_size);
    if (!optional || optional_size < 2) return std::nullopt;
    // The data directories sit further in for 64-bit images.
    std::uint32_t magic = u16(*optional, 0);
    std::size_t directories = magic == 0x20b ? 112 : magic == 0x10b ? 96 : 0;
    // Resources are the third directory of 8 bytes each. For a 64-bit image the header must reach
    // 112 + 24 = 136 bytes; the count is at 108 and the resource address at 128.
    if (!directories || optional_size < directories + 3 * 8) return std::nullopt;
    std::uint32_t directory_count = u32(*optional, directories - 4);
    if (directory_count <= 2) return std::nullopt;
    std::uint32_t resources = u32(*optional, directories + 2 * 8);
    if (!resources) return std::nullopt;

    auto table = read(pe + 24 + optional_size, section_count * 40);
    if (!table) return std::nullopt;
    ResourceTree tree;
    tree.m_read = &read;
    for (std::uint32_t i = 0; i < section_count; ++i) {
        std::string_view s = std::string_view(*table).substr(i * 40, 40);
        // The span is the larger of the sizes in memory and on disk, since either may be the
        // smaller.
        tree.m_sections.push_back({u32(s, 12), std::max(u32(s, 8), u32(s, 16)), u32(s, 20)});
    }
    for (const Section& s : tree.m_sections) {
        // Subtracting after the first test avoids overflow in address + span. An address 0x3010 in
        // a section at 0x3000 with file offset 0x800 lands at 0x810.
        if (resources >= s.address && resources - s.address < s.span) {
            tree.m_root = resources - s.address + s.file_offset;
            return tree;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ResourceTree::read_address(std::uint32_t address, std::size_t size) const {
    for (const Section& s : m_sections) {
        if (address >= s.address && address - s.address < s.span)
            return (*m_read)(std::uint64_t{address} - s.address + s.file_offset, size);
    }
    return std::nullopt;
}

// Returns the raw offset field with its directory mark, so the result can go straight back into
// child() or leaf_data(). A value without the mark is no directory and gives nullopt.
std::optional<std::uint32_t> ResourceTree::child(std::uint32_t directory, std::optional<std::uint32_t> id) const {
    if (!(directory & HIGH_BIT)) return std::nullopt;
    // Offsets inside the tree count from its root, not from the directory that holds them.
    std::uint64_t at = std::uint64_t{m_root} + (directory & ~HIGH_BIT);
    auto head = (*m_read)(at, 16);
    if (!head) return std::nullopt;
    // Named entries come first, then numbered ones in increasing order.
    std::uint32_t count = u16(*head, 12) + u16(*head, 14);
    auto entries = (*m_read)(at + 16, count * 8);
    if (!entries) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t name = u32(*entries, i * 8);
        // A named entry carries the high bit and can't match a number.
        if (!id || (!(name & HIGH_BIT) && name == *id)) return u32(*entries, i * 8 + 4);
    }
    return std::nullopt;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ResourceTree::numbered_children(std::uint32_t directory) const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    if (!(directory & HIGH_BIT)) return out;
    std::uint64_t at = std::uint64_t{m_root} + (directory & ~HIGH_BIT);
    auto head = (*m_read)(at, 16);
    if (!head) return out;
    std::uint32_t count = u16(*head, 12) + u16(*head, 14);
    auto entries = (*m_read)(at + 16, count * 8);
    if (!entries) return out;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t name = u32(*entries, i * 8);
        if (!(name & HIGH_BIT)) out.emplace_back(name, u32(*entries, i * 8 + 4));
    }
    return out;
}

// Follows at most two directories, so a tree that points back at itself still ends.
std::optional<std::string> ResourceTree::leaf_data(std::uint32_t entry) const {
    for (int level = 0; entry & HIGH_BIT; ++level) {
        auto next = level < 2 ? child(entry, std::nullopt) : std::nullopt;
        if (!next) return std::nullopt;
        entry = *next;
    }
    auto leaf = (*m_read)(std::uint64_t{m_root} + entry, 16);
    if (!leaf) return std::nullopt;
    std::uint32_t size = u32(*leaf, 4);
    if (size > MAX_ICON_BYTES) return std::nullopt;
    // Unlike the tree's offsets, a leaf's data address is relative to the loaded image and has to
    // be mapped through the sections.
    return read_address(u32(*leaf, 0), size);
}

struct GroupEntry {
    unsigned width, height, bits;
    std::uint32_t id;
};

// The entry that best serves `size`: see find_icon.
std::optional<GroupEntry> best_entry(const std::vector<GroupEntry>& entries, unsigned size) {
    // For size 32, widths 16, 48 and 256 yield 48; for size 512 they yield 256. Between full
    // equals min_element keeps the first.
    auto better = [size](const GroupEntry& a, const GroupEntry& b) {
        bool a_fits = a.width >= size, b_fits = b.width >= size;
        if (a_fits != b_fits) return a_fits;
        if (a.width != b.width) return a_fits ? a.width < b.width : a.width > b.width;
        return a.bits > b.bits;
    };
    auto best = std::min_element(entries.begin(), entries.end(), better);
    if (best == entries.end()) return std::nullopt;
    return *best;
}

}  // namespace

std::optional<StoredIcon> find_icon(const ReadAt& read, unsigned size) {
    auto tree = ResourceTree::open(read);
    if (!tree) return std::nullopt;
    auto groups = tree->child(tree->root(), RT_GROUP_ICON);
    auto first_group = groups ? tree->child(*groups, std::nullopt) : std::nullopt;
    auto group = first_group ? tree->leaf_data(*first_group) : std::nullopt;
    if (!group || group->size() < 6) return std::nullopt;

    std::vector<GroupEntry> entries;
    std::size_t count = std::min<std::size_t>(u16(*group, 4), MAX_GROUP_ENTRIES);
    for (std::size_t i = 0; i < count && 6 + i * 14 + 14 <= group->size(); ++i) {
        std::string_view e = std::string_view(*group).substr(6 + i * 14, 14);
        auto edge = [](unsigned char b) { return b ? b : 256u; };
        entries.push_back({edge(e[0]), edge(e[1]), u16(e, 6), u16(e, 12)});
    }
    auto icons = tree->child(tree->root(), RT_ICON);
    if (!icons) return std::nullopt;
    // The image directory is read once: looking each entry up in it anew would read it again
    // for every entry of the group.
    std::map<std::uint32_t, std::uint32_t> images;
    for (auto [id, entry] : tree->numbered_children(*icons)) images.emplace(id, entry);
    // A group may name an image the file lacks, or one too large to draw; fall back to the
    // next best one.
    while (auto best = best_entry(entries, size)) {
        auto entry = images.find(best->id);
        auto data = entry != images.end() ? tree->leaf_data(entry->second) : std::nullopt;
        if (data && data->size() >= 24) {
            StoredIcon icon{StoredIcon::Format::Bitmap, best->width, best->height, std::move(*data)};
            if (!icon.bytes.starts_with(PNG_SIGNATURE)) return icon;
            icon.format = StoredIcon::Format::Png;
            icon.width = u32_big_endian(icon.bytes, 16);
            icon.height = u32_big_endian(icon.bytes, 20);
            if (icon.width > 0 && icon.height > 0 && icon.width <= MAX_PNG_EDGE && icon.height <= MAX_PNG_EDGE)
                return icon;
        }
        std::erase_if(entries, [&](const GroupEntry& e) { return e.id == best->id; });
    }
    return std::nullopt;
}

// Works out where palette, colour rows and mask lie and checks them against the size before the
// pixel loops, which index without further checks.
std::optional<RgbaImage> decode_icon_bitmap(std::string_view dib) {
    if (dib.size() < 40) return std::nullopt;
    std::uint32_t header = u32(dib, 0);
    auto width = static_cast<std::int32_t>(u32(dib, 4));
    // The height counts the colour rows and the mask rows together.
    auto height = static_cast<std::int32_t>(u32(dib, 8)) / 2;
    std::uint32_t bits = u16(dib, 14);
    std::uint32_t compression = u32(dib, 16);
    std::uint32_t colours_used = u32(dib, 32);
    // The limits keep the size products below small. A negative height, which marks a top-down
    // bitmap, is refused too.
    if (header < 40 || header > dib.size() || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return std::nullopt;
    if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;

    // Zero colours used means a full palette: 16 entries at 4 bits.
    std::size_t palette_size = bits <= 8 ? (colours_used ? colours_used : 1u << bits) : 0;
    // Bit-field masks follow a plain header; icons use the standard layouts, so they are skipped.
    std::size_t palette = header + (compression == 3 && header == 40 ? 12 : 0);
    // Rows are padded to 4 bytes: 10 pixels of 24 bits fill 30 bytes and occupy 32.
    std::size_t colour_row = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::size_t mask_row = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    std::size_t colours = palette + palette_size * 4;
    std::size_t mask = colours + colour_row * height;
    // Only the mask may be cut short; missing colour rows are an error.
    bool has_mask = mask + mask_row * height <= dib.size();
    if (colours > dib.size() || mask > dib.size() || (palette_size > 256)) return std::nullopt;

    RgbaImage image{static_cast<unsigned>(width), static_cast<unsigned>(height), {}};
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(dib[at]); };
    bool any_alpha = false;
    for (std::int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom first, so the top output row reads the last one.
        std::size_t row = colours + colour_row * (height - 1 - y);
        std::uint8_t* out = &image.pixels[std::size_t(y) * image.width * 4];
        for (std::int32_t x = 0; x < width; ++x, out += 4) {
            std::uint8_t r, g, b, a = 255;
            if (bits <= 8) {
                std::size_t bit = std::size_t(x) * bits;
                // The leftmost pixel is in the high bits: at 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                unsigned index = (byte(row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A short palette may lack this index. Entry 0 exists, as the palette size is
                // never zero here.
                if (index >= palette_size) index = 0;
                std::size_t p = palette + index * 4;
                b = byte(p), g = byte(p + 1), r = byte(p + 2);
            } else if (bits == 16) {
                std::uint32_t v = u16(dib, row + x * 2);
                // Repeats the top bits at the bottom so the full range is reached: 31 becomes 255,
                // not 248.
                auto scale = [](std::uint32_t five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
                r = scale(v >> 10 & 31), g = scale(v >> 5 & 31), b = scale(v & 31);
            } else {
                std::size_t p = row + std::size_t(x) * (bits / 8);
                b = byte(p), g = byte(p + 1), r = byte(p + 2);
                if (bits == 32) a = byte(p + 3), any_alpha |= a != 0;
            }
            out[0] = r, out[1] = g, out[2] = b, out[3] = a;
        }
    }
    if (bits == 32 && any_alpha) return image;
    if (!has_mask) {
        // Needed for 32-bit images whose alpha was all zero; they would otherwise be invisible.
        for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
        return image;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        std::size_t row = mask + mask_row * (height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            // One bit per pixel, high bit first, set for transparent: x = 10 reads byte 1 shifted
            // by 5.
            bool clear = byte(row + x / 8) >> (7 - x % 8) & 1;
            image.pixels[(std::size_t(y) * image.width + x) * 4 + 3] = clear ? 0 : 255;
        }
    }
    return image;
}

}  // namespace stowly
