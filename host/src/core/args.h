#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace stowly {

// The host's form of the page's launch and uninstall records.
struct Spec {
    std::string kind;
    std::string target;
    std::optional<std::string> args;
    std::optional<std::string> cwd;
};

// Looks up a command's arguments by member name. Members the command does not ask for are
// ignored; a required member that is missing, null or of the wrong type is an error naming
// the member and the command, reported before the command does any work.
class Args {
public:
    Args(std::string_view command, const Json& object);

    Result<std::string> text(std::string_view key) const;
    // A text naming a file or folder: one holding NUL or another control character is refused,
    // since no real path has one and the system would read it cut short or otherwise than shown.
    Result<std::string> path(std::string_view key) const;
    Result<std::optional<std::uint64_t>> optional_whole(std::string_view key) const;
    Result<std::vector<std::string>> text_list(std::string_view key) const;
    // False when missing or null.
    Result<bool> optional_flag(std::string_view key) const;
    // Its target, arguments and folder are paths or command lines, so they are held to the
    // same rule as path().
    Result<Spec> spec(std::string_view key) const;

private:
    Error invalid(std::string_view key, std::string_view reason) const;
    const Json* find(std::string_view key) const;

    std::string m_command;
    const Json& m_object;
};

// Whether a text holds a C0 control character (NUL included), DEL or a C1 control character.
bool has_control_character(std::string_view text);

// How a JSON value is named in "invalid type" messages: `string "abc"`, `null`, `a list`.
std::string describe_json(const Json& value);

}  // namespace stowly
