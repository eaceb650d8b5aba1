#include "core/uri_policy.h"

namespace stowly {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A scheme as URIs spell it: a letter, then letters, digits, "+", "-" and ".". One letter
// alone is a drive ("C:\…"), not a scheme.
bool is_scheme(std::string_view text) {
    if (text.size() < 2 || !is_alpha(text.front())) return false;
    for (char c : text)
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

}  // namespace

Result<OpenableScheme> openable_scheme(std::string_view uri) {
    std::size_t colon = uri.find(':');
    std::string_view scheme = colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
    if (!is_scheme(scheme)) return fail("refusing to open " + std::string(uri) + ": not a link");
    std::string name;
    for (char c : scheme) name += lower(c);
    for (const OpenableScheme& known : OPENABLE_SCHEMES)
        if (known.name == name) return known;
    return fail("refusing to open " + name + ": links");
}

std::string no_handler_text(std::string_view scheme) {
    return "No program is set up to open " + std::string(scheme) + ": links";
}

}  // namespace stowly
