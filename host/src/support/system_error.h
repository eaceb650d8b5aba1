#pragma once

#include <string>
#include <string_view>

namespace stowly {

// A failed system call as the user sees it: the system's own description followed by
// " (os error N)". Trailing white space and a final period that some systems add to their
// messages stay as the system wrote them, except line breaks, which are removed.
std::string system_error_text(std::string_view description, long code);

// The same for an errno value, with the C library's description (any POSIX system).
std::string errno_text(int error);

}  // namespace stowly
