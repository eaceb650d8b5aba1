#pragma once

// The reference the icon benchmark measures the host's own icons against: the same picture
// drawn by a PowerShell script, one PowerShell start and one script compilation per icon.
// Not part of the application.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace stowly::bench {

std::string icon_script(std::string_view path, unsigned size);
Result<std::string> exe_icon_by_powershell(const std::string& path, std::optional<std::uint64_t> size);

}  // namespace stowly::bench
