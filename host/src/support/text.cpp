/*
 * Turns raw bytes, UTF-16 and paths into UTF-8 text and back, and trims, joins and lower-cases
 * that text. Where code points are needed, UTF-8 is read through decode_one, which returns the
 * length of a good sequence, or 0 along with the number of bytes to step over; append_utf8 does
 * the writing. Lower-casing and the letter tests look code points up in the tables of
 * unicode_tables.h. No function keeps state between calls, and trim returns a view into its
 * argument, so the caller's text has to outlive the result.
 */
#include "support/text.h"

#include <algorithm>

#include "support/unicode_tables.h"

namespace stowly {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Expects a code point up to U+10FFFF that is no surrogate, as it checks neither. The lead byte
// carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at `i`. On success returns its length and sets `code`; on an invalid
// sequence returns 0 and sets `skip` to the length of its maximal invalid subpart.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& code, std::size_t& skip) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    // A byte that starts no sequence, or whose second byte does not fit, is skipped alone. The
    // skip is never 0, so a caller's loop always moves on.
    skip = 1;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    std::size_t length;
    // These bounds apply to the second byte alone. Raised for E0 and F0, they refuse overlong
    // forms such as E0 80 80 for U+0000; lowered for F4, they keep the result at or below
    // U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        // Text cut off inside a sequence is invalid up to its end: E2 82 as the last two bytes
        // returns 0 with a skip of 2.
        if (i + k >= s.size()) return 0;
        unsigned char b = byte(i + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
        code = (code << 6) | (b & 0x3F);
        // Counts accepted bytes only: in E2 82 41 the skip is 2, and 41 is decoded next as the
        // letter A.
        skip = k + 1;
    }
    return length;
}

char32_t lower_single(char32_t c) {
    using namespace unicode;
    // The runs are sorted by their first code point.
    const LowerRun* end = LOWER_RUNS + LOWER_RUN_COUNT;
    // Finds the first run starting after c, so the run that may hold c is the one before it.
    const LowerRun* run =
        std::upper_bound(LOWER_RUNS, end, c, [](char32_t v, const LowerRun& r) { return v < r.first; });
    if (run == LOWER_RUNS) return c;
    --run;
    // A run with step 2 changes every second code point from its first; the ones between, and
    // those past its end, come back as they are.
    if (c > run->last || (c - run->first) % run->step != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

bool is_letter(char32_t c) { return is_letter_or_digit(c) && !(c >= '0' && c <= '9'); }

}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code;
        std::size_t skip;
        std::size_t n = decode_one(bytes, i, code, skip);
        if (n == 0) return i;
        i += n;
    }
    return std::nullopt;
}

std::string lossy_utf8(std::string_view bytes) {
    if (!first_invalid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code;
        std::size_t skip;
        std::size_t n = decode_one(bytes, i, code, skip);
        if (n == 0) {
            out += REPLACEMENT;
            i += skip;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string lossy_utf8_from_utf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += REPLACEMENT;
        } else {
            append_utf8(out, u);
        }
    }
    return out;
}

std::u32string to_code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code;
        std::size_t skip;
        std::size_t n = decode_one(text, i, code, skip);
        out += n ? code : U'\uFFFD';
        i += n ? n : skip;
    }
    return out;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        char32_t code;
        std::size_t skip;
        std::size_t n = decode_one(text, begin, code, skip);
        if (n == 0 || !is_white_space(code)) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        char32_t code;
        std::size_t skip;
        std::size_t n = decode_one(text, start, code, skip);
        // Stray continuation bytes make the lengths differ: with 20 80 at the end, the decoded
        // space covers one byte of the two, so both stay.
        if (n != end - start || !is_white_space(code)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_letter_or_digit(char32_t c) {
    using namespace unicode;
    const Range* end = LETTERS_AND_DIGITS + LETTER_AND_DIGIT_COUNT;
    const Range* r =
        std::upper_bound(LETTERS_AND_DIGITS, end, c, [](char32_t v, const Range& x) { return v < x.first; });
    return r != LETTERS_AND_DIGITS && c <= (r - 1)->last;
}

std::string unicode_lower(std::string_view text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return ascii_lower(text);
    std::u32string codes = to_code_points(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        char32_t c = codes[i];
        // Handled before the tables, since the form depends on the neighbours. They are read from
        // the text before lower-casing, and a sigma with no letter before it gets the ordinary
        // form.
        if (c == U'\u03A3') {
            // A capital sigma that ends a word becomes the final form.
            bool after_letter = i > 0 && is_letter(codes[i - 1]);
            bool before_letter = i + 1 < codes.size() && is_letter(codes[i + 1]);
            append_utf8(out, after_letter && !before_letter ? U'\u03C2' : U'\u03C3');
            continue;
        }
        const auto* special =
            std::find_if(unicode::LOWER_SPECIALS, unicode::LOWER_SPECIALS + unicode::LOWER_SPECIAL_COUNT,
                         [c](const unicode::LowerSpecial& s) { return s.code == c; });
        if (special != unicode::LOWER_SPECIALS + unicode::LOWER_SPECIAL_COUNT) {
            // A 0 in the array adds nothing, so shorter forms fit the same three places.
            for (char32_t l : special->lower)
                if (l) append_utf8(out, l);
            continue;
        }
        append_utf8(out, lower_single(c));
    }
    return out;
}

std::filesystem::path path_from_text(std::string_view text) {
    // The char8_t string makes the path read the bytes as UTF-8; a plain char string would be read
    // in the system's code page on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string text_from_path(const std::filesystem::path& path) {
    // The native string itself: on Linux its bytes, which may not be valid UTF-8.
    const auto& native = path.native();
    if constexpr (sizeof(native[0]) == 1) {
        return lossy_utf8(std::string_view(reinterpret_cast<const char*>(native.data()), native.size()));
    } else {
        return lossy_utf8_from_utf16(
            std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
    }
}

std::string join_text(std::string_view folder, std::string_view name) {
    std::string out(folder);
    auto is_separator = [](char c) {
        return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
    };
    // An empty folder gives the bare name, since a separator there would turn it into a path from
    // the root.
    if (!out.empty() && !is_separator(out.back())) out += static_cast<char>(std::filesystem::path::preferred_separator);
    out += name;
    return out;
}

}  // namespace stowly
