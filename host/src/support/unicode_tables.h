#pragma once

#include <cstddef>
#include <cstdint>

namespace stowly::unicode {

// Code points first..last (stepping by `step`) lower-case to code point + delta.
struct LowerRun {
    char32_t first, last;
    std::int32_t delta;
    std::int32_t step;
};
// Code points whose lower-case form is more than one code point.
struct LowerSpecial {
    char32_t code;
    char32_t lower[3];
};
struct Range {
    char32_t first, last;
};

extern const LowerRun LOWER_RUNS[];
extern const std::size_t LOWER_RUN_COUNT;
extern const LowerSpecial LOWER_SPECIALS[];
extern const std::size_t LOWER_SPECIAL_COUNT;
extern const Range LETTERS_AND_DIGITS[];
extern const std::size_t LETTER_AND_DIGIT_COUNT;

}  // namespace stowly::unicode
