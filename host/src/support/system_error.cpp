#include "support/system_error.h"

#include <cstring>

namespace stowly {

std::string system_error_text(std::string_view description, long code) {
    std::string text(description);
    // Windows ends its messages with "\r\n"; they must not split the user's line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

std::string errno_text(int error) { return system_error_text(std::strerror(error), error); }

}  // namespace stowly
