#include <gtest/gtest.h>

#include "pe_fixture.h"
#include "support/pe_icon.h"

using namespace stowly;
using namespace stowly::testing;

namespace {

ReadAt reader_of(const std::string& file) {
    return [&file](std::uint64_t offset, std::size_t size) -> std::optional<std::string> {
        if (offset > file.size() || file.size() - offset < size) return std::nullopt;
        return file.substr(offset, size);
    };
}

// The start of a PNG file: signature and header chunk, enough for the reader's size check.
std::string png_head(unsigned width, unsigned height) {
    std::string b = "\x89PNG\r\n\x1a\n";
    b += std::string("\0\0\0\x0dIHDR", 8);
    for (unsigned v : {width, height})
        for (int shift : {24, 16, 8, 0}) b += static_cast<char>(v >> shift & 0xff);
    b += std::string(5, '\0');
    return b;
}

// Four images of one icon, each of its own colour so the test can tell which was taken.
std::string four_image_exe(Bits bits = Bits::Pe32Plus) {
    return executable({{RT_GROUP_ICON, 1, icon_group({{16, 8, 1}, {32, 32, 2}, {32, 4, 3}, {256, 32, 4}})},
                       {RT_ICON, 1, solid_bitmap(16, "\x01\x01\x01\xff")},
                       {RT_ICON, 2, solid_bitmap(32, "\x02\x02\x02\xff")},
                       {RT_ICON, 3, solid_bitmap(32, "\x03\x03\x03\xff")},
                       {RT_ICON, 4, png_head(256, 256)}},
                      bits);
}

// A reader that counts what it was asked for.
struct CountingReader {
    const std::string& file;
    std::size_t reads = 0, bytes = 0;
    ReadAt reader() {
        return [this](std::uint64_t offset, std::size_t size) -> std::optional<std::string> {
            ++reads, bytes += size;
            if (offset > file.size() || file.size() - offset < size) return std::nullopt;
            return file.substr(offset, size);
        };
    }
};

}  // namespace

TEST(FindIcon, APngDeclaringMoreThan1024PixelsASideIsPassedOverUndecoded) {
    struct Case {
        unsigned width, height;
        bool taken;
    } cases[] = {
        {1024, 1024, true}, {256, 1024, true}, {1025, 1025, false}, {16000, 16000, false},  {16000, 16, false},
        {16, 16000, false}, {0, 256, false},   {256, 0, false},     {0xFFFFFFFF, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The group claims 256 pixels for the PNG; only its own header says how large it is.
        std::string with_fallback = executable({{RT_GROUP_ICON, 1, icon_group({{256, 32, 1}, {32, 32, 2}})},
                                                {RT_ICON, 1, png_head(c.width, c.height)},
                                                {RT_ICON, 2, solid_bitmap(32, "\x02\x02\x02\xff")}});
        auto icon = find_icon(reader_of(with_fallback), 128);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->format, c.taken ? StoredIcon::Format::Png : StoredIcon::Format::Bitmap);
        EXPECT_EQ(icon->width, c.taken ? c.width : 32u);

        std::string alone =
            executable({{RT_GROUP_ICON, 1, icon_group({{256, 32, 1}})}, {RT_ICON, 1, png_head(c.width, c.height)}});
        EXPECT_EQ(find_icon(reader_of(alone), 128).has_value(), c.taken);
    }
}

TEST(FindIcon, AGroupOfManyEntriesCostsAFewSmallReads) {
    // Thousands of entries naming images the file lacks, beside a directory of thousands of
    // images: looked up one by one, each entry would read the whole directory again.
    std::vector<GroupItem> items;
    std::vector<Resource> resources;
    for (std::uint32_t i = 0; i < 4000; ++i) {
        items.push_back({32, 32, 10000 + i});
        resources.push_back({RT_ICON, i + 1, "tiny"});
    }
    resources.push_back({RT_GROUP_ICON, 1, icon_group(items)});
    std::string exe = executable(std::move(resources));
    CountingReader counting{exe};
    EXPECT_FALSE(find_icon(counting.reader(), 32));
    EXPECT_LT(counting.reads, 100u);
    EXPECT_LT(counting.bytes, 4 * exe.size() / 3);
}

TEST(FindIcon, TakesTheSmallestImageAtLeastAsLargeAsAskedDeepestColourFirst) {
    struct Case {
        unsigned size;
        StoredIcon::Format format;
        unsigned edge;
        char colour;  // the first colour byte of a bitmap
    } cases[] = {
        {16, StoredIcon::Format::Bitmap, 16, 1}, {17, StoredIcon::Format::Bitmap, 32, 2},
        {32, StoredIcon::Format::Bitmap, 32, 2}, {33, StoredIcon::Format::Png, 256, 0},
        {128, StoredIcon::Format::Png, 256, 0},  {256, StoredIcon::Format::Png, 256, 0},
    };
    for (Bits bits : {Bits::Pe32Plus, Bits::Pe32}) {
        std::string exe = four_image_exe(bits);
        for (const Case& c : cases) {
            auto icon = find_icon(reader_of(exe), c.size);
            ASSERT_TRUE(icon) << c.size;
            EXPECT_EQ(icon->format, c.format) << c.size;
            EXPECT_EQ(icon->width, c.edge) << c.size;
            EXPECT_EQ(icon->height, c.edge) << c.size;
            if (c.format == StoredIcon::Format::Bitmap) {
                EXPECT_EQ(icon->bytes[40], c.colour) << c.size;
            }
        }
    }
}

TEST(FindIcon, WithoutALargeEnoughImageTakesTheLargest) {
    std::string exe = executable({{RT_GROUP_ICON, 1, icon_group({{48, 32, 7}, {16, 32, 8}})},
                                  {RT_ICON, 7, solid_bitmap(48, "\x07\x07\x07\xff")},
                                  {RT_ICON, 8, solid_bitmap(16, "\x08\x08\x08\xff")}});
    auto icon = find_icon(reader_of(exe), 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 48u);
    EXPECT_EQ(icon->bytes[40], 7);
}

TEST(FindIcon, ReadsTheFirstGroupAndSkipsImagesTheFileLacks) {
    // Group 2 comes before group 9 in the table; its 32-pixel image 5 is missing.
    std::string exe = executable({{RT_GROUP_ICON, 9, icon_group({{32, 32, 1}})},
                                  {RT_GROUP_ICON, 2, icon_group({{32, 32, 5}, {16, 32, 6}})},
                                  {RT_ICON, 1, solid_bitmap(32, "\x01\x01\x01\xff")},
                                  {RT_ICON, 6, solid_bitmap(16, "\x06\x06\x06\xff")}});
    auto icon = find_icon(reader_of(exe), 32);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16u);
    EXPECT_EQ(icon->bytes[40], 6);
}

TEST(FindIcon, FilesWithoutAnIconOrDamagedAnswerNothing) {
    std::string good = four_image_exe();
    std::string no_pe_signature = good;
    no_pe_signature[0x81] = 'X';
    std::string huge_section_count = good;
    put16(huge_section_count, 0x86, 0xffff);
    std::string resources_outside_sections = good;
    put32(resources_outside_sections, 0x98 + 112 + 16, 0x9000);
    std::string unknown_optional_header = good;
    put16(unknown_optional_header, 0x98, 0x107);
    std::string short_optional_header = good;
    put16(short_optional_header, 0x94, 110);
    std::string no_resource_directory = good;
    put32(no_resource_directory, 0x98 + 108, 2);
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"text", "just some text, not an executable at all, long enough for a header......."},
        {"no PE signature", no_pe_signature},
        {"more sections than the file holds", huge_section_count},
        {"resources outside every section", resources_outside_sections},
        {"unknown optional header", unknown_optional_header},
        {"optional header too short for the resource directory", short_optional_header},
        {"fewer data directories than the resource one", no_resource_directory},
        {"cut short inside the resource table", good.substr(0, 0x600 + 40)},
        {"no resources", executable({})},
        {"images but no group", executable({{RT_ICON, 1, solid_bitmap(16, "\x01\x01\x01\xff")}})},
        {"group naming no image", executable({{RT_GROUP_ICON, 1, icon_group({{16, 32, 3}})}})},
        {"empty group", executable({{RT_GROUP_ICON, 1, icon_group({})}, {RT_ICON, 1, solid_bitmap(16, "1111")}})},
    };
    for (const Case& c : cases) EXPECT_FALSE(find_icon(reader_of(c.file), 32)) << c.what;
}

TEST(DecodeIconBitmap, EveryColourDepthUpsideDownWithTheMask) {
    const std::vector<std::string> palette = {std::string("\0\0\0\0", 4), std::string("\xff\0\0\0", 4),
                                              std::string("\0\xff\0\0", 4), std::string("\0\0\xff\0", 4)};
    // A 2 x 2 image: top row red, blue; bottom row green, black; the mask clears the black one.
    struct Case {
        unsigned bits;
        std::vector<std::string> palette, rows;
    } cases[] = {
        {4, palette, {"\x31", "\x20"}},
        {8, palette, {"\x03\x01", std::string("\x02\x00", 2)}},
        {24, {}, {std::string("\0\0\xff\xff\0\0", 6), std::string("\0\xff\0\0\0\0", 6)}},
        {16, {}, {std::string("\x00\x7c\x1f\x00", 4), std::string("\xe0\x03\x00\x00", 4)}},
    };
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0};
    for (const Case& c : cases) {
        auto image = decode_icon_bitmap(icon_bitmap(2, c.bits, c.palette, c.rows, {"00", "01"}));
        ASSERT_TRUE(image) << c.bits;
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->height, 2u);
        EXPECT_EQ(image->pixels, expected) << c.bits << " bits";
    }

    // One bit per pixel over 9 pixels a row: the row runs into a second byte.
    auto mono = decode_icon_bitmap(icon_bitmap(9, 1, {std::string("\0\0\0\0", 4), std::string("\xff\xff\xff\0", 4)},
                                               {std::string("\x80\x80", 2)}, {"000000001"}));
    ASSERT_TRUE(mono);
    std::vector<std::uint8_t> white = {255, 255, 255, 255}, black = {0, 0, 0, 255}, clear_white = {255, 255, 255, 0};
    std::vector<std::uint8_t> row;
    for (int x = 0; x < 9; ++x) {
        const auto& px = x == 0 ? white : x == 8 ? clear_white : black;
        row.insert(row.end(), px.begin(), px.end());
    }
    EXPECT_EQ(mono->pixels, row);
}

TEST(DecodeIconBitmap, ThirtyTwoBitsKeepTheirAlphaUnlessItIsAllZero) {
    std::string with_alpha = std::string("\x10\x20\x30\x80", 4) + std::string("\x11\x21\x31\x00", 4);
    auto own = decode_icon_bitmap(icon_bitmap(2, 32, {}, {with_alpha}, {"11"}));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixels, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0x80, 0x31, 0x21, 0x11, 0x00}))
        << "the mask is ignored when the image has alpha";

    std::string no_alpha = std::string("\x10\x20\x30\x00", 4) + std::string("\x11\x21\x31\x00", 4);
    auto masked = decode_icon_bitmap(icon_bitmap(2, 32, {}, {no_alpha}, {"01"}));
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->pixels, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xff, 0x31, 0x21, 0x11, 0x00}));

    auto unmasked = decode_icon_bitmap(icon_bitmap(2, 32, {}, {no_alpha}, {}));
    ASSERT_TRUE(unmasked);
    EXPECT_EQ(unmasked->pixels, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0xff, 0x31, 0x21, 0x11, 0xff}))
        << "without a mask every pixel shows";
}

TEST(DecodeIconBitmap, RefusesMalformedBitmaps) {
    std::string good = solid_bitmap(4, "\x01\x02\x03\xff");
    auto paletted_with = [](std::size_t at, std::uint32_t value) {
        std::string b = icon_bitmap(1, 8, {std::string("\x01\x02\x03\0", 4)}, {std::string(1, '\0')}, {"0"});
        put32(b, at, value);
        return b;
    };
    auto with = [&](std::size_t at, std::uint32_t value, bool wide) {
        std::string b = good;
        wide ? put32(b, at, value) : put16(b, at, value);
        return b;
    };
    struct Case {
        const char* what;
        std::string dib;
    } cases[] = {
        {"shorter than its header", good.substr(0, 30)},
        {"colour rows cut short", good.substr(0, 40 + 4 * 4 * 3)},
        {"zero width", with(4, 0, true)},
        {"negative height", with(8, 0xfffffff8, true)},
        {"absurd width", with(4, 100000, true)},
        {"run-length compressed", with(16, 1, true)},
        {"2 bits per pixel", with(14, 2, false)},
        {"palette larger than the bits allow", paletted_with(32, 100000)},
        {"header larger than the data", with(0, 100000, true)},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode_icon_bitmap(c.dib)) << c.what;
    EXPECT_TRUE(decode_icon_bitmap(good));
    EXPECT_TRUE(decode_icon_bitmap(paletted_with(32, 1)));
}
