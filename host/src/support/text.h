#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stowly {

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD (one per maximal invalid
// subpart, as the Unicode standard recommends).
std::string lossy_utf8(std::string_view bytes);

// UTF-16 as UTF-8 text, each unpaired surrogate replaced by U+FFFD (Windows names).
std::string lossy_utf8_from_utf16(std::u16string_view units);

// Where the bytes stop being valid UTF-8, or nothing when they are valid throughout.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// Unicode white space (the White_Space property) removed from both ends.
bool is_white_space(char32_t code);
std::string_view trim(std::string_view text);

// Only the letters A to Z lower-cased; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// Full Unicode lower-casing of valid UTF-8 text (multi-character forms and the final sigma
// included).
std::string unicode_lower(std::string_view text);

// Whether a code point is a letter or a digit of any script (general categories L and N).
bool is_letter_or_digit(char32_t code);

// Decodes valid UTF-8 into code points; invalid input gives U+FFFD where it is invalid.
std::u32string to_code_points(std::string_view text);

// A native path from UTF-8 text (UTF-16 on Windows, the same bytes on Linux).
std::filesystem::path path_from_text(std::string_view text);

// A native path as UTF-8 text, invalid parts replaced by U+FFFD.
std::string text_from_path(const std::filesystem::path& path);

// A folder's path text with a name appended by the system's separator, without doubling a
// separator the folder's text already ends with.
std::string join_text(std::string_view folder, std::string_view name);

}  // namespace stowly
