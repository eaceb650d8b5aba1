#pragma once

#include <string>

#include "core/result.h"

namespace stowly {

// The page the build embedded, as the HTML text served as "index.html".
Result<std::string> embedded_page();

}  // namespace stowly
