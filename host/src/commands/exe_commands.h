#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace stowly {

// Executables whose lower-cased file name contains one of these are auxiliary programs
// (installers, redistributables, crash reporters, anti-cheat services, updaters), not games.
// clang-format off
inline constexpr std::array<std::string_view, 27> EXCLUDED_EXE_WORDS = {
    "unins", "uninst", "setup", "install", "crash", "report", "redist", "vcredist", "dxsetup",
    "dotnet", "cleanup", "easyanticheat", "eac_", "battleye", "beservice", "unitycrashhandler",
    "ue4prereq", "ueprereq", "bssndrpt", "quicksfv", "touchup", "activation", "launcher_helper",
    "sendfeedback", "update", "patcher", "diag"};

// Folders whose lower-cased name is one of these hold no game executables worth offering.
inline constexpr std::array<std::string_view, 7> EXCLUDED_EXE_DIRS = {
    "redist", "_commonredist", "directx", "vcredist", "dotnet", "support", "engine"};
// clang-format on

inline constexpr unsigned EXE_MAX_DEPTH = 3;
inline constexpr std::size_t EXE_MAX_ENTRIES = 40;

struct ExeEntry {
    std::string name;
    std::string path;
    std::uint64_t bytes = 0;
};

// Whether a file name is offered: a ".exe" extension (letters A to Z lower-cased only) and no
// excluded word in its full lower-case form.
bool is_game_exe_name(std::string_view name);
bool is_excluded_exe_dir(std::string_view name);

// Keeps the `limit` largest; equal sizes stay in the order they were found.
void keep_largest(std::vector<ExeEntry>& entries, std::size_t limit);

std::vector<ExeEntry> list_exes(const std::string& path);

// The icon size exe_icon asks for: 16 to 256, or 128 when none is given.
unsigned icon_size(std::optional<std::uint64_t> size);

// The icon a file shows, as a PNG data URL `icon_size(size)` pixels square, drawn by the
// host itself. Errors: "{path}: not a file", "{path}: {system error}" when the file cannot be
// read, "no icon" when it has none.
Result<std::string> exe_icon(const std::string& path, std::optional<std::uint64_t> size);

Json to_json(const std::vector<ExeEntry>& entries);

}  // namespace stowly
