#include <gtest/gtest.h>

#include "commands/fs_commands.h"
#include "support/file_time.h"
#include "support/system_error.h"
#include "support/text.h"

using namespace stowly;

TEST(Text, InvalidUtf8BecomesOneReplacementPerInvalidPart) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},  // cut short at the end
        {"\xE2\x82"
         "x",
         "\xEF\xBF\xBD"
         "x"},                                                     // a truncated sequence is one part
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate is not UTF-8
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
        {"\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},                  // a four-byte character stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lossy_utf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(first_invalid_utf8(c.bytes).has_value(), c.bytes != c.text);
    }
}

TEST(Text, UnpairedSurrogatesFromWindowsNamesBecomeReplacements) {
    EXPECT_EQ(lossy_utf8_from_utf16(u"G\u00E4me"), "G\xC3\xA4me");
    EXPECT_EQ(lossy_utf8_from_utf16(std::u16string{u'a', 0xD83C, 0xDFAE}), "a\xF0\x9F\x8E\xAE");
    EXPECT_EQ(lossy_utf8_from_utf16(std::u16string{u'a', 0xD83C, u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(lossy_utf8_from_utf16(std::u16string{0xDFAE}), "\xEF\xBF\xBD");
}

TEST(Text, FullUnicodeLowerCasing) {
    struct Case {
        std::string text, lower;
    } cases[] = {
        {"GAME.EXE", "game.exe"},
        {"\xC3\x84PFEL", "\xC3\xA4pfel"},                                          // Ä
        {"\xC4\xB0", "i\xCC\x87"},                                                 // İ lower-cases to two characters
        {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},                                  // ΟΣ: a word-final sigma
        {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},                                  // ΣΟ: not final
        {"\xD0\x98\xD0\x93\xD0\xA0\xD0\x90", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0"},  // ИГРА
        {"\xE2\x85\xA0", "\xE2\x85\xB0"},                                          // Roman numeral one
    };
    for (const Case& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;
    EXPECT_EQ(ascii_lower("\xC3\x84XE"), "\xC3\x84xe") << "only A to Z";
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceButNotAByteOrderMark) {
    EXPECT_EQ(trim(" \t\r\n a b \n"), "a b");
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");
    EXPECT_EQ(trim("\xEF\xBB\xBFx "), "\xEF\xBB\xBFx");
    EXPECT_EQ(trim("   "), "");
}

TEST(Text, LettersAndDigitsOfAnyScript) {
    for (char32_t c : {U'a', U'Z', U'7', U'\u00E9', U'\u0416', U'\u4E2D', U'\u0663'})
        EXPECT_TRUE(is_letter_or_digit(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U' ', U'\'', U';', U'$', U'\u2019', U'\u00A0', U'`'})
        EXPECT_FALSE(is_letter_or_digit(c)) << static_cast<unsigned>(c);
}

TEST(ListDir, NamesSortByLowerCaseBytesWithTiesInListingOrder) {
    struct Case {
        std::vector<std::string> listed, sorted;
    } cases[] = {
        {{"b", "A", "a"}, {"A", "a", "b"}},
        {{"b", "a", "A"}, {"a", "A", "b"}},
        {{"ab", "a", "B"}, {"a", "ab", "B"}},  // a shorter text before a longer one that begins with it
        {{"_x", "Z", "\xC3\xA9", "e"}, {"_x", "e", "Z", "\xC3\xA9"}},  // bytes: '_' 0x5F, 'e', 'z', then é
    };
    for (Case& c : cases) {
        sort_names(c.listed);
        EXPECT_EQ(c.listed, c.sorted);
    }
}

TEST(ReadImage, MediaTypeFromTheLastComponentsExtension) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/g/cover.PNG", "image/png"},     {"/g/cover.png", "image/png"},      {"/g/x.WebP", "image/webp"},
        {"/g/a.gif", "image/gif"},         {"/g/.png", "image/jpeg"},          {"/g/cover.jpeg", "image/jpeg"},
        {"/g/cover.bmp", "image/jpeg"},    {"/g/cover", "image/jpeg"},         {"/g.png/cover", "image/jpeg"},
        {"C:\\g\\cover.png", "image/png"}, {"/g/cover.png.bak", "image/jpeg"},
    };
    for (const Case& c : cases) EXPECT_EQ(image_media_type(c.path), c.type) << c.path;
}

TEST(ReadImage, StandardBase64WithPadding) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64("\xFB\xFF\xBF"), "+/+/");
}

TEST(FileTime, MillisecondsSince1970RoundDownAndNothingBefore1970) {
    EXPECT_EQ(ms_since_1970(0, 0), 0);
    EXPECT_EQ(ms_since_1970(1, 999'999'999), 1999);
    EXPECT_EQ(ms_since_1970(-1, 0), std::nullopt);
    EXPECT_EQ(ms_since_1970_from_filetime(116'444'736'000'000'000ULL), 0);
    EXPECT_EQ(ms_since_1970_from_filetime(116'444'736'000'019'999ULL), 1);
    EXPECT_EQ(ms_since_1970_from_filetime(116'444'735'999'999'999ULL), std::nullopt);
}

TEST(SystemError, DescriptionThenTheCode) {
    EXPECT_EQ(system_error_text("The system cannot find the file specified.\r\n", 2),
              "The system cannot find the file specified. (os error 2)");
    EXPECT_EQ(errno_text(ENOENT), "No such file or directory (os error 2)");
}
