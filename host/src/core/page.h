#pragma once

#include <string>

#include "core/result.h"

namespace stowly {

// The page the build embedded, as the HTML text served as "index.html".
Result<std::string> embedded_page();

// The Content-Security-Policy the page is served with, computed from it by the build: its own
// inline scripts by their hashes, inline styles, images from itself, data:, blob: and the
// store's art host, the web fonts, and nothing else.
std::string page_content_security_policy();

}  // namespace stowly
