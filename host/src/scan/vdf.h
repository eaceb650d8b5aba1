#pragma once

// Valve's key-value files: the text form (libraryfolders.vdf, appmanifest_*.acf,
// localconfig.vdf) and the binary form (shortcuts.vdf).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"

namespace stowly::scan {

// One node: a text value or a map of named nodes in the file's order. Keys compare without
// regard to ASCII case when looked up ("appname" and "AppName"); a key met twice keeps its
// first value. Binary integers and floats are kept as their decimal text.
struct VdfMember;

struct VdfNode {
    std::string text;
    std::vector<VdfMember> children;
    bool is_map = false;

    const VdfNode* find(std::string_view key) const;
    // The child's text, or nothing when it is missing or a map.
    std::optional<std::string> get(std::string_view key) const;
    // Follows a path of keys through maps.
    const VdfNode* at(std::initializer_list<std::string_view> keys) const;

    // The same text, kind and members in the same order, keys spelled alike.
    bool operator==(const VdfNode& other) const;
};

struct VdfMember {
    std::string first;  // the key as written
    VdfNode second;

    bool operator==(const VdfMember& other) const { return first == other.first && second == other.second; }
};

// The deepest nesting either reader accepts; deeper input is refused, never a stack overflow.
inline constexpr int VDF_DEPTH_LIMIT = 64;

// Reads the text form: quoted or bare tokens, "\\" "\"" "\n" "\t" escapes, // comments,
// [$CONDITION] tags ignored. The root is a map of the file's top-level keys. Error: where and
// why the text is not a whole document (an unclosed brace or quote, a key without a value).
Result<VdfNode> read_text_vdf(std::string_view text);

// Reads the binary form: type byte 0x00 map (ends with 0x08), 0x01 string, 0x02 int32 LE,
// 0x03 float32 LE, 0x07 uint64 LE, each with a NUL-terminated name; 0x08 ends the root too.
// Error: where and why the bytes are not a whole document.
Result<VdfNode> read_binary_vdf(std::string_view bytes);

}  // namespace stowly::scan
