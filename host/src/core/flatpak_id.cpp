#include "core/flatpak_id.h"

namespace stowly {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_flatpak_app_id(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    std::size_t elements = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = id.find('.', start);
        std::string_view element =
            id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        bool last = dot == std::string_view::npos;
        if (element.empty() || is_digit(element.front())) return false;
        for (char c : element) {
            if (c == '-' && !last) return false;
            if (!is_alpha(c) && !is_digit(c) && c != '_' && c != '-') return false;
        }
        ++elements;
        if (last) break;
        start = dot + 1;
    }
    return elements >= 3;
}

}  // namespace stowly
