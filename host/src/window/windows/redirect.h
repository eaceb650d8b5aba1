#pragma once

#include <string>

#include "core/allow_list.h"

namespace stowly::win {

// Where a redirect's Location header leads from the address that answered: absolute,
// scheme-relative, host-relative or relative to the current path. The result still has to
// pass the allow-list.
std::string resolve_redirect(const CheckedUrl& base, const std::string& location);

}  // namespace stowly::win
